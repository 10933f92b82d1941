// How a level starts on the game screen.
#include "engine/core/Log.h"
#include "game/play/GameController.h"

void GameController::Start() {
    Init();
    OnGameStarted();
}

void GameController::Init() {
    instance = Engine::Ref<GameController>(this);
    modelLevel = Parcer::Instance().modelJson();
    if (!modelLevel) {
        Engine::Log::Error("level " + std::to_string(numberLevel) + " has no model");
        return;
    }
    CreateBlocks(*modelLevel, false);
    isInputAll = false;
}

void GameController::OnGameStarted() {
    if (modelLevel) StartSettleLoop();
}

void GameController::InputOn() {
    isInputAll = true;
    StartSettleLoop();
}
