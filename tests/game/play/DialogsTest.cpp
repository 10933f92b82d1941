// The game screen around the board: restart and pause during a settle, the back key on the
// topmost dialog, the rating prompt, the sound switch and a level that cannot be loaded.
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/platform/LocalClock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/UISettings.h"
#include "game/progress/LoadSaveManager.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;

using Quillmoor::Scenario::Script;
using Prefs = std::vector<std::pair<std::string, Engine::PreferenceValue>>;

namespace {

// (0, 2) right lines up three 1s and three 0s; the 2 on top then falls three cells. A long
// settle, with a block left over.
const std::vector<std::string> kCascade = {"2.", "01", "10", "10"};
// Rows run from the top down, and the screen's grid adds an empty border column on either side of
// the level, so the level's column 0 is the second character here.
const std::vector<std::string> kCascadeStart = {".2..", ".01.", ".10.", ".10."};
// After the exchange the left column holds a 2 over three 1s and the right column three 0s. Both
// triples go, and the 2 drops from row 3 to row 0, still in the level's column 0.
const std::vector<std::string> kCascadeEnd = {"....", "....", "....", ".2.."};

// The same exchange with nothing on top: (0, 2) right makes the columns 1, 1, 1 and 0, 0, 0, so
// one move wins and no block is left over.
const std::vector<std::string> kOneMove = {"01", "10", "10"};

// Noon on a fixed day, in local ticks.
constexpr std::int64_t kNoon = 638'000'000'000'000'000;
constexpr std::int64_t kHour = Engine::LocalClock::TicksPerSecond * 3600;

Script Level(const std::vector<std::string>& rows, int number = 7, Prefs prefs = {}) {
    Script s;
    s.levels[number] = LevelFromRows(rows, {{0, 2, QmTest::D::Right}});
    s.startLevel = number;
    s.prefs = std::move(prefs);
    s.nowTicks = kNoon;
    return s;
}

}  // namespace

TEST(GameScreen, RestartDuringASettleLoopRebuildsTheBoardAndLeavesNoOldLoop) {
    BoardFixture f;
    f.StartScript(Level(kCascade));
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.controller().isSettling());
    ASSERT_TRUE(f.Click("RestartButton"));
    ASSERT_TRUE(f.Still());
    f.Wait(2);
    auto d = f.Dump();
    EXPECT_EQ(d["board"], kCascadeStart) << "the old loop did not go on with the new board";
    EXPECT_EQ(d["currentMove"], 0);
    EXPECT_TRUE(d["input"].get<bool>());
    // A restart by the player raises both the stored count and the controller's own; a hint's
    // restart raises the second alone.
    EXPECT_EQ(f.host.prefs().GetInt("countRestart"), 1);
    EXPECT_EQ(f.controller().countRestarting, 1);
    // The level plays on as new.
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(f.Dump()["board"], kCascadeEnd);
}

TEST(GameScreen, PauseAndContinueDuringASettleThenAGestureStartsNoSecondLoop) {
    BoardFixture f;
    f.StartScript(Level(kCascade));
    GameController& gc = f.controller();
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Click("PauseButton"));
    EXPECT_EQ(f.Dump()["dialogs"], std::vector<std::string>{"PauseDialog"});
    f.Wait(0.3);
    ASSERT_TRUE(f.Click("ContinueButton"));
    f.Wait(0.3);
    ASSERT_TRUE(GameController::isInputAll) << "continue gives input back at the end of its animation";
    ASSERT_TRUE(gc.isSettling()) << "the level must still be settling for this test to mean anything";
    // Taken before the gesture, so a loop that the gesture started would show in the difference
    // below.
    const int runs = gc.settleRuns();
    // Swipe reports that the gesture was made, not that the game took it. It returns true here
    // although the move is refused, which is why currentMove is checked next.
    ASSERT_TRUE(f.Swipe(1, 1, "left"));
    EXPECT_EQ(gc.currentMove, 1) << "the gesture during the loop is refused";
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(f.Dump()["board"], kCascadeEnd);
    // The pause dialog is closed; the one Earth left can never line up, which the banner says.
    EXPECT_EQ(f.Dump()["dialogs"], std::vector<std::string>{"StuckBanner"});
    // The first loop may finish with a few more runs after the snapshot, or with none, so the
    // count is held to a range and not to one value.
    EXPECT_GE(gc.settleRuns(), runs);
    EXPECT_LE(gc.settleRuns() - runs, 3) << "only the first loop's own cascade runs";
}

// `before` brings the screen to the state in which back is pressed. It returns void because
// gtest's ASSERT macros need that; a failed one leaves just the lambda, and the test body goes on
// with the failure recorded.
struct BackCase {
    const char* name;
    int level;
    Prefs prefs;
    std::function<void(BoardFixture&)> before;
    std::vector<std::string> dialogsAfter;
    const char* sceneAfter;
};

