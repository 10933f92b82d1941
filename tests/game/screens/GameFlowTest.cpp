// Whole-game runs: from fresh preferences through the splash, title and map into level 1 and
// back; a whole pack played through the map into the next pack's look and music; the last level.
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundsController.h"
#include "game/play/AnimationHeart.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::ButtonStates;
using ScreensTest::Game;
using ScreensTest::SolutionSteps;

namespace {

// Plays the level whose pin is shown on the map (the current one) and answers the win dialog.
std::string PlayFromMap(int level, const char* winButton) {
    return std::string("{\"steps\": [{\"click\": \"") + MapController::PinName(level) +
           "\"}, {\"wait\": 1}, {\"dump\": \"start\"}, " + SolutionSteps(level) +
           ", {\"wait\": 1}, {\"dump\": \"won\"}, {\"click\": \"" + winButton +
           "\"}, {\"wait\": 1.5}, {\"dump\": \"after\"}]}";
}

TEST(GameFlow, FreshStartThroughTitleAndMapToLevelOneWonAndBack) {
    Game game;
    auto title = game.Run(
        R"({"start": {"scene": "Splash"}, "steps": [{"wait": 3}, {"dump": "title"}, {"click": "PlayButton"}, {"wait": 1.5}, {"dump": "map"}]})");
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0]["scene"], "Main");
    EXPECT_EQ(title[0]["music"], "Sounds/Main");
    EXPECT_EQ(title[1]["scene"], "Map");
    ASSERT_NE(game.Map(), nullptr);
    EXPECT_EQ(ButtonStates(*game.Map()), "0" + std::string(239, '-'));

    auto played = game.Run(PlayFromMap(1, "WinMapButton"));
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0]["scene"], "Game");
    EXPECT_EQ(played[0]["music"], "Sounds/Pack1");
    EXPECT_EQ(played[1]["dialogs"], nlohmann::json::array({"WinDialog"}));
    EXPECT_EQ(played[2]["scene"], "Map");
    EXPECT_EQ(played[2]["prefs"]["starsLevel_1"], 3);
    EXPECT_EQ(played[2]["prefs"]["maxOpenLevel"], 2);
    ASSERT_NE(game.Map(), nullptr);
    EXPECT_EQ(ButtonStates(*game.Map()), "30" + std::string(238, '-'));
    EXPECT_EQ(game.Map()->textCountStars->text, "3/720");
    // Level 2 is now the current level: its pin pulses in the middle.
    EXPECT_NE(GameObject::Find("Level_02")->GetComponent<AnimationHeart>(), nullptr);
}

TEST(GameFlow, APackPlayedThroughLeadsIntoTheNextPacksLookAndMusic) {
    Game game;
    // The rating prompt that opens from level 10 on is answered already.
    game.Run(R"({"prefs": {"isRateUs": 1}, "start": {"scene": "Map"}, "steps": [{"wait": 1}]})");
    // Level 1 from the map, then the next button through to the end of the pack.
    auto first = game.Run(PlayFromMap(1, "WinNextButton"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2]["scene"], "Game");
    for (int level = 2; level <= 30; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto d = game.Run("{\"steps\": [" + SolutionSteps(level) +
                          ", {\"wait\": 1}, {\"dump\": \"won\"}, {\"click\": \"WinNextButton\"}, {\"wait\": 1.5}, "
                          "{\"dump\": \"after\"}]}");
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0]["level"], level);
        EXPECT_EQ(d[0]["dialogs"], nlohmann::json::array({"WinDialog"}));
        EXPECT_EQ(d[1]["scene"], level < 30 ? "Game" : "Map") << "the end of a pack goes back to the map";
    }
    ASSERT_NE(game.Map(), nullptr);
    EXPECT_EQ(ButtonStates(*game.Map()).substr(0, 32), std::string(30, '3') + "0-");
    auto next = game.Run(R"({"steps": [{"click": "Level_31"}, {"wait": 1}, {"dump": "pack 2"}]})");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["scene"], "Game");
    EXPECT_EQ(next[0]["music"], "Sounds/Pack2");
    const GameObject* background = GameObject::Find("Background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetComponent<Image>()->sprite.resource, "Sprites/Backgrounds/Pack2");
}

TEST(GameFlow, TheLastLevelsWinReturnsToTheMapAndOpensEndlessMode) {
    Game game;
    game.Run(
        R"({"prefs": {"maxOpenLevel": 240, "lastOpenLevel": 240, "isRateUs": 1}, "start": {"scene": "Map"}, "steps": [{"wait": 1}]})");
    auto d = game.Run(PlayFromMap(240, "WinNextButton"));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["level"], 240);
    EXPECT_EQ(d[2]["scene"], "Map");
    EXPECT_EQ(d[2]["prefs"]["maxOpenLevel"], 241);
    ASSERT_NE(game.Map(), nullptr);
    EXPECT_TRUE(game.Map()->buttonPlayEndlessMode->GetComponent<Button>()->interactable);
}

}  // namespace
