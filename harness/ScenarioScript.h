// A scenario script: seed, preferences and level texts to start from, where to start, and the
// steps to play. The format is shared with other people's scripts: members may be added, never
// changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PreferenceStore.h"
#include "model/Direction.h"

namespace Quillmoor::Scenario {

struct Step {
    enum class Kind { Swipe, Still, Wait, Click, Back, Dump, Tap, Undo };
    Kind kind = Kind::Still;
    // swipe: the block's playable cell and the direction (None: no drag); tap: the cell alone
    Quillmoor::Model::Move move;
    double seconds = 0;  // wait
    std::string name;  // click: object name; dump: label
};

struct Script {
    std::uint64_t seed = 1;
    std::vector<std::pair<std::string, Engine::PreferenceValue>> prefs;
    std::map<int, std::string> levels;  // level number -> level text
    std::optional<int> startLevel;
    std::optional<std::string> startScene;
    // The local time at the start as a tick count; the virtual clock moves it on. None: the wall clock.
    std::optional<std::int64_t> nowTicks;
    std::vector<Step> steps;
};

// Reads a script; on a fault returns none and sets `error` to "<where>: <what>" (a step's fault
// names the step's index: "step 3: ..."), any byte that is not UTF-8 written as \xNN. Level paths
// are relative to `baseDir` unless absolute, and may use ".."; only regular files of at most
// 1 MiB are read. Integers must fit an int, and a step carries exactly one action.
std::optional<Script> ParseScript(const std::string& text, const std::filesystem::path& baseDir, std::string& error);

// The text form of a script (for recordings).
nlohmann::ordered_json ToJson(const Script& script);

}  // namespace Quillmoor::Scenario
