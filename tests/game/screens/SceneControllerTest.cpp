// The scene flow: the splash screen's background load of "Main" and its progress text, and the
// music each scene change asks for.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"
#include "game/screens/GameScene.h"
#include "game/screens/SceneController.h"
#include "game/screens/ScreenScenes.h"
#include "game/screens/SplashScreenController.h"

// Checks the splash bar's arithmetic on a hand-built object, then lets the real scenes run in
// stepped time and asks the sound controller which track is audible. For the scene tests the mixer
// goes into the runtime and the game content is registered before any scene is loaded. The level
// number, input flag and controllers are static, so the last test puts back what it changed.
TEST(Splash, ProgressTextIsTheClampedBarInWholePercent) {
    Engine::HeadlessHost host;
    auto& go = Engine::GameObject::CreateUI("Splash");
    auto& slider = go.AddComponent<Engine::Slider>();
    auto& text = Engine::GameObject::CreateUI("Value", &go.transform()).AddComponent<Engine::Text>();
    go.SetActive(false);  // no load of its own
    auto& splash = go.AddComponent<SplashScreenController>();
    splash.loadingProgress = Engine::Ref<Engine::Slider>(&slider);
    splash.loadingValueText = Engine::Ref<Engine::Text>(&text);
    // The bar is full at a progress of 0.9, and the percentage is cut, not rounded: 0.5 / 0.9 =
    // 0.555 shows 55%, and 1 / 0.9 = 1.11 is clamped to 100%.
    const std::pair<float, const char*> cases[] = {
        {0, "0%"}, {0.45f, "50%"}, {0.5f, "55%"}, {0.9f, "100%"}, {1, "100%"}};
    for (auto [progress, shown] : cases) {
        splash.ShowProgress(progress);
        EXPECT_EQ(text.text, shown) << progress;
    }
}

TEST(Splash, LoadsTheTitleScreenBehindItsBarAndTheTitleTrackPlays) {
    Engine::HeadlessHost host;
    Engine::HeadlessMixer mixer(host.world(), host.resources());
    host.runtime().mixer = &mixer;
    RegisterGameContent(host.world());
    host.world().LoadScene(kFirstSceneName);
    host.StepFrame();
    EXPECT_EQ(host.world().activeScene().name(), "Splash");
    const Engine::GameObject* label = host.world().FindObject("LoadingValue");
    ASSERT_NE(label, nullptr);
    const auto* value = label->GetComponent<Engine::Text>();
    std::vector<std::string> seen;
    ASSERT_TRUE(host.StepUntil(
        [&] {
            // The scene is checked before the label is read, because the label belongs to Splash
            // and the pointer must not be used once Main has replaced it.
            if (host.world().activeScene().name() != "Splash") return true;
            // Keeps a text only when it differs from the last one, so the list holds the changes
            // and not one entry a frame.
            if (seen.empty() || seen.back() != value->text) seen.push_back(value->text);
            return false;
        },
        5));
    EXPECT_EQ(host.world().activeScene().name(), "Main");
    EXPECT_FALSE(seen.empty()) << "the bar showed before the title came";
    host.StepSeconds(1);
    EXPECT_EQ(SoundsController::controller->AudibleTrack(), "Sounds/Main");
}

TEST(SceneController, TheGameSceneLoadsItsLevelAndThePacksTrack) {
    Engine::HeadlessHost host;
    Engine::HeadlessMixer mixer(host.world(), host.resources());
    host.runtime().mixer = &mixer;
    RegisterGameContent(host.world());
    EnsureProcessObjects(host.world());
    host.StepFrame();
    // Has to be set before LoadGameScene, which loads the model for this number. The model is
    // ready when the call returns, while the scene and its music are checked only after four more
    // seconds.
    GameController::numberLevel = 145;
    SceneController::Instance().LoadGameScene();
    ASSERT_TRUE(Parcer::Instance().modelJson());
    EXPECT_EQ(Parcer::Instance().modelJson()->levelInfo.pack_id, 5);
    host.StepSeconds(4);
    EXPECT_EQ(host.world().activeScene().name(), "Game");
    EXPECT_EQ(SoundsController::controller->AudibleTrack(), "Sounds/Pack5");
    SceneController::Instance().LoadMapScene();
    host.StepSeconds(4);
    EXPECT_EQ(host.world().activeScene().name(), "Map");
    EXPECT_EQ(SoundsController::controller->AudibleTrack(), "Sounds/Main");
    // Static state would carry level 145 and this run's controller into the next test in the
    // process.
    GameController::numberLevel = 1;
    GameController::instance.Reset();
    GameController::isInputAll = true;
}
