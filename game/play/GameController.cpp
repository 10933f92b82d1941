#include "game/play/GameController.h"

GameController::GameController() {
    DefineMethod("AnimationFinger", [this] { AnimationFinger(); });
}

void GameController::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}
