// Endless mode: opened by the last level, runs of five levels of one pack drawn from the map,
// the endless numbers from 241 on, the end of a run, and a run kept across a restart.
#include <algorithm>
#include <set>

#include "engine/platform/MemoryPreferenceStore.h"
#include "game/play/AnimationHeart.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/EndlessMode.h"
#include "game/screens/FinishEndlessMode.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::Game;
using ScreensTest::SolutionSteps;

namespace {

// Level 240 won with one star: the map opens at the endless panel.
const std::string kOpen = "\"maxOpenLevel\": 241, \"lastOpenLevel\": 241, \"starsLevel_240\": 1, \"isRateUs\": 1";

// Drives the map and the game screen with short JSON scripts and follows an endless run through
// the panel's buttons, the controllers and the stored keys. MapWith opens the map with given
// preferences and a seed that fixes the draw, RunLevels reads the drawn levels off the panel, and
// WinAndNext plays one and presses on. The key startLevelEndlessMode ties these together: the
// run's highest level is 240 minus it, so a run can be rebuilt from that number alone. Each Game
// stands for one run of the program.
std::string MapWith(const std::string& prefs, int seed = 1) {
    return "{\"seed\": " + std::to_string(seed) + ", \"prefs\": {" + prefs +
           "}, \"start\": {\"scene\": \"Map\"}, \"steps\": [{\"wait\": 1}]}";
}

// Gives an empty list when there is no panel or it has drawn nothing, and -1 in the place of a
// missing button, so a gap shows up in the comparison.
std::vector<int> RunLevels() {
    std::vector<int> levels;
    if (EndlessMode* e = EndlessMode::controller.Get())
        for (auto& b : e->massButtons) levels.push_back(b ? b->numberLevel : -1);
    return levels;
}

// Packs hold 30 levels and count from 0. Taking 1 off first keeps a pack's last level inside it:
// 30 gives 0, 31 gives 1 and 240 gives 7.
int Pack(int level) { return (level - 1) / 30; }

std::string HudLevel() {
    const GameObject* t = GameObject::Find("LevelText");
    return t != nullptr ? t->GetComponent<Text>()->text : "";
}

TEST(Endless, StaysLockedUntilTheLastLevelHasAStar) {
    Game game;
    // Level 241 is open but starsLevel_240 is missing, and the star is what arms the panel.
    game.Run(MapWith("\"maxOpenLevel\": 241"));
    EndlessMode* e = EndlessMode::controller.Get();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->butStart->interactable);
    EXPECT_FALSE(e->lamp1->gameObject().activeSelf());
    EXPECT_TRUE(e->massButtons.empty());
    EXPECT_EQ(e->numberLevelsText->text, "241");
    // The start button does nothing before the panel is armed.
    e->Click();
    game.host.StepSeconds(0.5);
    EXPECT_EQ(game.Scene(), "Map");
}

// Every draw, whatever the seed: five consecutive levels of one pack, lowest first, never a
// pack's last level, the first window position outside the stored map section.
TEST(Endless, DrawsARunOfFiveInsideOnePack) {
    std::set<int> packs;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Game game;
        game.Run(MapWith(kOpen, seed));
        const std::vector<int> run = RunLevels();
        ASSERT_EQ(run.size(), 5u);
        for (std::size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i], run[i - 1] + 1);
        EXPECT_EQ(Pack(run.front()), Pack(run.back()));
        // Last levels are multiples of 30, and the run's highest level is the only one that could
        // be such a multiple inside a single pack.
        EXPECT_NE(run.back() % 30, 0) << "a pack's last level is never in a run";
        const int start = game.host.prefs().GetInt("startLevelEndlessMode");
        EXPECT_EQ(run.back(), 240 - start);
        // The map id follows from the run's highest level, and it has to be stored together with
        // the start.
        EXPECT_EQ(game.host.prefs().GetInt("idMapEndlessMode"), EndlessMode::MapId(240 - start));
        EndlessMode* e = EndlessMode::controller.Get();
        EXPECT_TRUE(e->butStart->interactable);
        EXPECT_TRUE(e->lamp1->gameObject().activeSelf() && e->lamp2->gameObject().activeSelf());
        EXPECT_EQ(e->numberLevelsText->text, "241");
        // The pictures count from 1 and packs from 0, so a run in pack 7 shows Piece8.
        EXPECT_EQ(e->shortMap->sprite.resource, "Sprites/Map/Piece" + std::to_string(Pack(run.front()) + 1));
        packs.insert(Pack(run.front()));
    }
    // There are eight packs; 40 seeds have to reach at least four of them.
    EXPECT_GT(packs.size(), 3u) << "runs come from all over the map";
}

