// The screen changes a player makes, timed frame by frame in the real window: the game runs on a
// private Xvfb with --frame-log, is driven by real clicks and keys (tests/window/WindowSession),
// and each change owns the frames that start between its input and a moment after it arrived.
// Once on a fresh data folder (every picture rasterised for the first time), once started again
// on the same folder (large pictures come back from the disk cache), RUNS times each.
//   qm_screen_changes GAME RUNS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/WindowSession.h"

using Quillmoor::WindowTest::Options;
using Quillmoor::WindowTest::Session;
using json = nlohmann::json;

namespace {

// The game's frame period: 40 frames a second.
constexpr long long kPeriodUs = 25000;
constexpr long long kColdGoalUs = 50000;

long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Mark {
    std::string name;
    long long from = 0, to = 0;
};

struct Frame {
    long long start = 0, length = 0;
    int made = 0;
};

// Worst frame and frames over the period and over 50 ms of one change in one pass.
struct Figures {
    long long worst = 0;
    int overPeriod = 0, over50 = 0, frames = 0, made = 0;
};

std::vector<Frame> ReadLog(const std::filesystem::path& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Frame f;
        std::string scene;
        long long read = 0;
        if (fields >> f.start >> f.length >> scene >> f.made >> read) frames.push_back(f);
    }
    return frames;
}

bool Uncovered(const json& j, const char* scene) {
    return j.is_object() && j["scene"] == scene && j["window"]["covered"] == false;
}

bool PlayingLevel(const json& j, int level) {
    return Quillmoor::WindowTest::Playing(j) && j["level"] == level && j["window"]["covered"] == false &&
           j["dialogs"].empty();
}

// The window centre of the level pin labelled `level` when it is drawn, or {-1, -1}.
std::pair<int, int> PinAt(const json& state, int level) {
    for (const auto& t : state["window"]["texts"])
        if (t["name"] == "LevelNumber" && t["text"] == std::to_string(level) && t["shown"] && !t["lines"].empty()) {
            const auto& l = t["lines"][0];
            return {(l[0].get<int>() + l[2].get<int>()) / 2, (l[1].get<int>() + l[3].get<int>()) / 2};
        }
    return {-1, -1};
}

// The lowest level whose pin is drawn, or 0.
int FirstShownPin(const json& state) {
    int first = 0;
    for (const auto& t : state["window"]["texts"])
        if (t["name"] == "LevelNumber" && t["shown"] && !t["lines"].empty() && t["text"].is_string()) {
            const int n = std::atoi(t["text"].get<std::string>().c_str());
            if (n > 0 && (first == 0 || n < first)) first = n;
        }
    return first;
}

class Tour {
public:
    Tour(Session& s, std::vector<Mark>& marks) : s_(s), marks_(marks) {}

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

    // One change: `act` gives the input, `arrived` says the change is over; the frames of the
    // next `afterMs` count too (what the first frames of the new screen draw).
    void Change(const std::string& name, const std::function<void(const json&)>& act,
                const std::function<bool(const json&)>& arrived, int afterMs = 600) {
        if (!ok()) return;
        const json before = s_.State();
        Mark m{name, NowUs(), 0};
        act(before);
        const json state = s_.WaitFor(arrived, 30);
        if (state.is_null() || !arrived(state)) {
            why_ = name + ": did not arrive; last state: " + state.dump().substr(0, 400);
            return;
        }
        Sleep(afterMs);
        m.to = NowUs();
        marks_.push_back(m);
    }

    void Click(const json& state, const std::string& button) {
        const auto& b = state["window"]["buttons"];
        if (!b.contains(button)) {
            why_ = "no button " + button + " on screen";
            return;
        }
        s_.Click(b[button][0].get<int>(), b[button][1].get<int>());
    }

    // Waits until the screen holds still and `ready` holds.
    void Settle(const std::function<bool(const json&)>& ready) {
        if (!ok()) return;
        const json j = s_.WaitSettled(ready, 30);
        if (j.is_null() || !ready(j)) why_ = "the screen did not settle: " + j.dump().substr(0, 400);
        Sleep(500);
    }

    // Pages the map until the pin of `level` stands in the middle part of the window.
    void ScrollTo(const json& start, int level) {
        json state = start;
        const auto [width, height] = s_.WindowSize();
        std::pair<int, int> last{-2, -2};
        for (int i = 0; i < 80 && ok(); ++i) {
            const auto at = PinAt(state, level);
            // Clear of the top bar and the notice; or as near as the map's end lets it come.
            if (at.first >= 0 && ((at.second > height / 6 && at.second < height * 5 / 6) || at == last)) return;
            last = at;
            const bool down = at.first >= 0 ? at.second >= height * 5 / 6 : FirstShownPin(state) < level;
            s_.Wheel(width / 2, height / 2, down ? 3 : -3);
            Sleep(100);
            state = s_.State();
        }
        why_ = "pin " + std::to_string(level) + " never came in sight";
    }

