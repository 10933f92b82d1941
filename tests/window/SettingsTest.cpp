// The settings dialog in the real window: each control worked with the mouse, each setting still
// there after the game is started again, and a reset of progress behind its confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

// Centre and size of an active button or slider in a state, or none.
std::optional<std::array<int, 4>> Control(const nlohmann::json& state, const std::string& name) {
    const auto& buttons = state["window"]["buttons"];
    // The state is const, and operator[] on a const json with a missing key is undefined
    // behaviour, so the name is looked up before it is read.
    if (!buttons.contains(name)) return std::nullopt;
    const auto& b = buttons[name];
    return std::array<int, 4>{b[0].get<int>(), b[1].get<int>(), b[2].get<int>(), b[3].get<int>()};
}

// Matches a name anywhere in the list, so the settings dialog can be tested for separately from a
// confirmation opened from it.
bool HasDialog(const nlohmann::json& state, const std::string& name) {
    for (const auto& d : state["dialogs"])
        if (d == name) return true;
    return false;
}

// -1 stands for a key that is missing or does not hold a number; a boolean counts as no number.
// Waits can therefore poll a setting before it is first stored, and the reset test reads -1 as
// erased.
int Pref(const nlohmann::json& state, const std::string& key) {
    return state["prefs"].contains(key) && state["prefs"][key].is_number() ? state["prefs"][key].get<int>() : -1;
}

// The focused widget's own name (the last of its path), or "".
std::string Focused(const nlohmann::json& state) {
    const auto& f = state["window"]["focused"];
    // A focus that is not a string, such as null, reads as no focus instead of making get throw.
    if (!f.is_string()) return "";
    const std::string path = f.get<std::string>();
    // "a/b/Name" gives "Name". Without a slash rfind returns npos, and npos + 1 wraps to 0, so the
    // whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

// Holds the steps the tests share but no session: each test makes its own under its own name, so
// progress or settings from one do not reach another.
class WindowSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests need no check of their
        // own.
        if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    }

    // Clicks where the control stood in the given state, not where it is now, so pass a state read
    // after the control stopped moving. Callers check the returned state again and do not take the
    // end of the wait as proof.
    nlohmann::json ClickAndWait(Session& s, const nlohmann::json& state, const std::string& name,
                                const std::function<bool(const nlohmann::json&)>& done) {
        auto c = Control(state, name);
        // ASSERT_ macros return without a value and cannot be used in a function that returns one.
        // The failure is recorded here and the unchanged state goes back to the caller.
        EXPECT_TRUE(c.has_value()) << name << " not on screen: " << state.dump();
        if (!c) return state;
        s.Click((*c)[0], (*c)[1]);
        return s.WaitFor(done);
    }

    nlohmann::json OpenSettings(Session& s) {
        const nlohmann::json title = s.WaitFor([](const nlohmann::json& j) {
            return j["scene"] == "Main" && j["window"]["buttons"].contains("SettingsButton");
        });
        // The state returned here is dropped: it may show the dialog in mid pop-up, with positions
        // that would make later clicks miss.
        ClickAndWait(s, title, "SettingsButton", [](const nlohmann::json& j) {
            return HasDialog(j, "SettingsDialog") && j["window"]["buttons"].contains("MusicVolumeSlider");
        });
        return Opened(s);
    }

    // Tab until `name` has focus; the state then, or the last one seen.
    static nlohmann::json TabTo(Session& s, const std::string& name) {
        nlohmann::json state = s.State();
        // Presses nothing when the focus is already there. The state is read after each Tab so as
        // not to run past the control, and the limit of 16 ends the search when it is never
        // reached; callers then assert on the focus.
        for (int i = 0; i < 16 && Focused(state) != name; ++i) {
            s.Keys({"Tab"});
            state = s.State();
        }
        return state;
    }

    // The state once a dialog's pop-up has ended (0.3 s), so that its controls stand where they stay.
    static nlohmann::json Opened(Session& s) {
        // Twice the length of the pop-up, to leave room for a slow machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return s.State();
    }
};