TEST(Endless, TheLabelShowsTheStoredNumberUpToItsCap) {
    const std::pair<int, const char*> cases[] = {{0, "241"},     {-5, "241"},     {500, "500"},
                                                 {9998, "9998"}, {9999, "9999+"}, {20000, "9999+"}};
    for (const auto& [stored, shown] : cases) {
        Game game;
        // A 0 leaves the key out altogether, so the first case is a store in which no number was
        // ever saved.
        game.Run(
            MapWith(kOpen + (stored != 0 ? ", \"numberEndlessLevel\": " + std::to_string(stored) : std::string())));
        EXPECT_EQ(EndlessMode::controller->numberLevelsText->text, shown) << "stored " << stored;
    }
}

TEST(Endless, AStoredRunIsKeptAndADamagedOneDrawnAgain) {
    {
        // The inner scope ends this game before the next one is built, because the controllers are
        // reached through static pointers.
        Game kept;
        kept.Run(MapWith(kOpen + ", \"startLevelEndlessMode\": 14"));
        // A start of 14 puts the highest level at 240 - 14 = 226, and the four before it complete
        // the run.
        EXPECT_EQ(RunLevels(), (std::vector<int>{222, 223, 224, 225, 226}));
    }

    // Each start misses the map in its own way: -3 would end the run at 243, above the last level;
    // 236 would end it at 4, too low for five levels; 100000 lands far below 1.
    for (int stored : {-3, 236, 100000}) {
        Game damaged;
        damaged.Run(MapWith(kOpen + ", \"startLevelEndlessMode\": " + std::to_string(stored)));
        EXPECT_EQ(RunLevels().size(), 5u) << stored;
        EXPECT_NE(damaged.host.prefs().GetInt("startLevelEndlessMode"), stored);
        bool warned = false;
        for (const auto& line : damaged.host.log().Captured())
            warned |= line.text.find("lies outside the map") != std::string::npos;
        EXPECT_TRUE(warned) << stored;
    }
}

// A run has five levels, so nine completed ones cannot belong to it. The stored run is dropped
// even though its start of 14 would be fine by itself, and play begins at the first level of the
// new one.
TEST(Endless, AStoredCountBeyondTheRunStartsANewRun) {
    Game game;
    game.Run(MapWith(kOpen + ", \"startLevelEndlessMode\": 14, \"completedLevelsEndlessMode\": 9"));
    EXPECT_EQ(FinishEndlessMode::controller->completedLevels, 0);
    EXPECT_NE(game.host.prefs().GetInt("startLevelEndlessMode"), 14);
    const std::vector<int> run = RunLevels();
    ASSERT_EQ(run.size(), 5u);
    game.Run(R"({"steps": [{"click": "EndlessStartButton"}, {"wait": 1}]})");
    EXPECT_EQ(game.Scene(), "Game");
    EXPECT_EQ(GameController::numberLevel, run[0]);
}

// Plays the next level of the run from the game screen's win dialog.
std::vector<nlohmann::json> WinAndNext(Game& game, int level) {
    // Returns two dumps in a fixed order: the first with the win dialog open, the second after its
    // next button has taken effect. The caller must pass the level now on screen, as its solution
    // is what gets played.
    return game.Run("{\"steps\": [" + SolutionSteps(level) +
                    ", {\"wait\": 1}, {\"dump\": \"won\"}, {\"click\": \"WinNextButton\"}, {\"wait\": 1.5}, {\"dump\": "
                    "\"next\"}]}");
}

