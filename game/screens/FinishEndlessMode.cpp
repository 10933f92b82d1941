/*
 * Keeps one holder of the run's progress across scene changes: Ensure creates it, Awake claims
 * controller or removes a duplicate, and Start loads the stored count, so completedLevels reads 0
 * until Start has run.
 */
#include "game/screens/FinishEndlessMode.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/progress/LoadSaveManager.h"

FinishEndlessMode& FinishEndlessMode::Ensure() {
    if (FinishEndlessMode* f = controller.Get()) return *f;
    return Engine::GameObject::Create("FinishEndlessMode").AddComponent<FinishEndlessMode>();
}

void FinishEndlessMode::Awake() {
    if (controller) {
        world().Destroy(&gameObject());
        return;
    }
    controller = Engine::Ref<FinishEndlessMode>(this);
    gameObject().DontDestroyOnLoad();
}

void FinishEndlessMode::Start() { completedLevels = LoadSaveManager::GetInstance().CompletedLevelsEndlessMode(); }
