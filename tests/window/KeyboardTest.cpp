// Keyboard play through the real window: Tab and Enter work the buttons, the arrows move the
// board cursor, Space picks a block; and the focused control wears a mark the player can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Presses Tab until a widget whose path of names holds `name` has the keyboard focus; false when
// none ever does.
bool TabTo(Session& s, const std::string& name, int most = 80) {
    for (int i = 0; i < most; ++i) {
        const nlohmann::json st = s.State();
        if (!st.is_null() && st["window"]["focused"].is_string() &&
            ("/" + st["window"]["focused"].get<std::string>() + "/").find("/" + name + "/") != std::string::npos)
            return true;
        s.Keys({"Tab"}, 30);
    }
    return false;
}

bool InScene(const nlohmann::json& j, const char* scene) { return !j.is_null() && j["scene"] == scene; }

TEST(WindowKeyboard, KeysAloneGoFromTheTitleToAWonLevelOne) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("keyboard");
    std::string why;
    ASSERT_TRUE(s.Start(Options{}, why)) << why;
    s.WaitFor([](const nlohmann::json& j) { return InScene(j, "Main"); });
    Pause(800);  // the overlay lifts
    ASSERT_TRUE(TabTo(s, "PlayButton")) << s.State().dump();
    s.Keys({"Return"});
    s.WaitFor([](const nlohmann::json& j) { return InScene(j, "Map"); });
    Pause(1200);
    ASSERT_TRUE(TabTo(s, "Level_01")) << s.State().dump();
    s.Keys({"Return"});
    nlohmann::json st = s.WaitFor(Playing);
    ASSERT_TRUE(InScene(st, "Game")) << st.dump();

    // The first arrow only shows the cursor; then walk it to the block of the solution's move.
    // Each key waits for the game to have taken it: two keys in one frame would be one.
    auto cursor = [&](const nlohmann::json& j) { return j["window"]["cursor"]; };
    s.Keys({"Right"});
    st = s.WaitFor([&](const nlohmann::json& j) { return cursor(j).is_array() && cursor(j)[2] == true; });
    ASSERT_TRUE(cursor(st).is_array() && cursor(st)[2] == true) << st.dump();
    while (st["window"]["cursor"][0] != 1 || st["window"]["cursor"][1] != 1) {
        const int x = cursor(st)[0], y = cursor(st)[1];
        s.Keys({x < 1 ? "Right" : x > 1 ? "Left" : y < 1 ? "Up" : "Down"});
        st = s.WaitFor([&](const nlohmann::json& j) { return cursor(j)[0] != x || cursor(j)[1] != y; });
        ASSERT_TRUE(cursor(st)[0] != x || cursor(st)[1] != y) << "the cursor did not move: " << st.dump();
    }
    s.Keys({"space"});
    st = s.WaitFor([&](const nlohmann::json& j) { return cursor(j)[3] == true; });
    ASSERT_EQ(cursor(st)[3], true) << "Space picks the block: " << st.dump();
    s.Keys({"Down"});
    const nlohmann::json end = s.WaitFor([](const nlohmann::json& j) {
        return j["currentMove"] == 1 &&
               std::find(j["dialogs"].begin(), j["dialogs"].end(), "WinDialog") != j["dialogs"].end();
    });
    EXPECT_EQ(end["currentMove"], 1) << end.dump();
    EXPECT_NE(std::find(end["dialogs"].begin(), end["dialogs"].end(), "WinDialog"), end["dialogs"].end()) << end.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

// The strongest contrast, on one side of a widget, between what the focus mark draws just outside
// its edge and what was there before.
double MarkContrast(const Image& before, const Image& after, int x, int y, int stepX, int stepY) {
    double best = 1;
    for (int d = 1; d <= 24; ++d) {
        const int px = x + stepX * d, py = y + stepY * d;
        if (px < 0 || py < 0 || px >= after.width || py >= after.height) break;
        best = std::max(best, ContrastRatio(after.Luminance(px, py), before.Luminance(px, py)));
    }
    return best;
}

TEST(WindowKeyboard, TheFocusedControlStandsOutOnEveryScreen) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* scene;
        const char* control;
        bool paused = false;  // on the pause dialog's panel
    };
    const Case cases[] = {
        {"title", {}, "Main", "PlayButton"},
        {"map", {}, "Map", "Level_01"},
        {"game", {"--level", "9"}, "Game", "PauseButton"},
        {"dialog", {"--level", "9"}, "Game", "ContinueButton", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(std::string("focus_") + c.what);
        std::string why;
        Options options;
        options.args = c.args;
        ASSERT_TRUE(s.Start(options, why)) << why;
        if (std::string(c.scene) == "Map") {
            s.WaitFor([](const nlohmann::json& j) { return InScene(j, "Main"); });
            Pause(800);
            ASSERT_TRUE(TabTo(s, "PlayButton"));
            s.Keys({"Return"});
        }
        const std::string scene = c.scene;
        s.WaitFor([&](const nlohmann::json& j) {
            return !j.is_null() && j["scene"] == scene && (scene != "Game" || Playing(j));
        });
        if (c.paused) {
            s.Keys({"Escape"});
            Pause(800);
        }
        Pause(1500);
        const Image before = s.Screenshot();
        ASSERT_TRUE(TabTo(s, c.control)) << s.State().dump();
        const nlohmann::json st = s.State();
        const auto& b = st["window"]["focusedRect"];
        ASSERT_TRUE(b.is_array()) << st.dump();
        const int cx = b[0], cy = b[1], w = b[2], h = b[3];
        const int left = cx - w / 2, right = cx + w / 2, top = cy - h / 2, bottom = cy + h / 2;
        // The weakest side of the mark; the frame that shows it may take a moment to come.
        Image after;
        double sides[4] = {1, 1, 1, 1};
        for (int i = 0; i < 50 && *std::min_element(sides, sides + 4) < 3.0; ++i) {
            Pause(100);
            after = s.Screenshot();
            sides[0] = MarkContrast(before, after, left, cy, -1, 0);
            sides[1] = MarkContrast(before, after, right, cy, 1, 0);
            sides[2] = MarkContrast(before, after, cx, top, 0, -1);
            sides[3] = MarkContrast(before, after, cx, bottom, 0, 1);
        }
        for (double ratio : sides) EXPECT_GE(ratio, 3.0) << c.control << " at " << cx << "," << cy;
        if (HasFailure()) {
            s.Keep();
            before.WritePng(s.folder() / "before.png");
            after.WritePng(s.folder() / "after.png");
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

}  // namespace
}  // namespace Quillmoor::WindowTest
