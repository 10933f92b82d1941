// Level end on the game screen, played through the real pointer and button paths: stars for
// the moves made, grow-only saving, loss, next level or map, and interstitial pacing.
#include <gtest/gtest.h>

#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/play/UIGameView.h"
#include "game/progress/LoadSaveManager.h"
#include "game/services/AdsSDK.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;

using Quillmoor::Scenario::Script;

namespace {

// Cleared in one move: (0, 2) right makes a column of three 1s and one of three 0s. A swap of the
// two equal blocks at the bottom of column 0 counts as a move and changes nothing.
const std::vector<std::string> kOneMoveRows = {"01", "10", "10"};

// Plays a level that one swipe solves, spends no-op moves first to reach a chosen result, and
// compares the dialogs on screen with the stored preferences. Stars and Pacing are tables whose
// rows seed preferences before the start, so earlier progress or counters are in place when the
// level ends. The LevelEnd tests go on through the dialog's buttons to a restart, the next level
// or the map. Each test waits for the board to be still between inputs, and builds its own
// BoardFixture so that nothing stored by one reaches the next.
Script LevelScript(int number, std::vector<std::pair<std::string, Engine::PreferenceValue>> prefs = {}) {
    Script s;
    s.levels[number] = LevelFromRows(kOneMoveRows, {{0, 2, QmTest::D::Right}});
    s.startLevel = number;
    s.prefs = std::move(prefs);
    return s;
}

bool Shown(const char* name) { return Engine::CurrentWorld().FindObject(name) != nullptr; }

// Swipes the bottom block of column 0 up, which exchanges two 1s, so the move count rises and the
// one-move solution still works afterwards. A failed ASSERT in here returns from this helper only;
// the calling test carries on with fewer moves wasted.
void Waste(BoardFixture& f, int moves) {
    for (int i = 0; i < moves; ++i) {
        ASSERT_TRUE(f.Swipe(0, 0, "up"));
        ASSERT_TRUE(f.Still());
    }
}

}  // namespace

// One play-through: wasted moves, then the winning swipe. The reference is one move, so a win on
// move 1 gives three stars, on move 2 two and on move 3 one.
struct StarsCase {
    const char* name;
    int wasted;
    std::vector<std::pair<std::string, Engine::PreferenceValue>> prefs;
    // The display shows what the next move would earn, so it already equals the stars of the win
    // that follows: after one wasted move it shows 2, and the win on move 2 gives 2.
    int hudStarsBeforeWin;
    int winStars;  // stars the win dialog lights
    // Differs from winStars when more was saved before: a two-star win over a saved 3 leaves 3.
    int storedStars;  // after the win
    // The higher of 8, which winning level 7 opens, and the value saved before.
    int maxOpenLevel;
};

class Stars : public testing::TestWithParam<StarsCase> {};

TEST_P(Stars, WonInMovesGivesStarsAndSavesThemGrowOnly) {
    const StarsCase& c = GetParam();
    BoardFixture f;
    f.StartScript(LevelScript(7, c.prefs));
    Waste(f, c.wasted);
    EXPECT_EQ(f.controller().currentMove, c.wasted);
    EXPECT_EQ(f.controller().gameView->StarsShown(), c.hudStarsBeforeWin);
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    auto d = f.Dump();
    EXPECT_EQ(d["board"], (std::vector<std::string>{"....", "....", "...."}));
    EXPECT_EQ(d["dialogs"], std::vector<std::string>{"WinDialog"});
    EXPECT_FALSE(d["input"].get<bool>());
    int lit = 0;
    for (const char* star : {"WinStar1", "WinStar2", "WinStar3"}) lit += Shown(star) ? 1 : 0;
    EXPECT_EQ(lit, c.winStars);
    EXPECT_EQ(Shown("WinRestartButton"), c.winStars < 3) << "a restart is offered only below three stars";
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    EXPECT_EQ(store.GetStarsLevel(7), c.storedStars);
    EXPECT_EQ(store.maxOpenLevel(), c.maxOpenLevel);
    // Read by its key because LoadSaveManager::lastOpenLevel() hands back one less than what is
    // stored, here 7.
    EXPECT_EQ(f.host.prefs().GetInt("lastOpenLevel"), 8) << "the next level is the one to open";
    EXPECT_EQ(f.host.prefs().GetInt("endlessLevel"), -1);
}

