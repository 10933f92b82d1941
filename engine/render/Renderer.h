// What a backend draws with: called once per frame with the world to draw.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Engine {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(World& world) = 0;
    // A picture the next screen will draw over `screenRect` (screen pixels, lower-left origin):
    // a renderer that rasterises may make it ahead, in steps, so that the screen change does not
    // do it all in one frame. A hint only; nothing is drawn.
    virtual void Prepare(const std::string& sprite, const Rect& screenRect) {
        (void)sprite;
        (void)screenRect;
    }
};

}  // namespace Engine
