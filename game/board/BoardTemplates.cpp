#include "game/board/BoardTemplates.h"

#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Collider2D.h"
#include "game/board/Block.h"
#include "game/board/PoolBlocks.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace {
// The nominal block picture is 273 pixels at 100 pixels a unit; neighbours overlap a little
// since the cell pitch is shorter, and the draw order decides which is in front.
constexpr float kBlockSize = GameController::sizeRow / GameController::pixelPerUnit;
}  // namespace

std::vector<Sprite> ElementSprites() {
    std::vector<Sprite> sprites;
    for (int i = 0; i < Block::CountElements; ++i)
        sprites.push_back({std::string("Sprites/Elements/") + Block::TypeName(static_cast<Block::EBlockType>(i)),
                           {kBlockSize, kBlockSize}});
    return sprites;
}

void RegisterBoardTemplates(World& world) {
    world.RegisterTemplate("Block", [](Transform* parent) -> GameObject& {
        auto& go = GameObject::Create("Block", parent);
        auto& sr = go.AddComponent<SpriteRenderer>();
        auto& collider = go.AddComponent<Collider2D>();
        // The touch area is one cell, so a press always lands on the block of that cell.
        const float pitch = GameController::defaultOffsetObjects + kBlockSize;
        collider.size = {pitch, pitch};
        auto& animator = go.AddComponent<Animator>();
        auto& block = go.AddComponent<Block>();
        block.sr = Ref<SpriteRenderer>(&sr);
        block.animator = Ref<Animator>(&animator);
        for (int i = 0; i < Block::CountElements; ++i)
            block.animatorsBlock.push_back(
                LoadAnimatorController(std::string("Block_") + Block::TypeName(static_cast<Block::EBlockType>(i))));
        go.AddComponent<Quillmoor::Pool::PoolObject>();
        return go;
    });
    world.RegisterTemplate("FingerHint", [](Transform* parent) -> GameObject& {
        auto& go = GameObject::Create("FingerHint", parent);
        auto& sr = go.AddComponent<SpriteRenderer>();
        sr.sprite = {"Sprites/FingerHint", {2.2f, 2.2f}};
        return go;
    });
}
