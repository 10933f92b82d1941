// The running game's state, written on request for tests that drive the real window from outside:
// SIGUSR1 asks, the next frame writes the same object a script's dump prints, whole or not at all.
#pragma once

#include <filesystem>
#include <functional>
#include <utility>

#include "harness/ScenarioRunner.h"

namespace Engine {
class Text;
}

namespace Quillmoor::Scenario {

class StateFile {
public:
    // The game's screen pixels (lower-left origin) as window points (top-left origin).
    using ScreenToWindow = std::function<std::pair<float, float>(float x, float y)>;

    // Installs the SIGUSR1 handler; one instance a process. Besides the dump, the state says
    // where the board's cells and the active buttons are in the window, for a test to aim at.
    StateFile(Driver driver, std::filesystem::path file, ScreenToWindow toWindow);
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // Called once a frame: writes the state when it was asked for since the last call.
    void Poll();

    // What the window's host adds under "window" "host" (its size, full screen...); optional.
    std::function<nlohmann::ordered_json()> hostState;

private:
    nlohmann::ordered_json Where() const;
    nlohmann::ordered_json DrawnLines(const Engine::Text& t) const;

    Driver driver_;
    std::filesystem::path file_;
    ScreenToWindow toWindow_;
    Runner runner_;
};

}  // namespace Quillmoor::Scenario
