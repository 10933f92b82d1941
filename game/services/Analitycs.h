// The analytics facade: screens and events reported by name. No service is linked, so reports go
// to the log at information level, where they read as a linked service would receive them.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Analitycs : public Engine::Component {
public:
    // The one live instance; callers test it before reporting.
    static inline Engine::Ref<Analitycs> analitycs;

    // Which outside service a build would link; nothing reads it.
    bool isFirebase = false;

    void LogScreen(const std::string& name);
    void LogEvent(const std::string& category, const std::string& action, const std::string& label);

protected:
    void Awake() override;
    void OnDestroy() override;
};
