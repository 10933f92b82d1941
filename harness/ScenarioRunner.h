// Plays a scenario script on a running game: sets it up, carries out its steps through the real
// input path, and prints its dumps as one JSON object a line.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "harness/ScenarioScript.h"

namespace Engine {
class HeadlessMixer;
class Log;
class World;
}  // namespace Engine

namespace Quillmoor::Scenario {

// What the runner needs of a host: its world, one frame, its log and (headless) its mixer.
struct Driver {
    Engine::World* world = nullptr;
    Engine::Log* log = nullptr;
    Engine::HeadlessMixer* mixer = nullptr;
    std::function<void()> stepFrame;
    double frameSeconds = 0.025;
};

class Runner {
public:
    Runner(Driver driver, std::ostream& out, std::ostream& err);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Writes the script's preferences and levels and loads its start; false on a fault (printed).
    bool Setup(const Script& script);
    // Carries out the steps; 0 when all were done, 1 after the first that could not be.
    int Run(const Script& script);

    // The state a dump prints.
    nlohmann::ordered_json Dump(const std::string& label);

    // The board at rest and judged, no dialog moving: what a `still` step waits for.
    bool IsStill();

    // Longest a `still` step waits, in virtual seconds.
    double stillLimitSeconds = 60;

private:
    bool Fail(std::size_t index, const std::string& reason);
    bool Swipe(std::size_t index, const Step& step);
    bool Click(std::size_t index, const Step& step);
    bool Tap(std::size_t index, const Step& step);
    bool Undo(std::size_t index);
    bool WaitStill(std::size_t index);
    void Frames(int n);
    void Seconds(double s);

    Driver d_;
    std::ostream& out_;
    std::ostream& err_;
    bool clockSet_ = false;
};

// The board as rows of text from the top row down, one character a cell: the element value 0
// to 6, or '.' for an empty cell; border columns included.
std::vector<std::string> BoardRows();

// While the hint finger is shown: the playable cells of the move it shows, from and to.
std::vector<std::array<int, 2>> HintCells();

}  // namespace Quillmoor::Scenario
