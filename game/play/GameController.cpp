/*
 * Registers the methods that can be called by name, and drops the shared instance on destruction.
 */
#include "game/play/GameController.h"

GameController::GameController() {
    DefineMethod("AnimationFinger", [this] { AnimationFinger(); });
    DefineMethod("LeaveMissingLevel", [this] { MainClick(); });
}

void GameController::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}
