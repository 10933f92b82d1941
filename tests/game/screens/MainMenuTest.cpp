// The title screen: display settings, the services start, the uncovering after the splash and
// after the map, the sound switch, the settings dialog's pop-up and quitting on the back key.
#include "game/audio/SoundsController.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::Game;

namespace {

TEST(MainMenu, SetsTheDisplayAndStartsTheServicesEachTimeItIsBuilt) {
    Game game;
    game.Run(R"({"start": {"scene": "Splash"}, "steps": [{"wait": 3}]})");
    ASSERT_EQ(game.Scene(), "Main");
    EXPECT_EQ(game.host.app().targetFrameRate, 40);
    EXPECT_TRUE(game.host.app().neverSleep);
    EXPECT_FALSE(game.host.app().multiTouchEnabled);
    EXPECT_FALSE(MainController::isFirstStart);
    // The settings button is shown: it opens the player's settings.
    EXPECT_NE(GameObject::Find("SettingsButton"), nullptr);
    game.Run(R"({"steps": [{"click": "PlayButton"}, {"wait": 1.5}, {"back": true}, {"wait": 1}]})");
    ASSERT_EQ(game.Scene(), "Main");
    int starts = 0;
    for (const auto& line : game.host.log().Captured())
        if (line.text.rfind("ServicesInitializer: online services started", 0) == 0) ++starts;
    EXPECT_EQ(starts, 2);
}

// After the splash the overlay is gone at once; back from the map it lifts through the fade.
TEST(MainMenu, UncoversAtOnceAfterTheSplashAndWithTheFadeAfterTheMap) {
    Game game;
    game.Run(R"({"start": {"scene": "Splash"}, "steps": [{"wait": 3}]})");
    MainController* title = MainController::controller.Get();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->loadingController->IsLoadingPanelShown());
    game.Run(R"({"steps": [{"click": "PlayButton"}, {"wait": 1.5}, {"back": true}, {"wait": 0.3}]})");
    ASSERT_EQ(game.Scene(), "Main");
    title = MainController::controller.Get();
    ASSERT_NE(title, nullptr);
    // The fade out of the panel is under way: still shown before its opaque point.
    game.host.StepFrames(1);
    const bool shownEarly = title->loadingController->IsLoadingPanelShown();
    game.host.StepSeconds(0.4);
    EXPECT_TRUE(shownEarly);
    EXPECT_FALSE(title->loadingController->IsLoadingPanelShown());
}

TEST(MainMenu, TheSoundSwitchTogglesTheStoreTheMixAndTheIcon) {
    Game game;
    game.Run(R"({"start": {"scene": "Main"}, "steps": [{"wait": 1}]})");
    MainController* title = MainController::controller.Get();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->soundImage->sprite.resource, "Sprites/UI/IconSoundOn");
    game.Run(R"({"steps": [{"click": "SoundButton"}, {"wait": 0.2}, {"dump": "off"}]})");
    EXPECT_EQ(game.host.prefs().GetInt("isSounds"), 1);
    EXPECT_EQ(title->soundImage->sprite.resource, "Sprites/UI/IconSoundOff");
    EXPECT_FALSE(SoundsController::controller->isSounds);
    EXPECT_FALSE(SoundsController::controller->isMusic);
    game.Run(R"({"steps": [{"click": "SoundButton"}, {"wait": 0.2}]})");
    EXPECT_EQ(game.host.prefs().GetInt("isSounds"), 0);
    EXPECT_EQ(title->soundImage->sprite.resource, "Sprites/UI/IconSoundOn");
    EXPECT_TRUE(SoundsController::controller->isSounds);
    EXPECT_TRUE(SoundsController::controller->isMusic);
}

TEST(MainMenu, TheSettingsDialogPopsUpAndShrinksAway) {
    Game game;
    game.Run(R"({"start": {"scene": "Main"}, "steps": [{"wait": 1}]})");
    MainController* title = MainController::controller.Get();
    ASSERT_NE(title, nullptr);
    title->OnSettingsClick();
    GameObject* dialog = title->uiSettings.Get();
    Transform& panel = title->uiSettingsPanel->transform();
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(panel.localScale.x, 0);
    game.host.StepSeconds(0.2);
    EXPECT_NEAR(panel.localScale.x, 1.1f, 0.03f);
    game.host.StepSeconds(0.15);
    EXPECT_FLOAT_EQ(panel.localScale.x, 1);
    game.Run(R"({"steps": [{"click": "SettingsCloseButton"}]})");
    EXPECT_TRUE(dialog->activeSelf());
    game.host.StepSeconds(0.35);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(panel.localScale.x, 0);
}

TEST(MainMenu, TheBackKeyQuits) {
    Game game;
    game.Run(R"({"start": {"scene": "Main"}, "steps": [{"wait": 1}, {"back": true}]})");
    EXPECT_TRUE(game.host.app().quitRequested);
}

}  // namespace
