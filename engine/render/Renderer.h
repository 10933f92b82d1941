// What a backend draws with: called once per frame with the world to draw.
#pragma once

namespace Engine {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(World& world) = 0;
};

}  // namespace Engine
