// A box in the world that the pointer can hit; the hit order follows the sprite drawn on the
// same object, so the block in front takes the press.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace Engine {

class Collider2D : public Component, public IRaycastTarget {
public:
    Vec2 size = {1, 1};  // world units at scale 1
    Vec2 offset = {};

    bool Raycast(Vec2 screenPosition, RaycastHit& hit) const override;
    // The box in world units.
    Rect WorldRect() const;
};

}  // namespace Engine