    void OpenLevel(int level) {
        ScrollTo(s_.State(), level);
        Sleep(300);
        Change(
            "map -> level " + std::to_string(level),
            [&](const json& j) {
                const auto [x, y] = PinAt(j, level);
                s_.Click(x, y);
            },
            [level](const json& j) { return PlayingLevel(j, level); });
    }

    void BackToMap(int level) {
        Change(
            "pause dialog opens", [&](const json& j) { Click(j, "PauseButton"); },
            [](const json& j) { return j["window"]["buttons"].contains("PauseMapButton"); });
        Change(
            "game " + std::to_string(level) + " -> map", [&](const json& j) { Click(j, "PauseMapButton"); },
            [](const json& j) { return Uncovered(j, "Map"); });
        Settle([](const json& j) { return Uncovered(j, "Map"); });
    }

    void ToPack(int level, const std::string& name) {
        Change(
            name, [&](const json& j) { ScrollTo(j, level); },
            [level](const json& j) { return PinAt(j, level).first >= 0; });
    }

    void Run() {
        s_.WaitFor([](const json& j) { return Uncovered(j, "Main") && j["window"]["buttons"].contains("PlayButton"); });
        Sleep(800);
        Change(
            "title -> map", [&](const json& j) { Click(j, "PlayButton"); },
            [](const json& j) { return Uncovered(j, "Map"); });
        Settle([](const json& j) { return Uncovered(j, "Map"); });
        OpenLevel(1);
        Change(
            "pause dialog opens", [&](const json& j) { Click(j, "PauseButton"); },
            [](const json& j) {
                return !j["dialogs"].empty() && j["window"]["buttons"].contains("PauseSettingsButton");
            });
        Change(
            "settings dialog opens", [&](const json& j) { Click(j, "PauseSettingsButton"); },
            [](const json& j) { return j["window"]["buttons"].contains("SettingsCloseButton"); });
        Change(
            "settings dialog closes", [&](const json& j) { Click(j, "SettingsCloseButton"); },
            [](const json& j) {
                return !j["window"]["buttons"].contains("SettingsCloseButton") &&
                       j["window"]["buttons"].contains("ContinueButton");
            });
        Change(
            "pause dialog closes", [&](const json& j) { Click(j, "ContinueButton"); },
            [](const json& j) { return PlayingLevel(j, 1); });
        // Level 1 is won by its one move, (1, 1) down.
        Change(
            "level 1 won: win dialog",
            [&](const json& j) {
                const auto [x, y] = Quillmoor::WindowTest::CellAt(j, 1, 1);
                const int cell = j["window"]["cell"].is_number() ? j["window"]["cell"].get<int>() : 60;
                s_.Drag(x, y, x, y + cell);
            },
            [](const json& j) { return j["window"]["buttons"].contains("WinNextButton"); }, 900);
        Change(
            "win -> next level 2", [&](const json& j) { Click(j, "WinNextButton"); },
            [](const json& j) { return PlayingLevel(j, 2); });
        BackToMap(2);
        ToPack(95, "map -> pack 4 (scrolled)");
        OpenLevel(95);
        BackToMap(95);
        ToPack(235, "map -> pack 8 (scrolled)");
        OpenLevel(235);
        BackToMap(235);
        Change(
            "map -> title", [&](const json& j) { Click(j, "MapBackButton"); },
            [](const json& j) { return Uncovered(j, "Main"); });
    }

private:
    Session& s_;
    std::vector<Mark>& marks_;
    std::string why_;
};

// Per change, in the order first met: the figures of each pass.
using Table = std::vector<std::pair<std::string, std::vector<Figures>>>;