// The last two rows pin the grow-only rule from both sides. With 3 stars and level 20 saved, a
// two-star win lights two stars but changes neither value; with 1 star saved, a three-star win
// raises it to 3.
INSTANTIATE_TEST_SUITE_P(
    GameScreen, Stars,
    testing::Values(
        StarsCase{"InTheReferenceMoves", 0, {}, 3, 3, 3, 8}, StarsCase{"OneMoveMore", 1, {}, 2, 2, 2, 8},
        StarsCase{"TwoMovesMore", 2, {}, 1, 1, 1, 8},
        StarsCase{"FewerStarsThanSavedKeepTheSaved", 1, {{"starsLevel_7", 3}, {"maxOpenLevel", 20}}, 2, 2, 3, 20},
        StarsCase{"MoreStarsThanSavedReplaceThem", 0, {{"starsLevel_7", 1}, {"maxOpenLevel", 8}}, 3, 3, 3, 8}),
    CaseName());

TEST(LevelEnd, ABoardNotClearAfterTwoMovesOverTheReferenceLoses) {
    BoardFixture f;
    f.StartScript(LevelScript(7));
    Waste(f, 2);
    EXPECT_TRUE(f.Dump()["dialogs"].empty()) << "m + 1 moves: still playing";
    // Move 3 is two over the reference of 1, the first count at which no star is left and the
    // level is lost.
    Waste(f, 1);
    auto d = f.Dump();
    EXPECT_EQ(d["dialogs"], std::vector<std::string>{"LoseDialog"});
    EXPECT_EQ(d["stars"], 0);
    EXPECT_FALSE(d["input"].get<bool>());
    EXPECT_EQ(LoadSaveManager::GetInstance().GetStarsLevel(7), 0);
    EXPECT_EQ(LoadSaveManager::GetInstance().maxOpenLevel(), 1) << "a loss unlocks nothing";
    // Three moves and a single loss give 4, so this key is no count of lost levels.
    EXPECT_EQ(f.host.prefs().GetInt("countLose"), 4) << "raised after every settle that is not a win";

    ASSERT_TRUE(f.Click("LoseRestartButton"));
    ASSERT_TRUE(f.Still());
    d = f.Dump();
    EXPECT_TRUE(d["dialogs"].empty());
    EXPECT_EQ(d["currentMove"], 0);
    EXPECT_EQ(d["stars"], 3);
    EXPECT_EQ(f.host.prefs().GetInt("countRestart"), 1);
}

TEST(LevelEnd, NextLevelStaysOnTheScreenInsideAPackAndGoesToTheMapAtItsEnd) {
    BoardFixture f;
    Script s = LevelScript(7);
    // The last argument sets the pack: 8 gets 1 and 9 gets 2, which puts the pack's end between
    // them.
    s.levels[8] = LevelFromRows(kOneMoveRows, {{0, 2, QmTest::D::Right}}, false, 1);
    s.levels[9] = LevelFromRows(kOneMoveRows, {{0, 2, QmTest::D::Right}}, false, 2);
    f.StartScript(s);
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    ASSERT_TRUE(f.Click("WinNextButton"));
    // Both presses must be accepted as clicks, yet only the first may advance: a second advance
    // would run past level 8 into the next pack.
    ASSERT_TRUE(f.Click("WinNextButton")) << "a second press during the dip";
    ASSERT_TRUE(f.Still());
    auto d = f.Dump();
    EXPECT_EQ(d["scene"], "Game");
    EXPECT_EQ(d["level"], 8) << "one press, one level";
    EXPECT_EQ(d["currentMove"], 0);
    EXPECT_TRUE(d["dialogs"].empty());
    EXPECT_TRUE(d["input"].get<bool>());
    EXPECT_EQ(f.controller().gameView->levelText->text, "8");

    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    ASSERT_TRUE(f.Click("WinNextButton"));
    f.Wait(1);
    d = f.Dump();
    EXPECT_EQ(d["scene"], "Map") << "level 9 is in the next pack";
    // Leaving for the map does not advance the level number; it stays at the level just won.
    EXPECT_EQ(d["level"], 8);
    EXPECT_FALSE(GameController::instance);
}

