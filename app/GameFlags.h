// The game's command line: what each flag means, its checks, and the usage text. Parsing knows
// nothing of SDL, so the checks are tested without a window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::App {

struct GameFlags {
    std::optional<int> level;  // --level N: start on the game screen of level N
    std::optional<std::string> lang;  // --lang CODE: the language instead of the system's
    std::string dataDir;  // --data-dir DIR: where saved progress lives
    std::optional<std::filesystem::path> script;  // --script FILE: play a scenario script
    std::optional<std::filesystem::path> screenshot;  // --screenshot FILE: PNG after the script or at exit
    std::optional<std::filesystem::path> record;  // --record FILE: write the session as a script
    std::optional<std::filesystem::path> stateFile;  // --state-file FILE: the state as JSON on SIGUSR1
    std::optional<std::filesystem::path> frameLog;  // --frame-log FILE: each frame's start, length and screen
    std::optional<std::pair<int, int>> windowed;  // --windowed WxH: window size in points
    int safeTop = 0;  // --safe-top PX: simulated top inset in screen pixels
    bool testPanel = false;  // --test-panel: the map shows the level test panel
    bool help = false;  // --help
};

// Reads the arguments after the program name. Returns none and sets `error` to a sentence naming
// the flag and what is wrong with it on an unknown flag, a missing or malformed value, or a
// repeated flag. Values may follow as the next argument or after '=' ("--level=7").
std::optional<GameFlags> ParseGameFlags(const std::vector<std::string>& args, std::string& error);

std::string UsageText(const std::string& program);

}  // namespace Quillmoor::App
