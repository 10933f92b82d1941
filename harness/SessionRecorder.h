// Records a played session as a scenario script: the start (seed, preferences, scene or level,
// local time), then every gesture on a block, click on a named button and back key, each after a
// wait that puts it on the frame where it happened. The runner replays it to the same end state
// on a host with the runner's fixed frame step.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "harness/ScenarioScript.h"

namespace Engine {
class PreferenceStore;
class World;
}  // namespace Engine

namespace Quillmoor::Scenario {

class SessionRecorder {
public:
    // The start of a recording: this seed, every stored preference now, and where play begins
    // (a level number, or a scene name when `level` is none).
    static Script StartOf(std::uint64_t seed, Engine::PreferenceStore& prefs, std::optional<int> level,
                          const std::string& scene);

    // Starts recording on `world` from its next frame; call it before the start scene is asked
    // for. The script's steps are ignored; a missing local time is taken from the clock now.
    static std::unique_ptr<SessionRecorder> Attach(Engine::World& world, const Script& start,
                                                   std::filesystem::path path, double frameSeconds = 0.025);

    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Ends the recording at the current frame with a dump labelled "end" and writes the file;
    // false (and an error line naming the file) when it cannot be written. Later calls do nothing.
    bool Finish();

    // The script so far.
    const Script& script() const;

private:
    struct State;
    SessionRecorder() = default;
    std::shared_ptr<State> state_;
    bool finished_ = false;
};

}  // namespace Quillmoor::Scenario
