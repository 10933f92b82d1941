// The board's object templates: the block the pool makes, and the finger that hints slide.
#pragma once

#include <vector>

#include "engine/render/SpriteRenderer.h"

namespace Engine {
class World;
}

// Registers "Block" and "FingerHint" with the world.
void RegisterBoardTemplates(Engine::World& world);

// The element pictures, indexed by the element value.
std::vector<Engine::Sprite> ElementSprites();
