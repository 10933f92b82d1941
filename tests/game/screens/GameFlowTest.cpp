// Whole-game runs: from fresh preferences through the splash, title and map into level 1 and
// back; a whole pack played through the map into the next pack's look and music; the last level.
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/audio/SoundsController.h"
#include "game/board/Block.h"
#include "game/board/PoolBlocks.h"
#include "game/play/KeyboardCursor.h"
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

// One press of a pad's button, as the host hands it over, and a few frames for it to act.
void Pad(Game& game, PadButton b, int frames = 4) {
    game.host.world().QueuePad({b, true});
    game.host.StepFrame();
    game.host.world().QueuePad({b, false});
    for (int i = 0; i < frames; ++i) game.host.StepFrame();
}

TEST(GameFlow, APadAloneGoesFromTheTitleToAWonLevelOne) {
    Game game;
    game.Run(R"({"start": {"scene": "Splash"}, "steps": [{"wait": 3}]})");
    ASSERT_EQ(game.Scene(), "Main");
    Pad(game, PadButton::Down);  // focus on the first button, the play button
    Pad(game, PadButton::A, 80);
    ASSERT_EQ(game.Scene(), "Map");
    // Down the map's pins to level 1's, at the bottom.
    auto onLevelOne = [&] {
        const Selectable* f = EventSystem::Of(game.host.world()).focused();
        for (const Transform* t = f != nullptr ? &f->transform() : nullptr; t != nullptr; t = t->parent())
            if (t->gameObject().name() == "Level_01") return true;
        return false;
    };
    for (int i = 0; i < 30 && !onLevelOne(); ++i) Pad(game, PadButton::Down);
    ASSERT_TRUE(onLevelOne());
    Pad(game, PadButton::A, 80);
    ASSERT_EQ(game.Scene(), "Game");
    GameController* gc = GameController::instance.Get();
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(GameController::isInputAll);
    const KeyboardCursor* cursor = game.host.world().FindObjectOfType<KeyboardCursor>();
    ASSERT_NE(cursor, nullptr);
    Pad(game, PadButton::Right);  // shows the cursor
    // Level 1: cell (1, 1) down.
    while (cursor->cellX < 1 + gc->countLR) Pad(game, PadButton::Right);
    while (cursor->cellX > 1 + gc->countLR) Pad(game, PadButton::Left);
    while (cursor->cellY > 1) Pad(game, PadButton::Down);
    while (cursor->cellY < 1) Pad(game, PadButton::Up);
    Pad(game, PadButton::A);
    Pad(game, PadButton::Down, 120);
    EXPECT_EQ(gc->currentMove, 1);
    EXPECT_EQ(gc->OpenDialogs(), std::vector<std::string>{"WinDialog"});
}

TEST(GameFlow, APadsStartPausesAndResumesAndItsXAsksForAHint) {
    Game game;
    game.Run(R"({"start": {"level": 7}, "steps": [{"wait": 1}]})");
    GameController* gc = GameController::instance.Get();
    ASSERT_NE(gc, nullptr);
    Pad(game, PadButton::Start, 20);
    EXPECT_EQ(gc->OpenDialogs(), std::vector<std::string>{"PauseDialog"});
    EXPECT_FALSE(GameController::isInputAll);
    Pad(game, PadButton::Start, 20);
    EXPECT_EQ(gc->OpenDialogs(), std::vector<std::string>{});
    EXPECT_TRUE(GameController::isInputAll);
    Pad(game, PadButton::X, 20);
    EXPECT_EQ(gc->OpenDialogs(), std::vector<std::string>{"HintOfferDialog"});
    Pad(game, PadButton::B, 20);  // the back key: the offer is a pause, so it closes
}

// Level 7: two moves, the first of them clears a run and blocks fall; not a tutorial, so the hint
// button is there; level 8 follows in its pack.
constexpr int kShortLevel = 7;
constexpr const char* kOneMoveLevel = R"({"start": {"level": 7}, "steps": [{"wait": 1}]})";

std::size_t PoolTotal() {
    const auto* pool = Quillmoor::Pool::PoolBlocks::Instance.Get();
    return pool != nullptr ? pool->FreeCount() + pool->ActiveCount() : 0;
}

TEST(GameFlow, AStartOnALevelMakesThePoolsBlocksFirst) {
    Game game;
    game.Run(kOneMoveLevel);
    // Made at once, not one by one as a board asks: the largest board fits in them.
    EXPECT_EQ(PoolTotal(), 100u);
}

