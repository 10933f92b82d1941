// The window's shapes: F11 full screen with and without a window manager, and wide windows, where
// the portrait screen keeps its layout, grows with the height and has the scene around it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

// Spaces out repeated screenshots, so the retry loops below give the game time to draw between two
// looks.
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Share of the pixels in a column band [x0, x1) that are not near black.
double LitShare(const Image& image, int x0, int x1) {
    // Samples every fourth column and row, so a band of 300 by 1024 pixels costs 75 * 256 = 19200
    // reads. The band is clipped to the image, and a band or image without pixels gives 0, which
    // the callers take as not lit yet.
    long lit = 0, all = 0;
    for (int y = 0; y < image.height; y += 4)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); x += 4) {
            ++all;
            if (image.Luminance(x, y) > 0.01) ++lit;
        }
    return all > 0 ? static_cast<double>(lit) / static_cast<double>(all) : 0;
}

TEST(WindowMode, FullScreenFillsTheScreenAndPlaysWithAndWithoutAWindowManager) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::vector<std::string> manager;
    };
    // An empty manager list makes the session start no window manager, so the same steps run bare
    // first and then under openbox.
    const Case cases[] = {{"no window manager", {}}, {"openbox", {"openbox", "--sm-disable"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A missing manager fails the test instead of skipping it, and the loop still goes on to
        // the next case.
        if (!c.manager.empty() && std::system(("command -v " + c.manager[0] + " > /dev/null").c_str()) != 0) {
            ADD_FAILURE() << c.manager[0] << " is not installed (scripts/setup installs it)";
            continue;
        }
        Session s(c.manager.empty() ? "fullscreen_bare" : "fullscreen_wm");
        std::string why;
        Options options;
        options.args = {"--level", "1"};
        options.windowManager = c.manager;
        ASSERT_TRUE(s.Start(options, why)) << why;
        nlohmann::json st = s.WaitFor(Playing);
        ASSERT_TRUE(Playing(st)) << st.dump();
        const auto windowed = s.WindowSize();

        const auto [cx, cy] = CellAt(st, 1, 1);
        s.MoveTo(cx, cy);  // keys go where the pointer is when nothing manages focus
        s.Keys({"F11"});
        // Waits until the game's flag, the size X reports and the drawable agree, since one may
        // change before the others. WaitFor also returns when time runs out, so the checks below
        // repeat the conditions and show which one failed.
        st = s.WaitFor([&](const nlohmann::json& j) {
            return j["window"]["host"]["fullscreen"] == true && s.WindowSize() == std::pair<int, int>{1280, 1024} &&
                   j["window"]["host"]["drawable"] == nlohmann::json::array({1280, 1024});
        });
        EXPECT_EQ(s.WindowSize(), (std::pair<int, int>{1280, 1024})) << st.dump();
        EXPECT_EQ(st["window"]["host"]["size"], nlohmann::json::array({1280, 1024})) << st.dump();
        EXPECT_EQ(st["window"]["host"]["box"][3], 1024) << "the game's area is the screen's height";
        // The first frame at the new size may still be on its way.
        Image full = s.Screenshot();
        // Looks again up to 50 times, 100 ms apart. A 9:16 area 1024 high is 576 wide and, when
        // centred, spans 352 to 928, so the bands 0 to 300 and 980 to 1280 lie outside it.
        for (int i = 0;
             i < 50 && (full.width != 1280 || LitShare(full, 0, 300) <= 0.9 || LitShare(full, 980, 1280) <= 0.9); ++i) {
            Pause(100);
            full = s.Screenshot();
        }
        ASSERT_EQ(full.width, 1280);
        EXPECT_GT(LitShare(full, 0, 300), 0.9) << "the scene goes on beside the game's area";
        EXPECT_GT(LitShare(full, 980, 1280), 0.9);

        // Play goes on at the new size: a drag of one cell wins level 1.
        const auto [x, y] = CellAt(st, 1, 1);
        const int cell = st["window"]["cell"];
        ASSERT_GT(cell, 60) << st.dump();
        // Both ends come from the full screen state, because the positions read in the window no
        // longer hold after the resize.
        s.Drag(x, y, x, y + cell);
        st = s.WaitFor([](const nlohmann::json& j) { return j["currentMove"] == 1 && j["stars"] == 3; });
        EXPECT_EQ(st["currentMove"], 1) << st.dump();

        s.Keys({"F11"});
        // The target is the size measured before the first F11, so leaving full screen has to
        // restore exactly that window.
        st = s.WaitFor([&](const nlohmann::json& j) {
            return j["window"]["host"]["fullscreen"] == false && s.WindowSize() == windowed &&
                   j["window"]["host"]["drawable"] == nlohmann::json::array({windowed.first, windowed.second});
        });
        EXPECT_EQ(s.WindowSize(), windowed) << st.dump();
        EXPECT_EQ(st["window"]["host"]["drawable"], nlohmann::json::array({windowed.first, windowed.second}));
        // Keep has to run before the session goes out of scope, as its destructor deletes the
        // folder. HasFailure covers the whole test so far, so a failure in the first case also
        // keeps the second case's folder.
        if (HasFailure()) {
            s.Keep();
            full.WritePng(s.folder() / "full.png");
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

TEST(WindowMode, AWideWindowKeepsThePortraitLayoutGrownToItsHeightWithTheSceneAround) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        int width, height;
    };
    // The first size is itself 9:16 and serves as the reference for the other two. At 1280x720 the
    // game's area should be 405 wide, at 1920x1080 it should be 607.5, hence the tolerance of one
    // pixel below.
    const Case cases[] = {{540, 960}, {1280, 720}, {1920, 1080}};
    double cellPerHeight[3] = {0, 0, 0};
    double pausePerHeight[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Session s("wide_" + std::to_string(c.width));
        std::string why;
        Options options;
        // The screen is at least as large as the largest window in the table, so none has to be
        // cut down to fit.
        options.screenWidth = 1920;
        options.screenHeight = 1200;
        options.args = {"--level", "9", "--windowed", std::to_string(c.width) + "x" + std::to_string(c.height)};
        ASSERT_TRUE(s.Start(options, why)) << why;
        const nlohmann::json st = s.WaitFor(Playing);
        ASSERT_TRUE(Playing(st)) << st.dump();
        ASSERT_EQ(s.WindowSize(), (std::pair<int, int>{c.width, c.height}));
        const auto& box = st["window"]["host"]["box"];
        EXPECT_EQ(box[3], c.height) << st.dump();
        EXPECT_NEAR(box[2].get<double>(), c.height * 9.0 / 16.0, 1) << "portrait, as tall as the window";
        // Sizes are stored as a share of the height to be comparable: a 60 pixel cell at height
        // 960 is 0.0625, which at height 720 means 45 pixels.
        cellPerHeight[i] = st["window"]["cell"].get<double>() / c.height;
        pausePerHeight[i] = st["window"]["buttons"]["PauseButton"][2].get<double>() / c.height;
        // The portrait window has no room beside the game's area. Its bands would be empty,
        // LitShare would give 0 and the checks would fail.
        if (c.width > c.height) {
            const int left = box[0], right = box[0].get<int>() + box[2].get<int>();
            Image shot = s.Screenshot();
            for (int t = 0; t < 50 && (LitShare(shot, 0, left) <= 0.9 || LitShare(shot, right, c.width) <= 0.9); ++t) {
                Pause(100);
                shot = s.Screenshot();
            }
            EXPECT_GT(LitShare(shot, 0, left), 0.9) << "no black bar on the left";
            EXPECT_GT(LitShare(shot, right, c.width), 0.9) << "no black bar on the right";
            if (HasFailure()) {
                s.Keep();
                shot.WritePng(s.folder() / "wide.png");
            }
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
    // Cells and buttons keep their share of the height at every size.
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(cellPerHeight[i], cellPerHeight[0], cellPerHeight[0] * 0.05) << i;
        EXPECT_NEAR(pausePerHeight[i], pausePerHeight[0], pausePerHeight[0] * 0.05) << i;
    }
}

}  // namespace
}  // namespace Quillmoor::WindowTest
