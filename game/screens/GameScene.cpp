#include "game/screens/GameScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundsController.h"
#include "game/board/BoardTemplates.h"
#include "game/board/PoolBlocks.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace {
// Enough for the largest board (10 rows of 8 playable columns and their borders).
constexpr int kPoolBlocks = 100;
}

void EnsureProcessObjects(World& world) {
    (void)world;
    if (!Quillmoor::Pool::PoolBlocks::Instance) {
        auto& go = GameObject::Create("PoolBlocks");
        auto& pool = go.AddComponent<Quillmoor::Pool::PoolBlocks>();
        pool.poolBlocks.Count = kPoolBlocks;
    }
    if (!SoundsController::controller) SoundsController::CreateWithGameSounds();
}

void BuildGameScene(Scene&) {
    World& world = CurrentWorld();
    EnsureProcessObjects(world);
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;
    auto& board = GameObject::Create("Board");
    auto& grid = GameObject::Create("GridObjects", &board.transform());
    auto& controllerObject = GameObject::Create("GameController");
    auto& controller = controllerObject.AddComponent<GameController>();
    controller.gridObjects = &grid.transform();
    controller.spritesBlocks = ElementSprites();
}

void RegisterGameContent(World& world) {
    RegisterBoardTemplates(world);
    world.RegisterScene("Game", BuildGameScene);
}