class BackKey : public testing::TestWithParam<BackCase> {};

TEST_P(BackKey, ActsOnTheTopmostDialog) {
    const BackCase& c = GetParam();
    BoardFixture f;
    f.StartScript(Level(kOneMove, c.level, c.prefs));
    c.before(f);
    f.Back();
    f.Wait(1);
    auto d = f.Dump();
    EXPECT_EQ(d["scene"], c.sceneAfter);
    EXPECT_EQ(d["dialogs"].get<std::vector<std::string>>(), c.dialogsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    GameScreen, BackKey,
    testing::Values(BackCase{"OpensThePauseDialog", 7, {}, [](BoardFixture&) {}, {"PauseDialog"}, "Game"},
                    BackCase{"ClosesThePauseDialog",
                             7,
                             {},
                             [](BoardFixture& f) {
                                 ASSERT_TRUE(f.Click("PauseButton"));
                                 // Half a second lets the dialog finish opening. Back pressed
                                 // straight after the click is a different case, as the hint
                                 // panel's two cases show.
                                 f.Wait(0.5);
                             },
                             {},
                             "Game"},
                    BackCase{"LeavesAWonLevelForTheMap",
                             7,
                             {},
                             [](BoardFixture& f) {
                                 // The one solution move clears the board, so back meets a won
                                 // level and not a level in play, where it would open the pause
                                 // dialog.
                                 ASSERT_TRUE(f.Swipe(0, 2, "right"));
                                 ASSERT_TRUE(f.Still());
                             },
                             {},
                             "Map"},
                    BackCase{"LeavesALostLevelForTheMap",
                             7,
                             {},
                             [](BoardFixture& f) {
                                 // (0, 0) and (0, 1) both hold a 1, so these exchanges leave the
                                 // board as it was and just use up moves. Three of them lose this
                                 // level, whose solution has one move.
                                 for (int i = 0; i < 3; ++i) {
                                     ASSERT_TRUE(f.Swipe(0, 0, "up"));
                                     ASSERT_TRUE(f.Still());
                                 }
                             },
                             {},
                             "Map"},
                    BackCase{"DoesNothingWhileTheHintPanelOpens",
                             7,
                             {},
                             [](BoardFixture& f) { ASSERT_TRUE(f.Click("HintButton")); },
                             {"HintOfferDialog"},
                             "Game"},
                    BackCase{"OpensThePauseDialogOverTheHintPanelOnceItIsOpen",
                             7,
                             {},
                             [](BoardFixture& f) {
                                 ASSERT_TRUE(f.Click("HintButton"));
                                 f.Wait(0.5);
                             },
                             {"HintOfferDialog", "PauseDialog"},
                             "Game"},
                    BackCase{"AnswersTheRatingPromptLaterEvenOverAnotherDialog",
                             12,
                             {},
                             [](BoardFixture& f) {
                                 // Level 12 with no stored answer starts with the rating prompt
                                 // up, and this call puts the pause dialog up as well. PauseDialog
                                 // alone remains afterwards, so back was taken by the prompt
                                 // though the pause dialog came later.
                                 f.controller().MenuClick();
                                 f.Wait(0.5);
                             },
                             {"PauseDialog"},
                             "Game"}),
    CaseName());

struct RateCase {
    const char* name;
    int level;
    Prefs prefs;
    bool prompt;
};

class RatingPrompt : public testing::TestWithParam<RateCase> {};

TEST_P(RatingPrompt, IsOfferedFromLevelTwelveOnceADay) {
    const RateCase& c = GetParam();
    BoardFixture f;
    f.StartScript(Level(kOneMove, c.level, c.prefs));
    auto d = f.Dump();
    EXPECT_EQ(d["dialogs"].size(), c.prompt ? 1u : 0u);
    if (c.prompt) {
        EXPECT_EQ(d["dialogs"][0], "RateUsDialog");
        EXPECT_FALSE(d["input"].get<bool>()) << "the board waits for an answer";
        EXPECT_FALSE(f.controller().isSettling());
    } else {
        EXPECT_TRUE(d["input"].get<bool>());
    }
}

// Stored times are tick counts as decimal text. These three lie around the one-day limit: 23 hours
// before noon is too soon, 24 hours is due, and a time one hour ahead of the clock counts as too
// soon.
const std::string kTicks23h = std::to_string(kNoon - 23 * kHour);
const std::string kTicks24h = std::to_string(kNoon - 24 * kHour);
const std::string kTicksLater = std::to_string(kNoon + kHour);

INSTANTIATE_TEST_SUITE_P(GameScreen, RatingPrompt,
                         testing::Values(RateCase{"NeverBelowLevelTwelve", 11, {}, false},
                                         RateCase{"NeverAnsweredAtLevelTwelve", 12, {}, true},
                                         RateCase{"LaterWithinADay", 40, {{"lastRateUs", kTicks23h}}, false},
                                         RateCase{"LaterADayAgo", 40, {{"lastRateUs", kTicks24h}}, true},
                                         RateCase{"ClockSetBack", 40, {{"lastRateUs", kTicksLater}}, false},
                                         RateCase{"AnsweredForGood", 40, {{"isRateUs", 1}}, false}),
                         CaseName());

TEST(RatingPrompt, TheThreeAnswers) {
    // lastRateUs is compared just for being empty or not, so noon stands for some stored time. An
    // isRateUs of 1 is an answer for good, while 0 lets the prompt return after a day.
    struct Answer {
        const char* button;
        int isRateUs;
        std::string lastRateUs;
        std::vector<std::string> urls;
    };
    const Answer answers[] = {
        {"RateLaterButton", 0, std::to_string(kNoon), {}},
        {"RateNoButton", 1, "", {}},
        {"RateNowButton", 1, "", {"https://play.google.com/store/apps/details?id=com.brisklet.quillmoor"}},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.button);
        // A fresh fixture per button keeps one answer's preferences and opened links out of the
        // next round; a stored isRateUs of 1 would suppress the prompt.
        BoardFixture f;
        f.StartScript(Level(kOneMove, 12));
        ASSERT_TRUE(f.Click(a.button));
        ASSERT_TRUE(f.Still());
        auto d = f.Dump();
        EXPECT_TRUE(d["dialogs"].empty());
        EXPECT_TRUE(d["input"].get<bool>()) << "the answer starts play";
        EXPECT_EQ(f.host.prefs().GetInt("isRateUs"), a.isRateUs);
        // The later answer stores the time of the click, a moment after noon on the virtual clock.
        const std::string stored = f.host.prefs().GetString("lastRateUs");
        EXPECT_EQ(stored.empty(), a.lastRateUs.empty());
        EXPECT_EQ(f.host.app().openedUrls, a.urls);
        ASSERT_TRUE(f.Swipe(0, 2, "right"));
        ASSERT_TRUE(f.Still());
        EXPECT_EQ(f.Dump()["dialogs"], std::vector<std::string>{"WinDialog"});
    }
}

