// quillmoor-levels: check, solve, generate, curate and describe the game's level files.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/levels/Checker.h"
#include "tools/levels/Curate.h"
#include "tools/levels/Designs.h"
#include "tools/levels/Generator.h"
#include "tools/levels/LevelFile.h"
#include "tools/levels/Refine.h"
#include "tools/levels/SetRules.h"
#include "tools/levels/Solver.h"
#include "tools/levels/Stats.h"

namespace fs = std::filesystem;
using namespace Quillmoor::Levels;

namespace {

// Runs one command of the level tool per process. main lets ParseArgs sort the command line into
// positionals, options and flags, then passes them to the handler the first word names, whose
// result becomes the exit code: 0 for success, 1 when the work failed and 2 for a wrong call.
// Handlers check their options before the long work starts and leave that work to the other level
// modules. Results go to stdout while progress and errors go to stderr, so output can be piped.
constexpr const char* kUsage =
    "usage:\n"
    "  quillmoor-levels check PATH... [--json] [--jobs N] [--curation]\n"
    "  quillmoor-levels solve FILE [--max N]\n"
    "  quillmoor-levels generate --moves M --size WxH --kinds K --count C --seed S --out DIR [--shape NAME] [--jobs "
    "N] [--beam W] [--pattern mirror|motif|misleading]\n"
    "      [--idea border|cascade3|lastkind|longrun|parking] [--max-keep-share X] [--trap-or-setup] [--extra-kinds N]\n"
    "      [--attempts N] [--max-greedy X]\n"
    "  quillmoor-levels stats PATH --svg FILE [--md FILE] [--json] [--jobs N]\n"
    "  quillmoor-levels curate --out DIR [--jobs N] [--report FILE]\n"
    "  quillmoor-levels refine --in DIR --out DIR [--jobs N] [--report FILE]\n"
    "  quillmoor-levels designs --in DIR --out DIR [--jobs N] [--report FILE] [--packs A-B] [--patterns N]\n"
    "      [--misleading N] [--attempts N]\n"
    "  quillmoor-levels order DIR [--from-pack P] [--jobs N]\n";

// Returns the exit code, so a handler can end with "return Usage(...)"; 2 lets a script tell a
// wrong call from a failed check, which gives 1.
int Usage(const std::string& problem) {
    std::cerr << "quillmoor-levels: " << problem << "\n" << kUsage;
    return 2;
}

// Options after the command: "--name value" pairs and flags; the rest are positional.
struct Args {
    std::vector<std::string> positional;
    // Keys keep their dashes, as in "--jobs". When an option is repeated, the last value wins.
    std::map<std::string, std::string> options;
    std::vector<std::string> flags;
    // Looks at flags only; an option that carries a value is found through the options map
    // instead.
    bool Has(const std::string& flag) const {
        for (const auto& f : flags)
            if (f == flag) return true;
        return false;
    }
};

// Starts at 2 because argv[1] is the command. A new flag must be added to the flagNames list that
// main passes, or it is treated as an option and swallows the argument after it.
bool ParseArgs(int argc, char** argv, const std::vector<std::string>& flagNames, Args& args, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            bool isFlag = false;
            for (const auto& f : flagNames) isFlag = isFlag || f == a;
            if (isFlag) {
                args.flags.push_back(a);
                continue;
            }
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--max -1"
            // reaches the range check and is refused there.
            args.options[a] = argv[++i];
        } else {
            args.positional.push_back(a);
        }
    }
    return true;
}

