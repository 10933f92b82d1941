// The testers' panel on the map: the table of entries it takes, refuses or hands to endless mode.
#include "engine/ui/InputField.h"
#include "game/screens/EndlessMode.h"
#include "game/screens/TestingPanel.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::ButtonStates;
using ScreensTest::Game;

namespace {

// Types a number into the testers' panel, presses OK and compares the map, the preferences and the
// log with the expected row. The typed text ends in one of three ways: 1 to 240 opens that level's
// button, a larger int is stored as the endless number and leads to Main, and anything else leaves
// the panel open with a message. The two tests after the table follow a stored endless number back
// to the map and check that the panel is inert while its test button is off.
struct Entry {
    const char* typed;
    int opened;  // the level whose button opens, 0 for none
    int storedEndless;  // the endless number stored, 0 for none
    const char* message;  // shown on the panel, "" for none
};

class TestingPanelEntries : public testing::TestWithParam<Entry> {};

TEST_P(TestingPanelEntries, AppliesOrRefusesTheTypedNumber) {
    const Entry& e = GetParam();
    Game game;
    // Release builds offer the panel through the flag only.
    game.host.app().testPanelEnabled = true;
    game.Run(
        R"({"prefs": {"maxOpenLevel": 3, "lastOpenLevel": 3}, "start": {"scene": "Map"}, "steps": [{"wait": 1}, {"click": "TestPanelButton"}, {"wait": 0.1}]})");
    TestingPanel* panel = TestingPanel::controller.Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->massBut.size(), 240u);
    ASSERT_TRUE(panel->panel->activeSelf());
    // Taken before OK is pressed, so that the comparison at the end shows a change in any of the
    // buttons, not just the one aimed at.
    const std::string before = ButtonStates(*game.Map());
    panel->inputField->SetText(e.typed);
    game.Run(R"({"steps": [{"click": "TestPanelOkButton"}, {"wait": 0.5}]})");

    std::vector<std::string> info, warnings;
    // Everything that is not Info lands in warnings, errors included.
    for (const auto& line : game.host.log().Captured())
        (line.level == LogLevel::Info ? info : warnings).push_back(line.text);
    // The text is logged as typed, before it is judged, so refused entries such as "12a" must
    // appear here too.
    EXPECT_NE(std::find(info.begin(), info.end(), std::string("InputNumber:") + e.typed), info.end());
    EXPECT_EQ(game.host.prefs().GetInt("numberEndlessLevel"), e.storedEndless);
    if (e.storedEndless != 0) {
        EXPECT_EQ(game.Scene(), "Main") << "an endless number leaves for the title screen";
        // The map and its panel went with the scene change, so nothing below may touch them.
        return;
    }
    ASSERT_EQ(game.Scene(), "Map");
    std::string after = before;
    if (e.opened != 0) {
        // Levels count from 1 and characters from 0: typing 12 turns character 11 from '-' into
        // '0', and the rest of the string must stay as it was.
        after[static_cast<std::size_t>(e.opened - 1)] = '0';
        EXPECT_NE(std::find(info.begin(), info.end(), "Index: " + std::to_string(e.opened)), info.end());
        EXPECT_FALSE(panel->panel->activeSelf());
        EXPECT_EQ(game.host.prefs().GetInt("maxOpenLevel"), 3) << "nothing is stored";
    }
    // Stars and looks are not refreshed: an opened button counts as open with no stars.
    EXPECT_EQ(ButtonStates(*game.Map()), after);
    EXPECT_EQ(panel->messageText->text, e.message);
    if (*e.message != '\0') {
        EXPECT_TRUE(panel->panel->activeSelf()) << "the panel stays open to try again";
        bool named = false;
        for (const auto& w : warnings)
            named |= w.find("TestingPanel:") == 0 && w.find("nothing changed") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

// The rows sit on the edges: 240 is the last level with a button and 241 the first endless one,
// while 2147483647 is the largest 32-bit int. 99999999999 does not fit an int, yet it is refused
// as a level that does not exist, not as a malformed number. A leading plus is accepted, a leading
// space is not.
INSTANTIATE_TEST_SUITE_P(
    Table, TestingPanelEntries,
    testing::Values(Entry{"12", 12, 0, ""}, Entry{"1", 1, 0, ""}, Entry{"240", 240, 0, ""}, Entry{"+7", 7, 0, ""},
                    Entry{"241", 0, 241, ""}, Entry{"500", 0, 500, ""}, Entry{"2147483647", 0, 2147483647, ""},
                    Entry{"", 0, 0, "Please type a whole number."}, Entry{"abc", 0, 0, "Please type a whole number."},
                    Entry{"12a", 0, 0, "Please type a whole number."},
                    Entry{"1.5", 0, 0, "Please type a whole number."},
                    Entry{" 12", 0, 0, "Please type a whole number."}, Entry{"0", 0, 0, "There is no level 0."},
                    Entry{"-3", 0, 0, "There is no level -3."},
                    Entry{"99999999999", 0, 0, "There is no level 99999999999."}));

TEST(TestingPanel, AnEndlessNumberShowsOnTheNextMapVisit) {
    Game game;
    game.host.app().testPanelEnabled = true;
    game.Run(
        R"({"prefs": {"maxOpenLevel": 241, "lastOpenLevel": 241, "starsLevel_240": 2}, "start": {"scene": "Map"}, "steps": [{"wait": 1}, {"click": "TestPanelButton"}]})");
    TestingPanel::controller->inputField->SetText("500");
    // OK leads to the title screen, and PlayButton opens a new map from there. The controller is
    // read again from its static afterwards, since the one of the first map is gone.
    game.Run(R"({"steps": [{"click": "TestPanelOkButton"}, {"wait": 1}, {"click": "PlayButton"}, {"wait": 1.5}]})");
    ASSERT_EQ(game.Scene(), "Map");
    EXPECT_EQ(EndlessMode::controller->numberLevelsText->text, "500");
}

TEST(TestingPanel, WithoutItsTestButtonThePanelCollectsNothingAndDoesNothing) {
    Game game;
    game.Run(R"({"start": {"scene": "Map"}, "steps": [{"wait": 1}]})");
    TestingPanel* panel = TestingPanel::controller.Get();
    // Switched off by hand, because only release builds depend on the flag and another build may
    // show the button without it.
    panel->buttonTest->SetActive(false);
    // Emptied first, so that anything in the list after FindLevel would have been collected by
    // that call.
    panel->massBut.clear();
    panel->FindLevel();
    EXPECT_TRUE(panel->massBut.empty());
    panel->inputField->SetText("500");
    panel->ReadNumberLevel();
    // Gives a wrongly requested scene change time to happen before the scene is checked.
    game.host.StepSeconds(0.5);
    EXPECT_EQ(game.Scene(), "Map");
    EXPECT_FALSE(game.host.prefs().HasKey("numberEndlessLevel"));
}

}  // namespace