// With SCREEN_CHANGES_DETAIL set, every frame over the period is printed as it is counted.
void Add(Table& table, const std::vector<Mark>& marks, const std::vector<Frame>& frames, const char* pass) {
    const bool detail = std::getenv("SCREEN_CHANGES_DETAIL") != nullptr;
    std::map<std::string, int> seen;
    for (const Mark& m : marks) {
        // A change met twice in one pass (the pause dialog) is named by its turn.
        const int turn = ++seen[m.name];
        const std::string name = turn > 1 ? m.name + " (" + std::to_string(turn) + ")" : m.name;
        Figures f;
        for (const Frame& fr : frames)
            if (fr.start >= m.from && fr.start <= m.to) {
                f.worst = std::max(f.worst, fr.length);
                f.overPeriod += fr.length > kPeriodUs;
                f.over50 += fr.length > kColdGoalUs;
                f.made += fr.made;
                ++f.frames;
                if (detail && fr.length > kPeriodUs)
                    std::printf("  %s, %s: frame at +%lld ms took %.1f ms, %d pictures made\n", pass, name.c_str(),
                                (fr.start - m.from) / 1000, fr.length / 1000.0, fr.made);
            }
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.first == name; });
        if (it == table.end()) it = table.insert(table.end(), {name, {}});
        it->second.push_back(f);
    }
}

// The worst pass of a change: its worst frame, and the most frames over each bound.
Figures Worst(const std::vector<Figures>& runs) {
    Figures w;
    for (const Figures& f : runs) {
        w.worst = std::max(w.worst, f.worst);
        w.overPeriod = std::max(w.overPeriod, f.overPeriod);
        w.over50 = std::max(w.over50, f.over50);
        w.made = std::max(w.made, f.made);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qm_screen_changes GAME RUNS\n");
        return 2;
    }
    const std::string game = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    if (auto why = Session::Unavailable(); !why.empty()) {
        std::fprintf(stderr, "screen-changes: %s\n", why.c_str());
        return 2;
    }
    Table cold, warm;
    for (int run = 0; run < runs; ++run) {
        Session s("screen_changes");
        std::string why;
        // Every level open, none played: the map opens at level 1 and any pin can be clicked.
        for (int pass = 0; pass < 2; ++pass) {
            if (!s.StorePrefs({{"maxOpenLevel", 240}, {"lastOpenLevel", 0}}, why)) {
                std::fprintf(stderr, "screen-changes: %s\n", why.c_str());
                return 1;
            }
            const std::filesystem::path log = s.folder() / (pass == 0 ? "cold.log" : "warm.log");
            Options options;
            options.program = game;
            options.args = {"--frame-log", log.string()};
            if (!(pass == 0 ? s.Start(options, why) : s.Restart(options, why))) {
                std::fprintf(stderr, "screen-changes: %s\n", why.c_str());
                return 1;
            }
            std::vector<Mark> marks;
            Tour tour(s, marks);
            tour.Run();
            s.Quit();
            if (!tour.ok()) {
                s.Keep();
                std::fprintf(stderr, "screen-changes: run %d, %s pass: %s (kept %s)\n", run + 1,
                             pass == 0 ? "cold" : "warm", tour.why().c_str(), s.folder().c_str());
                return 1;
            }
            // SCREEN_CHANGES_KEEP keeps the logs (the session's folder is printed).
            if (std::getenv("SCREEN_CHANGES_KEEP") != nullptr) {
                s.Keep();
                std::printf("  %s pass kept in %s\n", pass == 0 ? "cold" : "warm", s.folder().c_str());
            }
            Add(pass == 0 ? cold : warm, marks, ReadLog(log), pass == 0 ? "cold" : "warm");
        }
    }
    std::printf(
        "screen changes over %d run%s: worst frame, frames over one frame period (%lld ms at 40 fps) and over "
        "%lld ms, pictures made (the worst run of each)\n",
        runs, runs == 1 ? "" : "s", kPeriodUs / 1000, kColdGoalUs / 1000);
    std::printf("  %-34s %27s   %27s\n", "", "cold (fresh data folder)", "warm (started again)");
    std::printf("  %-34s %8s %5s %5s %6s   %8s %5s %5s %6s\n", "change", "worst", ">25", ">50", "made", "worst", ">25",
                ">50", "made");
    int coldOver50 = 0, warmOverPeriod = 0;
    for (const auto& [name, runsOf] : cold) {
        const Figures c = Worst(runsOf);
        Figures w;
        for (const auto& [n, r] : warm)
            if (n == name) w = Worst(r);
        coldOver50 += c.over50;
        warmOverPeriod += w.overPeriod;
        std::printf("  %-34s %5.1f ms %5d %5d %6d   %5.1f ms %5d %5d %6d\n", name.c_str(), c.worst / 1000.0,
                    c.overPeriod, c.over50, c.made, w.worst / 1000.0, w.overPeriod, w.over50, w.made);
    }
    std::printf("goals: cold, no frame over 50 ms: %s (%d); warm, no frame over one period: %s (%d)\n",
                coldOver50 == 0 ? "met" : "missed", coldOver50, warmOverPeriod == 0 ? "met" : "missed", warmOverPeriod);
    return 0;
}