// Leaves out untouched on failure, so a caller's default survives.
bool ToInt(const std::string& text, int lo, int hi, int& out) {
    try {
        std::size_t used = 0;
        const long v = std::stol(text, &used);
        // stol stops at the first character it can't use, so "12x" gives 12 with used at 2 of 3
        // and is refused. The range is tested while v is still a long, before the cast could cut
        // it. Empty or overflowing text throws and ends in the catch below.
        if (used != text.size() || v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// An absent optional option counts as success and leaves the default in out. False always comes
// with error set, so callers chain calls with || and the first failure stops the chain with its
// own message intact.
bool IntOption(const Args& a, const std::string& name, int lo, int hi, int& out, std::string& error, bool required) {
    auto it = a.options.find(name);
    if (it == a.options.end()) {
        if (required) error = name + " is required";
        return !required;
    }
    if (!ToInt(it->second, lo, hi, out)) {
        error = name + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                ", got \"" + it->second + "\"";
        return false;
    }
    return true;
}

// The cores this process may run on (taskset and CI limits count), not the machine's.
int DefaultJobs() {
    cpu_set_t set;
    // If the affinity call fails, the machine's thread count is used instead. That count may be 0
    // when unknown, hence the floor of one job in both cases.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

int Check(const Args& a) {
    if (a.positional.empty()) return Usage("check needs a file or folder");
    std::string error;
    int jobs = DefaultJobs();
    if (!IntOption(a, "--jobs", 1, 256, jobs, error, false)) return Usage(error);
    std::vector<fs::path> files;
    bool failed = false;
    // A path that is missing or holds no levels marks the run as failed, but the other paths are
    // still checked so one run reports everything.
    for (const std::string& p : a.positional) {
        std::string e;
        auto found = CollectLevelFiles(p, e);
        if (!e.empty()) {
            std::cerr << e << "\n";
            failed = true;
        } else if (found.empty()) {
            std::cerr << p << ": no level files\n";
            failed = true;
        }
        // Files stay in the order of the arguments, sorted only within each one. The list must be
        // complete before the check starts, because the progress lines print its size as the
        // total.
        files.insert(files.end(), found.begin(), found.end());
    }
    const auto t0 = std::chrono::steady_clock::now();
    const auto results = CheckAll(files, jobs, [&](const CheckResult& r, std::size_t done) {
        std::cerr << "[" << done << "/" << files.size() << "] " << r.file << (r.Ok() ? " ok" : " FAILED") << " ("
                  << static_cast<long>(r.ms) << " ms)\n";
    });
    std::vector<std::string> setErrors;
    // The players are measured from the finished check results, so this has to follow CheckAll.
    if (a.Has("--curation")) {
        const auto players = MeasureAll(
            results, jobs,
            [&](const CheckResult& r, std::size_t done) {
                std::cerr << "[" << done << "/" << files.size() << "] " << r.file << " players\n";
            },
            false);
        SetRuleOptions options;
        // The counts over the whole set only hold for the whole set.
        for (const CheckResult& r : results)
            if (r.parsed && r.level.levelId == 240) {
                options.minTall = 12;
                options.minIdeaLevels = 4;
                options.minInsight = 3;
                options.orderPacks = true;
                options.fallingKeepFromPack = 5;
                options.halfKeepFromPack = 7;
                options.minPatterns = kMinPatternLevels;
                options.minMisleading = kMinMisleadingLevels;
                options.patternToPack = 8;
            }
        setErrors = SetRuleErrors(results, players, options);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int bad = 0;
    // Results are printed after all the checks are done, in the order of the results, so the
    // errors don't mix with the progress lines. A failed level still gets its JSON.
    for (const CheckResult& r : results) {
        if (a.Has("--json")) std::cout << ResultJson(r) << "\n";
        if (!r.Ok()) {
            ++bad;
            for (const std::string& e : r.errors) std::cerr << e << "\n";
        }
    }
    for (const std::string& e : setErrors) std::cerr << e << "\n";
    // With --json the summary goes to stderr, which leaves stdout to the results alone.
    char summary[200];
    if (a.Has("--curation"))
        std::snprintf(summary, sizeof summary, "%zu levels, %d failed, %zu curation rules broken, %.1f s\n",
                      results.size(), bad, setErrors.size(), seconds);
    else
        std::snprintf(summary, sizeof summary, "%zu levels, %d failed, %.1f s\n", results.size(), bad, seconds);
    (a.Has("--json") ? std::cerr : std::cout) << summary;
    // A broken level, a bad path or a broken curation rule is each enough for exit code 1.
    return bad || failed || !setErrors.empty() ? 1 : 0;
}

int SolveCommand(const Args& a) {
    if (a.positional.size() != 1) return Usage("solve needs one file");
    std::string error;
    // Searches up to 10 moves unless --max says otherwise.
    int max = 10;
    if (!IntOption(a, "--max", 0, 40, max, error, false)) return Usage(error);
    Level level;
    if (!LoadLevel(a.positional[0], level, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const SolveResult s = Solve(StartBoard(level), max);
    // Tested before minMoves, so a search that gave up is reported with its own reason and not as
    // a board without a solution.
    if (s.aborted) {
        std::cerr << DisplayName(a.positional[0]) << ": " << s.error << "\n";
        return 1;
    }
    if (s.minMoves < 0) {
        std::cerr << DisplayName(a.positional[0]) << ": no solution within " << max << " moves\n";
        return 1;
    }
    // Prints the member as it stands in a level file, ready to paste; the counts go to stderr to
    // keep it clear of them.
    std::cout << "\"solution\": " << WriteSolution(s.solution) << "\n";
    std::cerr << s.minMoves << " moves, " << s.solutionsAtMin << " solutions at the minimum, " << s.states
              << " boards searched\n";
    return 0;
}

int GenerateCommand(const Args& a) {
    GenerateSpec request;
    std::string error;
    // The first three are required; --jobs may be left out and then stays at the single job set in
    // GenerateSpec, not at DefaultJobs.
    if (!IntOption(a, "--moves", 1, 12, request.moves, error, true) ||
        !IntOption(a, "--kinds", 1, 7, request.kinds, error, true) ||
        !IntOption(a, "--count", 1, 10000, request.count, error, true) ||
        !IntOption(a, "--jobs", 1, 256, request.jobs, error, false))
        return Usage(error);
    // A beam looks for a solution first, so the proof only sees boards that have one; 0 turns
    // it off and proves every board drawn.
    int beam = 300;
    // Read as an int because IntOption works on ints; the lower limit of 0 keeps the cast to
    // size_t below from wrapping.
    if (!IntOption(a, "--beam", 0, 1000000, beam, error, false)) return Usage(error);
    request.beamWidth = static_cast<std::size_t>(beam);
    auto seed = a.options.find("--seed");
    if (seed == a.options.end()) return Usage("--seed is required");
    try {
        // The seed has 64 bits, more than ToInt can hold, so it is converted here directly.
        request.seed = std::stoull(seed->second);
    } catch (...) {
        return Usage("--seed: expected a whole number");
    }
    auto size = a.options.find("--size");
    if (size == a.options.end()) return Usage("--size is required");
    // Splits at the first x: "4x6" gives width 4 and height 6, while "4x6x2" leaves "6x2" for the
    // height, which ToInt refuses.
    const auto cut = size->second.find('x');
    if (cut == std::string::npos || !ToInt(size->second.substr(0, cut), 1, 8, request.width) ||
        !ToInt(size->second.substr(cut + 1), 1, 10, request.height))
        return Usage("--size: expected WxH with W from 1 to 8 and H from 1 to 10");
    auto shape = a.options.find("--shape");
    if (shape != a.options.end()) {
        if (!ParseShape(shape->second, request.shape)) return Usage("--shape: unknown shape \"" + shape->second + "\"");
        // GenerateSpec starts with anyShape on, which picks a shape per attempt, so naming one has
        // to switch it off.
        request.anyShape = false;
    }
    auto idea = a.options.find("--idea");
    if (idea != a.options.end() && !ParseIdea(idea->second, request.idea))
        return Usage("--idea: expected border, cascade3, lastkind, longrun or parking, got \"" + idea->second + "\"");
    auto keep = a.options.find("--max-keep-share");
    if (keep != a.options.end()) {
        // used doubles as the failure mark: it is 0 when stod threw, and shorter than the text
        // when something trails the number, as in "0.5x".
        std::size_t used = 0;
        try {
            request.maxKeepShare = std::stod(keep->second, &used);
        } catch (...) {
            used = 0;
        }
        // The range is written as a negated "inside" test so that "nan", which stod accepts, is
        // refused too: both comparisons are false for it.
        if (used == 0 || used != keep->second.size() || !(request.maxKeepShare >= 0 && request.maxKeepShare <= 1))
            return Usage("--max-keep-share: expected a share from 0 to 1, got \"" + keep->second + "\"");
    }
    request.trapOrSetup = a.Has("--trap-or-setup");
    auto greedy = a.options.find("--max-greedy");
    if (greedy != a.options.end()) {
        std::size_t used = 0;
        try {
            request.maxGreedy = std::stod(greedy->second, &used);
        } catch (...) {
            used = 0;
        }
        // Zero is refused here, unlike for the keep share, because the chance must lie below the
        // limit and no chance is below 0.
        if (used == 0 || used != greedy->second.size() || !(request.maxGreedy > 0 && request.maxGreedy <= 1))
            return Usage("--max-greedy: expected a chance above 0 and up to 1, got \"" + greedy->second + "\"");
    }
    if (!IntOption(a, "--extra-kinds", 0, 7, request.extraBlocks, error, false) ||
        !IntOption(a, "--attempts", 1, 100000000, request.maxAttempts, error, false))
        return Usage(error);
    auto pattern = a.options.find("--pattern");
    if (pattern != a.options.end() && !ParsePattern(pattern->second, request.pattern))
        return Usage("--pattern: unknown pattern \"" + pattern->second + "\" (mirror, motif or misleading)");
    auto out = a.options.find("--out");
    if (out == a.options.end()) return Usage("--out is required");
    // The result isn't tested: an existing folder is no error, and a folder that couldn't be made
    // shows up when SaveLevel fails to open its file.
    std::error_code ec;
    fs::create_directories(out->second, ec);
    // Three candidates per level asked for; the best by score are kept, easiest first.
    const int wanted = request.count;
    // With --count 5 the generator is asked for 15.
    request.count = wanted * 3;
    auto found = Generate(request, [](const std::string& line) { std::cerr << line << "\n"; });
    // The first sort decides which candidates survive and the second one their order, so the cut
    // has to stand between them. Equal scores keep the order Generate returned.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& x, const Candidate& y) { return CandidateScore(x) > CandidateScore(y); });
    // The size test matters when fewer were found than wanted, since resize would then pad the
    // list with empty candidates.
    if (found.size() > static_cast<std::size_t>(wanted)) found.resize(wanted);
    // The number of boards searched serves as the measure of difficulty, so Level_1 is the one
    // solved with the smallest search.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& x, const Candidate& y) { return x.solve.states < y.solve.states; });
    // The closing line and the exit code compare against the count the user asked for, not the
    // tripled one.
    request.count = wanted;
    for (std::size_t i = 0; i < found.size(); ++i) {
        Level level = found[i].level;
        // Ids start at 1 and match the number in the file name.
        level.levelId = static_cast<int>(i + 1);
        const fs::path file = fs::path(out->second) / ("Level_" + std::to_string(i + 1) + ".json");
        if (!SaveLevel(file, level, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        // players is filled in only when the request needed the measures; otherwise it still holds
        // its defaults and isn't printed.
        if (found[i].measured) {
            const PlayerMeasures& p = found[i].players;
            std::cerr << file.filename().string() << ": seed " << found[i].seed << " attempt " << found[i].attempt
                      << ", keep three stars " << p.firstMovesThreeStar << "/" << p.firstMoves << ", greedy "
                      << p.GreedyStars() << (p.TrapOrSetup() ? ", trap or set-up" : "") << "\n";
        }
    }
    std::cerr << found.size() << " of " << request.count << " levels written to " << out->second << "\n";
    // Too few levels give exit code 1, although those found have been written.
    return found.size() == static_cast<std::size_t>(request.count) ? 0 : 1;
}

int StatsCommand(const Args& a) {
    if (a.positional.size() != 1) return Usage("stats needs one file or folder");
    const bool json = a.Has("--json");
    auto svg = a.options.find("--svg");
    // The chart may be left out only with --json, where the printed lines are the result.
    if (svg == a.options.end() && !json) return Usage("--svg is required");
    std::string error;
    int jobs = DefaultJobs();
    if (!IntOption(a, "--jobs", 1, 256, jobs, error, false)) return Usage(error);
    const auto files = CollectLevelFiles(a.positional[0], error);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    const auto results = CheckAll(files, jobs, [&](const CheckResult& r, std::size_t done) {
        std::cerr << "[" << done << "/" << files.size() << "] " << r.file << "\n";
    });
    const auto players = MeasureAll(results, jobs, [&](const CheckResult& r, std::size_t done) {
        std::cerr << "[" << done << "/" << files.size() << "] " << r.file << " players\n";
    });
    // Built even with --json, because --md may still ask for it.
    const std::string table = StatsMarkdown(results, players);
    if (json)
        for (std::size_t i = 0; i < results.size(); ++i) std::cout << StatsJson(results[i], players[i]) << "\n";
    else
        std::cout << table;
    // With --json the option may be absent, so it is tested before its value is read.
    if (svg != a.options.end() && !WriteText(svg->second, DifficultySvg(results, players), error)) {
        std::cerr << error << "\n";
        return 1;
    }
    auto md = a.options.find("--md");
    if (md != a.options.end() && !WriteText(md->second, table, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

int CurateCommand(const Args& a) {
    auto out = a.options.find("--out");
    if (out == a.options.end()) return Usage("--out is required");
    std::string error;
    int jobs = DefaultJobs();
    if (!IntOption(a, "--jobs", 1, 256, jobs, error, false)) return Usage(error);
    auto report = a.options.find("--report");
    // Without --report an empty path is passed on. Curate's success is turned into the exit code,
    // as the refine and designs commands do.
    return Curate(out->second, jobs, report == a.options.end() ? std::string() : report->second,
                  [](const std::string& line) { std::cerr << line << "\n"; })
               ? 0
               : 1;
}

int RefineCommand(const Args& a) {
    auto in = a.options.find("--in");
    auto out = a.options.find("--out");
    // Both folders must be named; neither has a default.
    if (in == a.options.end() || out == a.options.end()) return Usage("refine needs --in and --out");
    std::string error;
    int jobs = DefaultJobs();
    if (!IntOption(a, "--jobs", 1, 256, jobs, error, false)) return Usage(error);
    auto report = a.options.find("--report");
    return Refine(in->second, out->second, jobs, report == a.options.end() ? std::string() : report->second,
                  [](const std::string& line) { std::cerr << line << std::endl; })
               ? 0
               : 1;
}

// Puts the packs in the order `check --curation` asks for, after levels were replaced by hand.
int OrderCommand(const Args& a) {
    if (a.positional.size() != 1) return Usage("order needs one folder");
    std::string error;
    // Without --from-pack the ordering starts at pack 1.
    int jobs = DefaultJobs(), firstPack = 1;
    if (!IntOption(a, "--jobs", 1, 256, jobs, error, false) ||
        !IntOption(a, "--from-pack", 1, 8, firstPack, error, false))
        return Usage(error);
    std::vector<std::string> moved;
    // OrderPacks fills moved, which is printed to stdout only after it succeeded; its progress
    // lines go to stderr.
    if (!OrderPacks(a.positional[0], firstPack, jobs, moved,
                    [](const std::string& line) { std::cerr << line << "\n"; }))
        return 1;
    for (const std::string& m : moved) std::cout << m << "\n";
    return 0;
}

int DesignsCommand(const Args& a) {
    auto in = a.options.find("--in");
    auto out = a.options.find("--out");
    if (in == a.options.end() || out == a.options.end()) return Usage("designs needs --in and --out");
    std::string error;
    // The defaults of DesignOptions stand for each option not given, except jobs, which is set
    // from the cores available.
    DesignOptions options;
    options.jobs = DefaultJobs();
    if (!IntOption(a, "--jobs", 1, 256, options.jobs, error, false) ||
        !IntOption(a, "--patterns", 0, 30, options.patterns, error, false) ||
        !IntOption(a, "--misleading", 0, 30, options.misleading, error, false) ||
        !IntOption(a, "--attempts", 1, 100000000, options.attempts, error, false))
        return Usage(error);
    if (auto packs = a.options.find("--packs"); packs != a.options.end()) {
        int first = 0, last = 0;
        char dash = 0, rest = 0;
        // The count of fields read tells the forms apart: "3" gives 1, "2-4" gives 3, and "2-"
        // gives 2. The last %c is there to catch trailing text, so "2-4x" gives 4 and is refused.
        const int got = std::sscanf(packs->second.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
        // A single pack becomes a range of one, so "3" means 3 to 3.
        if (got == 1) last = first;
        // Testing first from below, last from above and their order is enough to hold both within
        // 1 to 8.
        if ((got != 1 && (got != 3 || dash != '-')) || first < 1 || last > 8 || first > last)
            return Usage("--packs: \"" + packs->second + "\" is not a pack or a range of packs from 1 to 8, as 2-4");
        options.firstPack = first;
        options.lastPack = last;
    }
    // The misleading patterns count among the patterns, so they can't outnumber them. This waits
    // until both are read; if only one is given, it is compared with the other's default.
    if (options.misleading > options.patterns) return Usage("--misleading: more than --patterns");
    if (auto report = a.options.find("--report"); report != a.options.end()) options.reportFile = report->second;
    return DesignPatterns(in->second, out->second, options,
                          [](const std::string& line) { std::cerr << line << std::endl; })
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    Args args;
    std::string error;
    // The flag names are shared by all commands and parsed before the command is looked at, so a
    // missing value is reported ahead of an unknown command.
    if (!ParseArgs(argc, argv, {"--json", "--curation", "--trap-or-setup"}, args, error)) return Usage(error);
    if (command == "check") return Check(args);
    if (command == "solve") return SolveCommand(args);
    if (command == "generate") return GenerateCommand(args);
    if (command == "stats") return StatsCommand(args);
    if (command == "curate") return CurateCommand(args);
    if (command == "refine") return RefineCommand(args);
    if (command == "order") return OrderCommand(args);
    if (command == "designs") return DesignsCommand(args);
    return Usage("unknown command \"" + command + "\"");
}
