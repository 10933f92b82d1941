/*
 * Turns screen and event reports into log lines through a single instance that outlives scene
 * changes. Awake() destroys the object of a later copy, and OnDestroy() clears the shared
 * reference only for the instance it points to.
 */
#include "game/services/Analitycs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

void Analitycs::Awake() {
    if (analitycs && analitycs.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    analitycs = Ref<Analitycs>(this);
    gameObject().DontDestroyOnLoad();
}

void Analitycs::OnDestroy() {
    if (analitycs.Get() == this) analitycs.Reset();
}

void Analitycs::LogScreen(const std::string& name) { Log::Info("Analytics screen: " + name); }

void Analitycs::LogEvent(const std::string& category, const std::string& action, const std::string& label) {
    Log::Info("Analytics event: " + category + " / " + action + " / " + label);
}
