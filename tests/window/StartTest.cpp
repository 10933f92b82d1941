// What a start of the real game does beyond its screens: the reminders scheduled through the
// Android bridge (logged by its desktop stand-in), no rating prompt on a desktop, and the share
// buttons of the title and the win dialog writing their picture.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Has(const nlohmann::json& list, const std::string& value) {
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

TEST(WindowStart, EveryStartSchedulesTheRemindersAndTheFirstStoresTheirDefaults) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"title", {}}, {"level", {"--level", "3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(std::string("reminders_") + c.what);
        std::string why;
        Options options;
        options.args = c.args;
        for (int start = 0; start < 2; ++start) {
            const int before = s.LogCount("SetNotification");
            ASSERT_TRUE(start == 0 ? s.Start(options, why) : s.Restart(options, why)) << why;
            nlohmann::json st =
                s.WaitFor([&](const nlohmann::json&) { return s.LogCount("SetNotification") >= before + 2; });
            EXPECT_EQ(s.LogCount("SetNotification"), before + 2) << st.dump();
            // Both reminders through the bridge, each a day after this start, under ids 1 and 2.
            EXPECT_EQ(s.LogCount("SetNotification (IJ"), before + 2) << st.dump();
            EXPECT_EQ(s.LogCount(")V (1, 86400000L, \"The elements are waiting\""), start + 1);
            EXPECT_EQ(s.LogCount(")V (2, 86400000L, \"Stars to collect\""), start + 1);
            EXPECT_EQ(st["prefs"]["notification_start"], 1) << st.dump();
            EXPECT_EQ(st["prefs"]["notification_hour"], 12) << st.dump();
            EXPECT_EQ(s.Quit(), 0) << s.Output();
        }
    }
}

TEST(WindowStart, NoRatingPromptOnTheDesktop) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("norating");
    std::string why;
    Options options;
    options.args = {"--level", "12"};  // the first level that may ask, on a fresh start it would
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json st = s.WaitFor(Playing);
    EXPECT_EQ(st["input"], true) << st.dump();
    EXPECT_FALSE(Has(st["dialogs"], "RateUsDialog")) << st.dump();
    EXPECT_FALSE(st["window"]["buttons"].contains("RateNowButton")) << st.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

// The size of a PNG file, or {0, 0} when it cannot be read as one.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
    SDL_Surface* p = IMG_Load(file.c_str());
    if (p == nullptr) return {0, 0};
    const std::pair<int, int> size{p->w, p->h};
    SDL_FreeSurface(p);
    return size;
}

TEST(WindowStart, TheShareButtonsWriteAPictureOfTheWindow) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* button;
    };
    const Case cases[] = {{"title", {}, "ShareButton"}, {"win", {"--level", "1"}, "WinShareButton"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(std::string("share_") + c.what);
        const std::filesystem::path pictures = s.folder() / "pictures";
        std::filesystem::create_directories(pictures);
        std::string why;
        Options options;
        options.args = c.args;
        options.env = {{"XDG_PICTURES_DIR", pictures.string()}};
        ASSERT_TRUE(s.Start(options, why)) << why;
        if (std::string(c.what) == "win") {
            const nlohmann::json start = s.WaitFor(Playing);
            const auto [x, y] = CellAt(start, 1, 1);
            s.Drag(x, y, x, y + start["window"]["cell"].get<int>());
        }
        const std::string button = c.button;
        nlohmann::json st = s.WaitFor([&](const nlohmann::json& j) { return j["window"]["buttons"].contains(button); });
        ASSERT_TRUE(st["window"]["buttons"].contains(button)) << st.dump();
        Pause(1000);  // the dialog or the overlay settles
        st = s.State();
        const auto& b = st["window"]["buttons"][button];
        s.Click(b[0], b[1]);
        const std::filesystem::path picture = pictures / "ShareScreenshot.png";
        st = s.WaitFor(
            [&](const nlohmann::json&) { return std::filesystem::exists(picture) && s.LogCount("Sharing: ") > 0; });
        ASSERT_TRUE(std::filesystem::exists(picture)) << st.dump();
        EXPECT_EQ(PngSize(picture), s.WindowSize());
        EXPECT_EQ(s.LogCount("Screenshot saved: " + picture.string()), 1) << st.dump();
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

}  // namespace
}  // namespace Quillmoor::WindowTest