TEST_F(WindowSettings, EachControlIsStoredAndSurvivesARestart) {
    Session s("settings");
    std::string why;
    Options options;
    // Full screen is the window manager's to grant.
    options.windowManager = {"openbox", "--sm-disable"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    nlohmann::json state = OpenSettings(s);
    ASSERT_TRUE(HasDialog(state, "SettingsDialog")) << state.dump();

    // Drag each slider's handle: music to the left end, effects to three quarters.
    const auto music = *Control(state, "MusicVolumeSlider");
    // Ends half a width beyond the left end: with centre 300 and width 200 the slider spans 200 to
    // 400 and the drag stops at 100. The volume must stay at 0 there.
    s.Drag(music[0], music[1], music[0] - music[2], music[1]);
    const auto effects = *Control(state, "EffectsVolumeSlider");
    // From the left edge to a quarter width right of the centre, which is 0.5 + 0.25 = 0.75 of the
    // width, hence about 75 below. The tolerance allows for rounding to whole pixels.
    s.Drag(effects[0] - effects[2] / 2, effects[1], effects[0] + effects[2] / 4, effects[1]);
    state =
        s.WaitFor([](const nlohmann::json& j) { return Pref(j, "musicVolume") == 0 && Pref(j, "effectsVolume") > 0; });
    EXPECT_EQ(Pref(state, "musicVolume"), 0) << state.dump();
    EXPECT_NEAR(Pref(state, "effectsVolume"), 75, 5) << state.dump();
    EXPECT_EQ(state["volumes"]["music"], 0);

    state = ClickAndWait(s, state, "ReducedMotionButton",
                         [](const nlohmann::json& j) { return Pref(j, "reducedMotion") == 1; });
    EXPECT_EQ(Pref(state, "reducedMotion"), 1) << state.dump();
    // The next language is compared with the one before it, not with a fixed name, so the test
    // does not depend on the order of the languages.
    const std::string before = state["language"];
    state =
        ClickAndWait(s, state, "LanguageNextButton", [&](const nlohmann::json& j) { return j["language"] != before; });
    const std::string chosen = state["language"];
    EXPECT_NE(chosen, before);
    EXPECT_EQ(state["prefs"]["language"], chosen);
    // Full screen comes last because it changes the window's size, and positions read before it
    // would no longer hold.
    state =
        ClickAndWait(s, state, "FullScreenButton", [](const nlohmann::json& j) { return Pref(j, "fullScreen") == 1; });
    EXPECT_EQ(Pref(state, "fullScreen"), 1) << state.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();

    // Nothing is stored by the test between the runs, so the values checked next come from what
    // the first run left behind.
    ASSERT_TRUE(s.Restart(options, why)) << why;
    state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main"; });
    EXPECT_EQ(state["language"], chosen) << state.dump();
    EXPECT_EQ(state["volumes"]["music"], 0);
    EXPECT_NEAR(state["volumes"]["effects"].get<int>(), 75, 5);
    EXPECT_EQ(Pref(state, "reducedMotion"), 1);
    EXPECT_EQ(Pref(state, "fullScreen"), 1);
    // The stored 1 shows that the choice was kept; the width shows that it was applied at the
    // start.
    const auto [w, h] = s.WindowSize();
    EXPECT_EQ(w, options.screenWidth) << "the window is not full screen: " << w << "x" << h;
    EXPECT_EQ(s.Quit(), 0) << s.Output();

    // --lang still wins over the stored language.
    Options french = options;
    french.args = {"--lang", "fr"};
    ASSERT_TRUE(s.Restart(french, why)) << why;
    state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main"; });
    EXPECT_EQ(state["language"], "French") << state.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

TEST_F(WindowSettings, KeysAloneWorkTheDialogAndFocusComesBack) {
    Session s("settings-keys");
    std::string why;
    Options options;
    ASSERT_TRUE(s.Start(options, why)) << why;
    nlohmann::json state = s.WaitFor([](const nlohmann::json& j) {
        return j["scene"] == "Main" && j["window"]["buttons"].contains("SettingsButton");
    });
    // Read before any key is pressed, since the expected volume is worked out from it.
    const int musicBefore = state["volumes"]["music"].get<int>();
    state = TabTo(s, "SettingsButton");
    ASSERT_EQ(Focused(state), "SettingsButton") << state.dump();
    s.Keys({"Return"});
    state = s.WaitFor(
        [](const nlohmann::json& j) { return HasDialog(j, "SettingsDialog") && Focused(j) == "MusicVolumeSlider"; });
    ASSERT_EQ(Focused(state), "MusicVolumeSlider") << "focus must start on the first control: " << state.dump();
    state = Opened(s);
    EXPECT_TRUE(state["window"].contains("focusedRect")) << state.dump();

    // Left steps the volume down by a tenth, applied at once; Right takes one step back.
    s.Keys({"Left", "Left", "Left", "Right"});
    // The lower limit applies before the step back up: from 100 the keys give 70, then 80, but
    // from 20 they give 0, then 10.
    const int expected = std::min(100, std::max(0, musicBefore - 30) + 10);
    state = s.WaitFor([&](const nlohmann::json& j) { return Pref(j, "musicVolume") == expected; });
    EXPECT_EQ(Pref(state, "musicVolume"), expected) << state.dump();
    EXPECT_EQ(state["volumes"]["music"], expected);
    EXPECT_EQ(Focused(state), "MusicVolumeSlider") << "Left / Right belong to the slider: " << state.dump();

    state = TabTo(s, "ReducedMotionButton");
    ASSERT_EQ(Focused(state), "ReducedMotionButton") << state.dump();
    s.Keys({"Return"});
    state = s.WaitFor([](const nlohmann::json& j) { return Pref(j, "reducedMotion") == 1; });
    EXPECT_EQ(Pref(state, "reducedMotion"), 1) << state.dump();

    // The reset asks first with Back focused, so a second Enter cannot wipe the progress.
    state = TabTo(s, "ResetProgressButton");
    ASSERT_EQ(Focused(state), "ResetProgressButton") << state.dump();
    s.Keys({"Return"});
    state = s.WaitFor([](const nlohmann::json& j) { return HasDialog(j, "ResetConfirmDialog"); });
    EXPECT_EQ(Focused(state), "ResetCancelButton") << state.dump();
    s.Keys({"Return"});
    // Return pressed Back, so the confirmation closes while the settings dialog stays, with focus
    // on the button that asked.
    state = s.WaitFor([](const nlohmann::json& j) { return !HasDialog(j, "ResetConfirmDialog"); });
    EXPECT_EQ(Focused(state), "ResetProgressButton") << state.dump();
    EXPECT_TRUE(HasDialog(state, "SettingsDialog"));

    s.Keys({"Escape"});
    state = s.WaitFor([](const nlohmann::json& j) { return !HasDialog(j, "SettingsDialog"); });
    EXPECT_FALSE(HasDialog(state, "SettingsDialog")) << state.dump();
    // A wait of its own, as the focus may return in a later state than the one in which the dialog
    // is gone.
    state = s.WaitFor([](const nlohmann::json& j) { return Focused(j) == "SettingsButton"; });
    EXPECT_EQ(Focused(state), "SettingsButton") << "focus must come back to the settings button: " << state.dump();
    EXPECT_EQ(state["scene"], "Main") << "Escape closes the dialog, it does not quit";
    EXPECT_EQ(s.Quit(), 0) << s.Output();

    ASSERT_TRUE(s.Restart(options, why)) << why;
    state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main"; });
    EXPECT_EQ(state["volumes"]["music"], expected) << state.dump();
    EXPECT_EQ(Pref(state, "reducedMotion"), 1);
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

TEST_F(WindowSettings, ResetOfProgressAsksFirstAndKeepsTheSettings) {
    Session s("settings-reset");
    std::string why;
    Options options;
    options.args = {"--level", "1"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    // Win level 1 so there is progress to lose: its one move is a swipe down of cell (1, 1).
    nlohmann::json state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Game" && j["input"]; });
    // -1 marks a cell that was not found, and the assertion stops the test before it drags from a
    // false position.
    int x = -1, y = -1;
    for (const auto& c : state["window"]["cells"])
        if (c[0] == 1 && c[1] == 1) x = c[2], y = c[3];
    ASSERT_GE(x, 0) << state.dump();
    // A drag of one cell's length; window y grows downwards, so adding to it swipes down.
    s.Drag(x, y, x, y + state["window"]["cell"].get<int>());
    state = s.WaitFor([](const nlohmann::json& j) { return Pref(j, "maxOpenLevel") == 2; });
    ASSERT_EQ(Pref(state, "maxOpenLevel"), 2) << state.dump();
    // Back to the map, then back to the title.
    s.Keys({"Escape"});
    // The second Escape must reach the map. Sent too early, it would go to the game screen
    // instead.
    s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Map"; });
    s.Keys({"Escape"});
    state = OpenSettings(s);
    // The confirmation pops up too, so its button is clicked from the state that Opened reads
    // afterwards.
    ClickAndWait(s, state, "ResetProgressButton", [](const nlohmann::json& j) {
        return HasDialog(j, "ResetConfirmDialog") && j["window"]["buttons"].contains("ResetConfirmButton");
    });
    state = Opened(s);
    ASSERT_TRUE(HasDialog(state, "ResetConfirmDialog")) << state.dump();
    EXPECT_EQ(Pref(state, "maxOpenLevel"), 2) << "asking must not reset";
    // Waits for the key to be gone, not for a return to level 1: a reset erases progress, and the
    // stars of level 1 go with it.
    state = ClickAndWait(s, state, "ResetConfirmButton",
                         [](const nlohmann::json& j) { return Pref(j, "maxOpenLevel") == -1; });
    EXPECT_EQ(Pref(state, "maxOpenLevel"), -1) << state.dump();
    EXPECT_FALSE(state["prefs"].contains("starsLevel_1")) << state.dump();
    EXPECT_FALSE(HasDialog(state, "ResetConfirmDialog"));
    EXPECT_TRUE(HasDialog(state, "SettingsDialog"));
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

}  // namespace
}  // namespace Quillmoor::WindowTest
