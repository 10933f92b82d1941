// Standing still in the real window. With reduced motion on, once a screen has settled, the game
// presents no frame at all, on the game screen (with the dialogs of a fresh start) and on the map.
// With motion on, a game screen or the map where only loops move steps at the calm pace until
// input comes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

// A screen to stand on: the game screen of a level, or the map opened from the title.
struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> prefs;
    std::vector<std::string> args;
    bool map;
};

void Open(Session& s, const Case& c, nlohmann::json& st) {
    std::string why;
    ASSERT_TRUE(s.StorePrefs(c.prefs, why)) << why;
    Options options;
    options.args = c.args;
    ASSERT_TRUE(s.Start(options, why)) << why;
    if (!c.map) {
        st = s.WaitFor(Playing);
        return;
    }
    st = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main" && j["input"]; });
    const auto play = st["window"]["buttons"]["PlayButton"];
    ASSERT_TRUE(play.is_array()) << st.dump();
    s.Click(play[0], play[1]);
    st = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Map"; });
}

long long Presented(const nlohmann::json& j) { return j["window"]["host"].value("presented", -1LL); }
int StillFrames(const nlohmann::json& j) { return j["window"]["host"].value("stillFrames", 0); }

TEST(WindowStandStill, WithReducedMotionASettledScreenPresentsNothing) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Case cases[] = {
        {"level1", {{"reducedMotion", 1}}, {"--level", "1"}, false},
        {"level235", {{"reducedMotion", 1}}, {"--level", "235"}, false},
        {"map120", {{"reducedMotion", 1}, {"maxOpenLevel", 120}, {"lastOpenLevel", 119}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(std::string("standstill_") + c.what);
        nlohmann::json st;
        ASSERT_NO_FATAL_FAILURE(Open(s, c, st));
        // Two seconds of frames that drew nothing, then nothing presented while it stands.
        st = s.WaitFor([](const nlohmann::json& j) { return StillFrames(j) >= 80; }, 30);
        ASSERT_GE(StillFrames(st), 80) << "the screen never stood still: " << st["window"]["host"].dump();
        const long long presented = Presented(st);
        ASSERT_GT(presented, 0) << st["window"]["host"].dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const nlohmann::json later = s.State();
        EXPECT_EQ(Presented(later), presented) << later["window"]["host"].dump();
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

bool Calm(const nlohmann::json& j) { return j["window"]["host"].value("calm", false); }

TEST(WindowStandStill, WithMotionOnASettledScreenStepsCalmlyUntilInput) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Case cases[] = {
        {"level120", {}, {"--level", "120"}, false},
        {"map120", {{"maxOpenLevel", 120}, {"lastOpenLevel", 119}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(std::string("standstill_calm_") + c.what);
        nlohmann::json st;
        ASSERT_NO_FATAL_FAILURE(Open(s, c, st));
        st = s.WaitFor(Calm, 30);
        ASSERT_TRUE(Calm(st)) << "the settled screen never turned calm: " << st.dump();
        if (!c.map) {
            EXPECT_TRUE(st["still"].get<bool>()) << st.dump();
        }

        // A key: input ends the calm at once, and once the screen is left alone it comes back.
        s.Keys({"shift"});
        st = s.WaitFor([](const nlohmann::json& j) { return !Calm(j); }, 5);
        EXPECT_FALSE(Calm(st)) << st["window"]["host"].dump();
        st = s.WaitFor(Calm, 30);
        EXPECT_TRUE(Calm(st)) << st["window"]["host"].dump();
        EXPECT_TRUE(st["dialogs"].empty()) << st.dump();
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

}  // namespace
}  // namespace Quillmoor::WindowTest