TEST(Endless, ARunOfFiveCountsUpFrom241AndEndsOnTheMapWithANewRun) {
    Game game;
    game.Run(MapWith(kOpen, 7));
    const std::vector<int> run = RunLevels();
    ASSERT_EQ(run.size(), 5u);
    // Kept because the stored start is replaced at the end of the run, while the log check below
    // still needs the old one.
    const int firstStart = game.host.prefs().GetInt("startLevelEndlessMode");
    const int firstMap = game.host.prefs().GetInt("idMapEndlessMode");
    game.Run(R"({"steps": [{"click": "EndlessStartButton"}, {"wait": 1}]})");
    ASSERT_EQ(game.Scene(), "Game");
    std::vector<std::string> lastLog;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("run level " + std::to_string(i));
        EXPECT_EQ(GameController::numberLevel, run[static_cast<std::size_t>(i)]);
        // The player sees the running endless number, while numberLevel holds the real level being
        // played.
        EXPECT_EQ(HudLevel(), std::to_string(241 + i));
        auto d = WinAndNext(game, run[static_cast<std::size_t>(i)]);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0]["dialogs"], nlohmann::json::array({"WinDialog"}));
        // Raised by each win: 242 after the first, 246 after the fifth.
        EXPECT_EQ(d[1]["prefs"]["numberEndlessLevel"], 242 + i);
        EXPECT_FALSE(d[1]["prefs"].contains("starsLevel_" + std::to_string(run[static_cast<std::size_t>(i)])))
            << "an endless win stores no stars";
        EXPECT_EQ(d[1]["prefs"]["maxOpenLevel"], 241);
        // Only the last win leads back to the map, so only its dump holds the lines about the old
        // and the new run.
        if (i == 4)
            for (const auto& line : d[1]["log"]) lastLog.push_back(line.get<std::string>());
        if (i < 4) {
            EXPECT_EQ(d[1]["scene"], "Game");
            EXPECT_EQ(d[1]["prefs"]["completedLevelsEndlessMode"], i + 1);
        } else {
            EXPECT_EQ(d[1]["scene"], "Map");
            // The fifth win ends the run, so the count goes back to 0 and never shows 5 here.
            EXPECT_EQ(d[1]["prefs"]["completedLevelsEndlessMode"], 0);
        }
    }
    // Back on the map: the endless button is centred, the finished run replaced by a new one.
    EXPECT_EQ(FinishEndlessMode::controller->completedLevels, 0);
    EXPECT_FALSE(FinishEndlessMode::controller->isEndless);
    // The endless number goes on from run to run: five wins take 241 to 246, and the new run does
    // not reset it.
    EXPECT_EQ(EndlessMode::controller->numberLevelsText->text, "246");
    // The map's build still logs the finished run's start, then the panel draws anew.
    EXPECT_NE(std::find(lastLog.begin(), lastLog.end(), "info: StartLevel = " + std::to_string(firstStart)),
              lastLog.end());
    EXPECT_NE(std::find(lastLog.begin(), lastLog.end(), "info: StartLevel = 0"), lastLog.end());
    EXPECT_EQ(RunLevels().size(), 5u);
    const int newStart = game.host.prefs().GetInt("startLevelEndlessMode");
    EXPECT_EQ(game.host.prefs().GetInt("idMapEndlessMode"), EndlessMode::MapId(240 - newStart));
    (void)firstMap;
    EXPECT_NE(game.Map()->buttonPlayEndlessMode->GetComponent<AnimationHeart>(), nullptr);
}

// The first game wins two of five levels, its preferences are copied out, and a second game starts
// from them as a restarted program would.
TEST(Endless, ARunLeftHalfwayResumesAfterARestartOfTheProgram) {
    std::vector<std::pair<std::string, PreferenceValue>> saved;
    std::vector<int> run;
    {
        Game game;
        game.Run(MapWith(kOpen, 3));
        run = RunLevels();
        ASSERT_EQ(run.size(), 5u);
        game.Run(R"({"steps": [{"click": "EndlessStartButton"}, {"wait": 1}]})");
        WinAndNext(game, run[0]);
        WinAndNext(game, run[1]);
        EXPECT_EQ(HudLevel(), "243");
        // Copied while the first game still exists, since its store goes away with it.
        for (const auto& kv : game.host.prefs().All()) saved.emplace_back(kv.first, kv.second);
    }
    auto store = std::make_unique<MemoryPreferenceStore>();
    for (const auto& [key, value] : saved) {
        // Each value is written back with its own type, because a getter of the other type would
        // treat the key as never written.
        if (std::holds_alternative<int>(value))
            store->SetInt(key, std::get<int>(value));
        else
            store->SetString(key, std::get<std::string>(value));
    }
    Game again(std::move(store));
    // A seed other than the first game's 3, so the same levels can only come from the stored start
    // and not from a repeated draw. The start goes through the splash screen and the play button,
    // not directly to the map.
    again.Run(
        R"({"seed": 99, "start": {"scene": "Splash"}, "steps": [{"wait": 3}, {"click": "PlayButton"}, {"wait": 1.5}]})");
    ASSERT_EQ(again.Scene(), "Map");
    EXPECT_EQ(RunLevels(), run) << "the same levels under the stored start";
    EXPECT_EQ(FinishEndlessMode::controller->completedLevels, 2);
    again.Run(R"({"steps": [{"click": "EndlessStartButton"}, {"wait": 1}]})");
    // Two levels are done, so play goes on with the third, at index 2, and with the number 243
    // reached before.
    EXPECT_EQ(GameController::numberLevel, run[2]);
    EXPECT_EQ(HudLevel(), "243");
}

}  // namespace