TEST(GameScreen, TheSoundSwitchPressedTwiceReturnsToItsFirstState) {
    BoardFixture f;
    f.StartScript(Level(kOneMove));
    ASSERT_TRUE(f.Click("PauseButton"));
    f.Wait(0.5);
    // The same Image is read throughout: the switch changes its sprite and not the object, so the
    // pointer stays good across both clicks.
    const Engine::Image* picture = f.controller().uiSettings->soundImage.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite.resource, "Sprites/UI/IconSoundOn");
    ASSERT_TRUE(f.Click("SoundButton"));
    // The stored value is inverted against its name: 1 means sound off and 0 means sound on.
    EXPECT_EQ(f.host.prefs().GetInt("isSounds"), 1);
    EXPECT_EQ(picture->sprite.resource, "Sprites/UI/IconSoundOff");
    f.Wait(0.5);
    EXPECT_EQ(f.Dump()["music"], "") << "music is muted with the effects";
    ASSERT_TRUE(f.Click("SoundButton"));
    EXPECT_EQ(f.host.prefs().GetInt("isSounds"), 0);
    EXPECT_EQ(picture->sprite.resource, "Sprites/UI/IconSoundOn");
}

TEST(GameScreen, ALevelWithoutAModelShowsAMessageAndGoesBackToTheMapSavingNothing) {
    BoardFixture f;
    Script s;
    // This text does not parse as a level, so no model is made. The script gives no preferences
    // either, so a single stored one would show in the checks below.
    s.levels[7] = "{ not a level";
    s.startLevel = 7;
    f.StartScript(s);
    auto d = f.Dump();
    EXPECT_EQ(d["dialogs"], std::vector<std::string>{"LevelMissingMessage"});
    EXPECT_EQ(Engine::CurrentWorld().FindObject("LevelMissingText")->GetComponent<Engine::Text>()->text,
              "This level could not be loaded.");
    bool reported = false;
    for (const auto& line : d["log"])
        reported = reported || line.get<std::string>().starts_with("error: GameScreen: level 7 could not be loaded");
    EXPECT_TRUE(reported) << d["log"].dump();
    EXPECT_TRUE(d["prefs"].empty()) << d["prefs"].dump();
    f.Back();  // no pause dialog over the message
    EXPECT_TRUE(f.Dump()["dialogs"] == std::vector<std::string>{"LevelMissingMessage"});
    // Nothing more is pressed: the message runs out and the map loads by itself. The preferences
    // are read once more after that, because leaving the level could also have written some.
    f.Wait(3);
    d = f.Dump();
    EXPECT_EQ(d["scene"], "Map");
    EXPECT_TRUE(d["prefs"].empty()) << d["prefs"].dump();
}
