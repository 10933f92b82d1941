#include "game/board/BoardTemplates.h"

#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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

// The events a block waits for to leave a state; a controller without one is named when the
// board first loads it (the vanish still ends by its clip's length).
void ReportMissingEvents(const AnimatorController& controller) {
    const struct {
        const char* state;
        const char* method;
    } required[] = {{"Delete", "AfterDeleteAnimation"}, {"Rebel", "CallbackRebel"}, {"Action", "CallbackAction"}};
    for (const auto& r : required) {
        const int state = controller.FindState(r.state);
        bool found = false;
        if (state >= 0 && controller.states[static_cast<std::size_t>(state)].clip >= 0)
            for (const AnimationEvent& e : controller.ClipOf(state).events) found = found || e.method == r.method;
        if (!found)
            Log::Error(controller.name + ": state " + r.state + " has no " + r.method +
                       " event; the block's animation may not end as it should");
    }
}
}  // namespace

std::vector<Sprite> ElementSprites() {
    std::vector<Sprite> sprites;
    for (int i = 0; i < Block::CountElements; ++i)
        sprites.push_back({std::string("Sprites/Elements/") + Block::TypeName(static_cast<Block::EBlockType>(i)),
                           {kBlockSize, kBlockSize}});
    return sprites;
}

void RegisterBoardTemplates(World& world) {
    // The seven controllers are looked up once and shared by every block the template makes.
    auto controllers = std::make_shared<std::vector<std::shared_ptr<const AnimatorController>>>();
    world.RegisterTemplate("Block", [controllers](Transform* parent) -> GameObject& {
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
        if (controllers->empty()) {
            for (int i = 0; i < Block::CountElements; ++i)
                controllers->push_back(
                    LoadAnimatorController(std::string("Block_") + Block::TypeName(static_cast<Block::EBlockType>(i))));
            for (const auto& controller : *controllers)
                if (controller) ReportMissingEvents(*controller);
        }
        block.animatorsBlock = *controllers;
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
