// The map as a player meets it in the window: a locked pin and the locked endless start answer a
// click by saying what opens them, and the start looks off while it is.
#include <gtest/gtest.h>

#include <string>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

// The window centre of the shown label `name` reading `text`, or {-1, -1}.
std::pair<int, int> LabelAt(const nlohmann::json& state, const std::string& name, const std::string& text) {
    for (const auto& t : state["window"]["texts"])
        if (t["name"] == name && t["text"] == text && t["shown"] && !t["lines"].empty()) {
            const auto& l = t["lines"][0];
            return {(l[0].get<int>() + l[2].get<int>()) / 2, (l[1].get<int>() + l[3].get<int>()) / 2};
        }
    return {-1, -1};
}

std::string Notice(const nlohmann::json& state) {
    for (const auto& t : state["window"]["texts"])
        if (t["name"] == "MapNoticeText" && t["shown"] && !t.contains("composed")) return t["text"];
    return {};
}

// From the title to the map by its play button; the state once the map is uncovered.
nlohmann::json OpenMap(Session& s) {
    nlohmann::json state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main" && j["input"]; });
    const auto play = state["window"]["buttons"]["PlayButton"];
    if (!play.is_array()) return state;
    s.Click(play[0], play[1]);
    return s.WaitSettled(
        [](const nlohmann::json& j) { return j["scene"] == "Map" && j["window"]["covered"] == false; });
}

TEST(WindowMap, ALockedPinSaysWhichLevelOpensIt) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("map_pin");
    std::string why;
    ASSERT_TRUE(s.Start({}, why)) << why;
    const nlohmann::json map = OpenMap(s);
    ASSERT_EQ(map["scene"], "Map") << map.dump();
    const auto [x, y] = LabelAt(map, "LevelNumber", "3");
    ASSERT_GE(x, 0) << "pin 3 is not in sight";
    s.Click(x, y);
    const nlohmann::json after = s.WaitFor([](const nlohmann::json& j) { return !Notice(j).empty(); }, 5);
    EXPECT_EQ(Notice(after), "Clear level 2 to open it");
    EXPECT_EQ(after["scene"], "Map");
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

TEST(WindowMap, TheLockedEndlessStartLooksOffAndSaysWhatUnlocksIt) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("map_endless");
    // The last run was endless: the map opens at the endless panel.
    std::string why;
    ASSERT_TRUE(s.StorePrefs({{"isEndless", 1}, {"maxOpenLevel", 12}}, why)) << why;
    ASSERT_TRUE(s.Start({}, why)) << why;
    const nlohmann::json map = OpenMap(s);
    ASSERT_EQ(map["scene"], "Map") << map.dump();
    const auto start = map["window"]["buttons"]["EndlessStartButton"];
    ASSERT_TRUE(start.is_array()) << map["window"]["buttons"].dump();
    const int cx = start[0], cy = start[1], w = start[2], h = start[3];
    ASSERT_GT(cy, 0);
    ASSERT_LT(cy, s.WindowSize().second) << "the endless panel is not in sight";

    // Greyed: no orange in the button's face.
    const Image shot = s.Screenshot();
    int orange = 0;
    for (int yy = cy - h / 4; yy <= cy + h / 4; ++yy)
        for (int xx = cx - w / 3; xx <= cx + w / 3; ++xx) {
            const std::uint8_t* p = shot.At(xx, yy);
            if (p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 100) ++orange;
        }
    EXPECT_EQ(orange, 0) << "the locked start still looks like a live button";

    s.Click(cx, cy);
    const nlohmann::json after = s.WaitFor([](const nlohmann::json& j) { return !Notice(j).empty(); }, 5);
    EXPECT_EQ(Notice(after), "Clear level 240 to unlock");
    EXPECT_EQ(after["scene"], "Map");
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

}  // namespace
}  // namespace Quillmoor::WindowTest