TEST(LevelEnd, TheLastLevelGoesBackToTheMap) {
    BoardFixture f;
    Script s = LevelScript(240, {{"isRateUs", 1}});
    f.StartScript(s);
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    // 241 is one past the last level. It is stored all the same, and the endless tests start from
    // this very state.
    EXPECT_EQ(LoadSaveManager::GetInstance().maxOpenLevel(), 241);
    EXPECT_EQ(f.host.prefs().GetInt("lastOpenLevel"), 241);
    ASSERT_TRUE(f.Click("WinNextButton"));
    f.Wait(1);
    EXPECT_EQ(f.Dump()["scene"], "Map");
}

struct PacingCase {
    const char* name;
    // Minimum and maximum are equal in each row, so the threshold between them is one fixed number
    // and the outcome does not depend on chance.
    int minWinLose, maxWinLose, minRestart, maxRestart;
    // Seeds the two counters as earlier level ends and restarts would have left them.
    std::vector<std::pair<std::string, Engine::PreferenceValue>> prefs;
    bool restartFirst;  // a player restart before the level end
    int requests;  // "Show Interstitial" lines
    int winLoseAfter, restartAfter;
};

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, LevelEndsAndRestartsAdvanceTheCountersOrRequestAnInterstitial) {
    const PacingCase& c = GetParam();
    BoardFixture f;
    f.StartScript(LevelScript(7, c.prefs));
    // Fetched after the script has started, and the bounds are set before the first input, so the
    // restart and the win both use the row's numbers.
    AdsSDK* ads = AdsSDK::ads.Get();
    ASSERT_NE(ads, nullptr);
    ads->minWinLoseInterstitial = c.minWinLose;
    ads->maxWinLoseInterstitial = c.maxWinLose;
    ads->minRestartInterstitial = c.minRestart;
    ads->maxRestartInterstitial = c.maxRestart;
    // Drops the lines logged during the start, so that only requests caused by the inputs below
    // are counted.
    f.host.log().TakeCaptured();
    if (c.restartFirst) {
        ASSERT_TRUE(f.Click("RestartButton"));
        ASSERT_TRUE(f.Still());
    }
    ASSERT_TRUE(f.Swipe(0, 2, "right"));
    ASSERT_TRUE(f.Still());
    f.Wait(1);  // longer than any delay of a request
    int requests = 0;
    for (const auto& line : f.host.log().TakeCaptured()) requests += line.text == "Show Interstitial" ? 1 : 0;
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(f.host.prefs().GetInt("winloseInterstitial"), c.winLoseAfter);
    EXPECT_EQ(f.host.prefs().GetInt("restartInterstitial"), c.restartAfter);
}

// A counter below its bound goes up by one; one that has reached it causes a request and clears
// both counters. With bound 2, stored 0 and 1 become 1 and 2, and stored 2 requests and goes to 0,
// taking a restart count of 4 with it. In the row where a restart requests, bound 0 fires at once
// and clears the stored 3, then the win counts from 0 to 1 under its bound of 5.
INSTANTIATE_TEST_SUITE_P(
    GameScreen, Pacing,
    testing::Values(
        PacingCase{"FirstLevelEndCounts", 2, 2, 9, 9, {}, false, 0, 1, 0},
        PacingCase{"SecondLevelEndCounts", 2, 2, 9, 9, {{"winloseInterstitial", 1}}, false, 0, 2, 0},
        PacingCase{"ThirdLevelEndRequestsAndClearsBoth",
                   2,
                   2,
                   9,
                   9,
                   {{"winloseInterstitial", 2}, {"restartInterstitial", 4}},
                   false,
                   1,
                   0,
                   0},
        PacingCase{"ZeroBoundsRequestEveryTime", 0, 0, 0, 0, {}, false, 1, 0, 0},
        PacingCase{"ARestartRequestClearsTheLevelEndCounter", 5, 5, 0, 0, {{"winloseInterstitial", 3}}, true, 1, 1, 0},
        PacingCase{"ARestartCounts", 5, 5, 3, 3, {}, true, 0, 1, 1}),
    CaseName());