TEST(GameFlow, TheBackKeyDuringTheNextLevelDipLeavesWithEveryBlockBackInThePool) {
    Game game;
    game.Run(kOneMoveLevel);
    const std::size_t made = PoolTotal();
    auto d = game.Run(
        "{\"steps\": [" + SolutionSteps(kShortLevel) +
        R"(, {"wait": 1}, {"click": "WinNextButton"}, {"wait": 0.05}, {"back": true}, {"wait": 2}, {"dump": "left"}]})");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["scene"], "Map");
    EXPECT_EQ(GameController::instance.Get(), nullptr);
    ASSERT_NE(Quillmoor::Pool::PoolBlocks::Instance.Get(), nullptr);
    EXPECT_EQ(Quillmoor::Pool::PoolBlocks::Instance->ActiveCount(), 0u);
    EXPECT_EQ(PoolTotal(), made) << "no block went with the screen";
    EXPECT_EQ(Quillmoor::Pool::PoolBlocks::Instance->FreeCount(), made);
}

TEST(GameFlow, ADialogOpenedDuringTheWinningSettleIsGoneOnTheNextLevel) {
    Game game;
    game.Run(kOneMoveLevel);
    auto model = Parcer::Instance().LoadModels(kShortLevel);
    ASSERT_TRUE(model);
    // Every move but the last, then the winning one.
    std::string swipe;
    for (const auto& m : model->solutions)
        swipe += std::string(swipe.empty() ? "" : ", {\"still\": true}, ") + "{\"swipe\": [" + std::to_string(m.x) +
                 ", " + std::to_string(m.y) + ", \"" + m.direction + "\"]}";
    // The hint offer opened while the winning move still settles: the win dialog opens above it.
    {
        auto d = game.Run(
            R"({"steps": [)" + swipe +
            R"(, {"click": "HintButton"}, {"wait": 2}, {"dump": "won"}, {"click": "WinNextButton"}, {"wait": 1.5}, {"dump": "next"}]})");
        ASSERT_EQ(d.size(), 2u);
        EXPECT_NE(std::find(d[0]["dialogs"].begin(), d[0]["dialogs"].end(), "WinDialog"), d[0]["dialogs"].end())
            << d[0].dump();
        EXPECT_EQ(d[1]["dialogs"], nlohmann::json::array()) << d[1].dump();
        EXPECT_EQ(d[1]["input"], true);
        EXPECT_EQ(d[1]["level"], kShortLevel + 1);
    }
}

TEST(GameFlow, AFingerReleaseHidesThePointerToTheHintButton) {
    Game game;
    game.Run(kOneMoveLevel);
    GameController* gc = GameController::instance.Get();
    ASSERT_NE(gc, nullptr);
    for (int pointer : {0, 1, 2}) {
        SCOPED_TRACE(pointer);
        gc->uiTutorialHint->SetActive(true);
        game.host.world().QueuePointer({PointerPhase::Down, pointer, {20, 20}});
        game.host.StepFrame();
        EXPECT_TRUE(gc->uiTutorialHint->activeSelf()) << "a press alone leaves it";
        game.host.world().QueuePointer({PointerPhase::Up, pointer, {20, 20}});
        game.host.StepFrame();
        EXPECT_FALSE(gc->uiTutorialHint->activeSelf());
    }
}

// A restart while blocks fall: the rebuilt board plays nothing of the old one's fall.
TEST(GameFlow, ARestartDuringAFallLeavesTheRebuiltBlocksStill) {
    Game game;
    game.Run(kOneMoveLevel);
    auto model = Parcer::Instance().LoadModels(kShortLevel);
    ASSERT_TRUE(model);
    const auto& m = model->solutions.front();
    game.Run("{\"steps\": [{\"swipe\": [" + std::to_string(m.x) + ", " + std::to_string(m.y) + ", \"" + m.direction +
             R"("]}, {"wait": 0.4}, {"click": "RestartButton"}]})");
    GameController* gc = GameController::instance.Get();
    ASSERT_NE(gc, nullptr);
    int squashed = 0;
    for (int frame = 0; frame < 80; ++frame) {
        game.host.StepFrame();
        if (frame < 8) continue;  // the dip's black half: the board is rebuilt in it
        for (int x = 0; x < gc->arrayObjects.width(); ++x)
            for (int y = 0; y < gc->arrayObjects.height(); ++y)
                // The squash of a landing (1.25 wide, 0.85 high), not the idle breathing.
                if (const Block* b = gc->arrayObjects.at(x, y); b != nullptr && b->transform().localScale.x > 1.1f)
                    ++squashed;
    }
    EXPECT_EQ(squashed, 0);
    EXPECT_EQ(gc->currentMove, 0);
}

}  // namespace
