// The scene singleton base through its one user, the background holder, and the background of a
// level number.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/PreloadResourcesManager.h"

namespace {

// Follows PreloadResourcesManager::Instance() through its cases (no holder, one, two, and after
// quitting), then checks which background a level gets and how the effects controller swaps
// effects. Each test builds its own HeadlessHost, so it starts with an empty world, log and
// preferences. Logged matches level and full text exactly, because the log line is the visible
// sign of which branch Instance() took. What the quit leaves behind is not tied to a host and has
// to be reset by hand.
bool Logged(Engine::HeadlessHost& host, Engine::LogLevel level, const std::string& text) {
    for (const auto& l : host.log().Captured())
        if (l.level == level && l.text == text) return true;
    return false;
}

}  // namespace

TEST(Singleton, WithNoneItMakesAHolderThatSurvivesSceneLoads) {
    Engine::HeadlessHost host;
    PreloadResourcesManager* p = PreloadResourcesManager::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().name(), "(singleton) PreloadResourcesManager");
    // A holder made on demand carries no sprites; they are there only when someone assigns them,
    // as the level test below does.
    EXPECT_TRUE(p->backgroundSprites.empty());
    EXPECT_TRUE(p->gameObject().survivesSceneLoad());
    EXPECT_TRUE(Logged(host, Engine::LogLevel::Info,
                       "[Singleton] An instance of PreloadResourcesManager is needed in the scene, so '(singleton) "
                       "PreloadResourcesManager "
                       "(GameObject)' was created with DontDestroyOnLoad."));
    EXPECT_EQ(PreloadResourcesManager::Instance(), p) << "kept";
}

TEST(Singleton, WithOneItUsesItAndWithTwoItReportsAndCreatesNothing) {
    {
        // The braces end this host before the next one is made, so its holder cannot be counted as
        // one of the two copies below.
        Engine::HeadlessHost host;
        auto& p = Engine::GameObject::Create("Backgrounds").AddComponent<PreloadResourcesManager>();
        EXPECT_EQ(PreloadResourcesManager::Instance(), &p);
        EXPECT_TRUE(Logged(host, Engine::LogLevel::Info, "[Singleton] Using instance already created: Backgrounds"));
    }
    {
        Engine::HeadlessHost host;
        // Both made in one batch, before either could remove the other.
        host.world().BeginBatch();
        Engine::GameObject::Create("A").AddComponent<PreloadResourcesManager>();
        Engine::GameObject::Create("B").AddComponent<PreloadResourcesManager>();
        // Asked for while the batch is still open, so both copies exist: the call must return one
        // of them and log the error, and must not add a third.
        PreloadResourcesManager* found = PreloadResourcesManager::Instance();
        host.world().EndBatch();
        EXPECT_NE(found, nullptr);
        EXPECT_TRUE(Logged(host, Engine::LogLevel::Error,
                           "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                           "Reopening the scene "
                           "might fix it."));
        EXPECT_EQ(host.world().FindObject("(singleton) PreloadResourcesManager"), nullptr);
        // The extra copy is gone only after the batch has closed and a frame has run, so the count
        // of one is taken after this step.
        host.StepFrame();
        EXPECT_EQ(host.world().FindObjectsOfType<PreloadResourcesManager>().size(), 1u)
            << "the later copy removed itself";
    }
}

TEST(Singleton, AfterQuitItMakesNothing) {
    Engine::HeadlessHost host;
    Engine::GameObject::Create("Backgrounds").AddComponent<PreloadResourcesManager>();
    host.StepFrame();
    host.world().ApplicationQuit();
    EXPECT_EQ(PreloadResourcesManager::Instance(), nullptr);
    EXPECT_TRUE(Logged(
        host, Engine::LogLevel::Warning,
        "[Singleton] Instance 'PreloadResourcesManager' already destroyed on application quit. Won't create again - "
        "returning null."));
    // The quit is remembered statically and outlives this host; without the reset, a later test in
    // the same process would get null from Instance().
    PreloadResourcesManager::ResetForNewRun();
}

TEST(PreloadResourcesManager, TheBackgroundOfALevelIsItsPacksAndTheLastFromLevel240) {
    Engine::HeadlessHost host;
    auto& p = Engine::GameObject::Create("Backgrounds").AddComponent<PreloadResourcesManager>();
    p.backgroundSprites = PreloadResourcesManager::GameBackgroundSprites();
    EXPECT_EQ(p.GetCurrentBackgroundSprite(-1).resource, "Sprites/Backgrounds/Pack1") << "nothing opened yet: level 1";
    EXPECT_EQ(p.GetCurrentBackgroundSprite(239).resource, "Sprites/Backgrounds/Pack8");
    // The expected values fit packs of 30 levels: 145 lies in 121 to 150, the fifth block, and 239
    // in 211 to 240, the eighth.
    EXPECT_EQ(p.GetCurrentBackgroundSprite(145).resource, "Sprites/Backgrounds/Pack5");
    EXPECT_EQ(p.GetCurrentBackgroundSprite(240).resource, "Sprites/Backgrounds/Pack8");
    // An argument of -1 means the stored lastOpenLevel: the same call gave Pack1 above with
    // nothing stored, and gives Pack8 once 240 is stored.
    host.prefs().SetInt("lastOpenLevel", 240);
    EXPECT_EQ(p.GetCurrentBackgroundSprite(-1).resource, "Sprites/Backgrounds/Pack8");
}

TEST(BackgroundEffectsController, KeepsOneLiveEffectAndRefusesAnUnknownOne) {
    Engine::HeadlessHost host;
    BackgroundEffectsController::RegisterTemplates(host.world());
    auto& fx = Engine::GameObject::Create("Effects").AddComponent<BackgroundEffectsController>();
    fx.backgroundsEffects = BackgroundEffectsController::GameEffects();
    fx.SetActiveBackground(0);
    // Replaces the first effect with no frame in between. The index counts from zero, so 3 picks
    // BackgroundEffect_Pack4; the child count is read after a frame, when the replaced effect must
    // be gone.
    fx.SetActiveBackground(3);
    host.StepFrame();
    ASSERT_NE(fx.liveEffect(), nullptr);
    EXPECT_EQ(fx.liveEffect()->name(), "BackgroundEffect_Pack4");
    EXPECT_EQ(fx.liveEffect()->transform().parent(), &fx.transform());
    EXPECT_EQ(fx.transform().childCount(), 1);
    // An index outside the list does not keep the old effect: Pack4 is taken away and nothing
    // replaces it.
    fx.SetActiveBackground(42);
    host.StepFrame();
    EXPECT_EQ(fx.liveEffect(), nullptr);
    EXPECT_EQ(fx.transform().childCount(), 0);
}
