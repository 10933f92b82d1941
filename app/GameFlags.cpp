/*
 * Turns the argument list into a GameFlags in one pass. The loop splits an argument into a name
 * and an optional value, looks the name up in two sets, refuses a repeat, then converts the value
 * in the branch for that flag. The first problem ends the pass with a message in `error` and no
 * flags, so a caller never sees a half-filled result. The checks look at the text alone: whether a
 * level, language or file exists is left to the caller.
 */
#include "app/GameFlags.h"

#include <charconv>
#include <set>

namespace Quillmoor::App {

namespace {

// A whole decimal number within [lo, hi], nothing else around it.
std::optional<int> ParseInt(const std::string& s, int lo, int hi) {
    // from_chars takes no leading space or plus sign and ignores the locale; leading zeros pass,
    // so "007" reads as 7.
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // Reading stops at the first character that is no digit, so p != end turns down "12a"; a
    // number too big for int comes back in ec rather than wrapped.
    if (s.empty() || ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" as the
// height, which ParseInt refuses. An empty side, as in "x960", fails the same way.
std::optional<std::pair<int, int>> ParseSize(const std::string& s) {
    const auto x = s.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto w = ParseInt(s.substr(0, x), 1, 16384);
    auto h = ParseInt(s.substr(x + 1), 1, 16384);
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

}  // namespace

std::optional<GameFlags> ParseGameFlags(const std::vector<std::string>& args, std::string& error) {
    // A new flag needs its name in one of these two sets and a branch below. Without the first it
    // is unknown; without the second it is accepted and does nothing.
    static const std::set<std::string> withValue = {"--level",      "--lang",     "--data-dir", "--script",
                                                    "--screenshot", "--record",   "--windowed", "--safe-top",
                                                    "--state-file", "--frame-log"};
    static const std::set<std::string> without = {"--test-panel", "--help", "-h"};
    GameFlags flags;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names with two dashes are split, and at the first '=', so "--script=a=b" has the
        // value "a=b" and "-h=1" stays whole and is unknown.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (without.count(name) != 0) {
            // Tests for presence, not content: "--help=" carries an empty value and is refused
            // too.
            if (value) {
                error = name + " takes no value";
                return std::nullopt;
            }
        } else if (withValue.count(name) != 0) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    error = name + " needs a value";
                    return std::nullopt;
                }
                // The next argument is taken whatever it looks like, even with leading dashes;
                // moving i on keeps the loop from reading it again as a flag.
                value = args[++i];
            }
        } else {
            error = "unknown argument \"" + args[i] + "\"";
            return std::nullopt;
        }
        // Folded before the repeat check, so "-h --help" counts as the same flag given twice.
        if (name == "-h") name = "--help";
        if (!seen.insert(name).second) {
            error = name + " is given twice";
            return std::nullopt;
        }
        // Empty for a flag without a value, but also for "--lang=", which is why the text flags
        // below test for empty themselves.
        const std::string v = value.value_or("");
        // Shared by the file flags: fills the given field, or sets `error` and returns false so
        // that the branch can give up.
        auto path = [&](std::optional<std::filesystem::path>& out) {
            if (v.empty()) {
                error = name + " needs a file name";
                return false;
            }
            out = std::filesystem::path(v);
            return true;
        };
        if (name == "--help") {
            flags.help = true;
        } else if (name == "--test-panel") {
            flags.testPanel = true;
        } else if (name == "--level") {
            flags.level = ParseInt(v, 1, 9999);
            if (!flags.level) {
                error = "--level needs a level number from 1 to 9999, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (name == "--lang") {
            if (v.empty()) {
                error = "--lang needs a language code such as en or de";
                return std::nullopt;
            }
            flags.lang = v;
        } else if (name == "--data-dir") {
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            flags.dataDir = v;
        } else if (name == "--script") {
            if (!path(flags.script)) return std::nullopt;
        } else if (name == "--screenshot") {
            if (!path(flags.screenshot)) return std::nullopt;
        } else if (name == "--record") {
            if (!path(flags.record)) return std::nullopt;
        } else if (name == "--state-file") {
            if (!path(flags.stateFile)) return std::nullopt;
        } else if (name == "--frame-log") {
            if (!path(flags.frameLog)) return std::nullopt;
        } else if (name == "--windowed") {
            flags.windowed = ParseSize(v);
            if (!flags.windowed) {
                error = "--windowed needs a size such as 540x960, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (name == "--safe-top") {
            // Goes through a local because safeTop is a plain int, with 0 as its default, and
            // cannot itself show a failed parse.
            auto px = ParseInt(v, 0, 16384);
            if (!px) {
                error = "--safe-top needs a number of pixels from 0, not \"" + v + "\"";
                return std::nullopt;
            }
            flags.safeTop = *px;
        }
    }
    return flags;
}

// The list is kept by hand, so a change to the flags or their defaults has to be repeated here.
std::string UsageText(const std::string& program) {
    return "usage: " + program +
           " [flags]\n"
           "  --level N          start on the game screen of level N\n"
           "  --lang CODE        play in this language (en, de, fr, ... or a name such as German)\n"
           "  --data-dir DIR     keep saved progress in DIR (default: $XDG_DATA_HOME/quillmoor)\n"
           "  --script FILE      play a scenario script in the window, then quit with its result\n"
           "  --screenshot FILE  write the window as a PNG after the script, or at exit\n"
           "  --windowed WxH     window size in points (default 540x960)\n"
           "  --safe-top PX      simulate a top inset of PX screen pixels\n"
           "  --test-panel       show the level test panel on the map\n"
           "  --record FILE      record the session as a scenario script\n"
           "  --state-file FILE  on SIGUSR1, write the game's state to FILE as a script's dump would\n"
           "  --frame-log FILE   write each frame's start, length and screen to FILE (for timing)\n"
           "  --help             this text\n"
           "Keys: arrows move the board cursor, Space or Enter picks a block, an arrow then swipes it;\n"
           "Escape is back, F11 toggles full screen.\n";
}

}  // namespace Quillmoor::App
