// A picture in the world: a sprite resource drawn at its object's place, in sorting order.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

// A sprite: the picture resource (an SVG under assets, named without extension) and its size
// in world units at scale 1. An animation frame is another resource drawn at the same size: an
// animator's frame track swaps `resource` and leaves `size` alone.
struct Sprite {
    std::string resource;
    Vec2 size = {1, 1};
    bool operator==(const Sprite&) const = default;
    bool empty() const { return resource.empty(); }
};

class SpriteRenderer : public Component {
public:
    Sprite sprite;
    int sortingOrder = 0;
    Color color = Color::White();
    bool flipX = false;

    bool hasSprite() const { return !sprite.empty(); }
    void Clear() { sprite = {}; }
};

}  // namespace Engine
