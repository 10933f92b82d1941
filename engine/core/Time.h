// Time of the current world, as components read it.
#pragma once

namespace Engine {

class Time {
public:
    static float time();
    static float deltaTime();
    static long long frameCount();
};

}  // namespace Engine
