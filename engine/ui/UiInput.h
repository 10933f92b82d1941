// The UI's own input path beside the world's pointer and keys: typed text from the backend.
#pragma once

#include <string>

namespace Engine {

class World;

class UiInput {
public:
    static void QueueText(World& world, std::string utf8);
    // For the current runtime's world.
    static void QueueText(std::string utf8);
};

}  // namespace Engine
