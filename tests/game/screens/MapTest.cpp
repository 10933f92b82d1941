// The level map built from the progress store: names, locks, stars, the star total, the scroll
// to the current level, the pins shown near the window, and the ways off the map.
#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/play/AnimationHeart.h"
#include "game/screens/EndlessMode.h"
#include "game/screens/LoadingController.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::ButtonStates;
using ScreensTest::Game;

namespace {

// Piece height, the room above the first piece and the endless section: the scroll range.
constexpr float kPiece = 3840, kCanvas = 1920, kContent = 300 + 8 * 3840 + 900;

float PinDepth(int level) {
    // Re-read the layout the scene was built from.
    const GameObject* pin = GameObject::Find(MapController::PinName(level));
    if (pin == nullptr) return -1;
    const auto& piece = static_cast<const RectTransform&>(*pin->transform().parent());
    return std::abs(piece.anchoredPosition.y) - kPiece / 2 - pin->rectTransform().anchoredPosition.y;
}

float ContentY(const MapController& map) { return map.scrollRect->content->rectTransform().anchoredPosition.y; }

std::string Prefs(const std::string& members) {
    return "{\"prefs\": {" + members + "}, \"start\": {\"scene\": \"Map\"}, \"steps\": [{\"wait\": 1}]}";
}

TEST(Map, FreshStoreOpensOnlyLevelOneAndCentresIt) {
    Game game;
    game.Run(Prefs(""));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->placesForLevel.size(), 240u);
    EXPECT_EQ(ButtonStates(*map), "0" + std::string(239, '-'));
    EXPECT_EQ(map->textCountStars->text, "0/720");
    for (int level : {1, 9, 10, 99, 100, 240}) {
        const LevelButton* b = map->placesForLevel[static_cast<std::size_t>(level - 1)].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->numberLevel, level);
        EXPECT_EQ(b->transform().parent()->gameObject().name(), MapController::PinName(level));
        EXPECT_EQ(b->gameObject().GetComponentInChildren<Text>(true)->text, std::to_string(level));
    }
    EXPECT_EQ(MapController::PinName(7), "Level_07");
    EXPECT_EQ(MapController::PinName(10), "Level_10");
    // Level 1 sits at the top: the offset clamps to 0, and its pin pulses.
    EXPECT_EQ(ContentY(*map), 0);
    EXPECT_NE(GameObject::Find("Level_01")->GetComponent<AnimationHeart>(), nullptr);
    EXPECT_FALSE(map->loadingController->IsLoadingPanelShown());
}

TEST(Map, MixedProgressShowsEveryButtonAndScrollsToTheLastOpenedLevel) {
    Game game;
    game.Run(Prefs(
        "\"maxOpenLevel\": 6, \"starsLevel_1\": 3, \"starsLevel_2\": 1, \"starsLevel_3\": 2, \"starsLevel_5\": 3, "
        "\"starsLevel_9\": 2, \"lastOpenLevel\": 5"));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    // Level 4 open without stars, level 9's stars stay hidden behind its lock.
    EXPECT_EQ(ButtonStates(*map), "312030" + std::string(234, '-'));
    EXPECT_EQ(map->textCountStars->text, "11/720");
    const LevelButton& two = *map->placesForLevel[2];
    EXPECT_TRUE(two.stars[0]->activeSelf());
    EXPECT_TRUE(two.stars[1]->activeSelf());
    EXPECT_FALSE(two.stars[2]->activeSelf());
    const LevelButton& nine = *map->placesForLevel[8];
    EXPECT_FALSE(nine.stars[0]->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(nine._button->enabled());
    EXPECT_TRUE(nine.lockMark->activeSelf());
    EXPECT_FALSE(map->placesForLevel[3]->lockMark->activeSelf());
    EXPECT_NEAR(ContentY(*map), std::max(0.f, PinDepth(5) - kCanvas / 2), 0.01);
}

struct CentreCase {
    const char* name;
    std::string prefs;
    int level;  // the centred level, 0 for the endless button
    bool inset;
};

class MapCentre : public testing::TestWithParam<CentreCase> {};

TEST_P(MapCentre, ScrollsTheTargetIntoTheMiddleWithinTheEnds) {
    const CentreCase& c = GetParam();
    Game game;
    if (c.inset) game.host.world().screen.safeArea = {0, 0, 1080, 1820};
    game.Run(Prefs(c.prefs));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    float depth = 0;
    const GameObject* target = nullptr;
    if (c.level > 0) {
        depth = PinDepth(c.level);
        target = GameObject::Find(MapController::PinName(c.level));
    } else {
        target = map->buttonPlayEndlessMode.Get();
        const auto& section = static_cast<const RectTransform&>(*target->transform().parent());
        depth =
            std::abs(section.anchoredPosition.y) - section.sizeDelta.y / 2 - target->rectTransform().anchoredPosition.y;
    }
    ASSERT_NE(target, nullptr);
    const float want = std::clamp(depth - kCanvas / 2, 0.f, kContent - kCanvas) + (c.inset ? 100.f : 0.f);
    EXPECT_NEAR(ContentY(*map), want, 0.01);
    EXPECT_NE(target->GetComponent<AnimationHeart>(), nullptr);
    // The top bar moves below an inset, and the strip above it shows only then.
    EXPECT_EQ(GameObject::Find("MapTopBar")->rectTransform().anchoredPosition.y, c.inset ? -230.f : -130.f);
    EXPECT_EQ(GameObject::Find("MapInsetShade") != nullptr, c.inset);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, MapCentre,
    testing::Values(CentreCase{"Top", "", 1, false}, CentreCase{"TopWithInset", "", 1, true},
                    CentreCase{"Middle", "\"maxOpenLevel\": 120, \"lastOpenLevel\": 100", 100, false},
                    CentreCase{"MiddleWithInset", "\"maxOpenLevel\": 120, \"lastOpenLevel\": 100", 100, true},
                    CentreCase{"LastLevel", "\"maxOpenLevel\": 240, \"lastOpenLevel\": 240", 240, false},
                    CentreCase{"AfterTheLastLevel", "\"maxOpenLevel\": 241, \"lastOpenLevel\": 241", 0, false},
                    CentreCase{"FarBeyond", "\"lastOpenLevel\": 500", 0, true},
                    CentreCase{"AfterAnEndlessLevel", "\"lastOpenLevel\": 7, \"isEndless\": 1", 0, false}),
    [](const testing::TestParamInfo<CentreCase>& p) { return std::string(p.param.name); });

TEST(Map, OnlyPinsNearTheWindowAreShown) {
    Game game;
    game.Run(Prefs(""));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    auto shown = [&](int level) {
        return map->placesForLevel[static_cast<std::size_t>(level - 1)]
            ->transform()
            .parent()
            ->gameObject()
            .activeSelf();
    };
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(240));
    // End scrolls to the bottom through the scroll view; the next frames follow it.
    game.host.Key(Key::End);
    game.host.StepFrames(2);
    EXPECT_NEAR(ContentY(*map), kContent - kCanvas, 0.01);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(240));
    // Page Up moves back by most of a window; the wheel moves too.
    game.host.Key(Key::PageUp);
    game.host.StepFrames(2);
    EXPECT_NEAR(ContentY(*map), kContent - kCanvas - kCanvas * 0.9f, 0.01);
    // Three wheel notches down.
    const float before = ContentY(*map);
    game.host.world().QueueScroll({540, 960}, {0, -3});
    game.host.StepFrames(2);
    EXPECT_NEAR(ContentY(*map), before + 3 * map->scrollRect->wheelStep, 0.01);
}

TEST(Map, AFlickScrollsOnAfterTheFingerLifts) {
    Game game;
    game.Run(Prefs(""));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    // An upward flick between the pins (screen y grows upward) shows levels further down.
    game.host.PointerDown({540, 600});
    game.host.StepFrame();
    for (int i = 1; i <= 6; ++i) {
        game.host.PointerMove({540, 600.f + 80.f * static_cast<float>(i)});
        game.host.StepFrame();
    }
    game.host.PointerUp({540, 1080});
    game.host.StepFrame();
    const float released = ContentY(*map);
    EXPECT_GT(released, 300);
    game.host.StepSeconds(1);
    EXPECT_GT(ContentY(*map), released + 50) << "inertia carries the map on";
    EXPECT_EQ(game.Scene(), "Map") << "a drag over a button does not click it";
}

TEST(Map, ALockedButtonDoesNothingAndAnOpenOneStartsItsLevel) {
    {
        Game game;
        game.Run(Prefs("\"maxOpenLevel\": 3, \"lastOpenLevel\": 2, \"isEndless\": 1"));
        // After an endless level the map opens at the locked endless panel; Home scrolls up.
        game.Run(R"({"steps": [{"click": "EndlessStartButton"}, {"wait": 0.5}]})");
        EXPECT_EQ(game.Scene(), "Map");
        game.host.Key(Key::Home);
        game.Run(R"({"steps": [{"wait": 0.1}, {"click": "Level_03"}, {"wait": 0.5}]})");
        EXPECT_EQ(game.Scene(), "Game");
        EXPECT_EQ(GameController::numberLevel, 3);
        EXPECT_EQ(game.host.prefs().GetInt("lastOpenLevel"), 3);
        EXPECT_EQ(game.host.prefs().GetInt("isEndless"), 0);
    }

    Game locked;
    locked.Run(Prefs("\"maxOpenLevel\": 3, \"lastOpenLevel\": 3"));
    LevelButton* four = locked.Map()->placesForLevel[3].Get();
    four->PlayLevelClick();
    locked.host.StepSeconds(0.5);
    EXPECT_EQ(locked.Scene(), "Map");
}

TEST(Map, AButtonCanBeChosenWithTheKeyboard) {
    Game game;
    game.Run(Prefs("\"maxOpenLevel\": 2, \"lastOpenLevel\": 2"));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    map->placesForLevel[1]->_button->Select();
    game.host.Key(Key::Enter);
    game.host.StepSeconds(0.6);
    EXPECT_EQ(game.Scene(), "Game");
    EXPECT_EQ(GameController::numberLevel, 2);
}

TEST(Map, BackKeyLeavesForTheTitleScreenOnceAndTheTitleQuits) {
    Game game;
    game.Run(Prefs(""));
    game.Run(R"({"steps": [{"back": true}, {"back": true}, {"wait": 0.5}]})");
    EXPECT_EQ(game.Scene(), "Main");
    EXPECT_EQ(game.Map(), nullptr);
    EXPECT_FALSE(game.host.app().quitRequested);
    game.Run(R"({"steps": [{"wait": 0.5}, {"back": true}]})");
    EXPECT_TRUE(game.host.app().quitRequested);
}

// What the map draws, in order: every pin (picture, number, lock) after every map piece and the
// endless panel, and every pin's stars after every pin, where the next piece, the next pin or
// the panel used to cover them.
TEST(Map, PinsAndTheirStarsAreDrawnAboveThePiecesAndTheEndlessPanel) {
    struct Case {
        const char* where;
        const char* prefs;
    };
    const Case cases[] = {
        {"the seam of packs 1 and 2",
         R"("maxOpenLevel": 31, "lastOpenLevel": 30, "starsLevel_29": 3, "starsLevel_30": 2)"},
        {"the last pin over the endless panel", R"("maxOpenLevel": 241, "lastOpenLevel": 240, "starsLevel_240": 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Game game;
        game.Run(Prefs(c.prefs));
        const auto items = CollectUiDrawList(game.host.world());
        int lastBackground = -1, firstPin = -1, lastPin = -1, firstStar = -1, stars = 0;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const std::string& n = items[static_cast<std::size_t>(i)].objectName;
            if (n.rfind("MapPiece", 0) == 0 || n == "EndlessBoard") lastBackground = i;
            if (n == "LevelButtonPin" || n == "LevelNumber" || n == "LevelLock") {
                if (firstPin < 0) firstPin = i;
                lastPin = i;
            }
            if (n.rfind("LevelStar", 0) == 0) {
                if (firstStar < 0) firstStar = i;
                ++stars;
            }
        }
        ASSERT_GE(lastBackground, 0);
        ASSERT_GE(firstPin, 0);
        ASSERT_GT(stars, 0);
        EXPECT_GT(firstPin, lastBackground);
        EXPECT_GT(firstStar, lastPin);
    }
}

// A locked pin and the locked endless start answer a press: they shake, a soft knock plays and
// the foot of the map says which level opens them.
TEST(Map, LockedPinsAndTheLockedEndlessStartSayWhatOpensThem) {
    Game game;
    game.Run(Prefs(R"("maxOpenLevel": 3)"));
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    LevelButton* seven = map->placesForLevel[6].Get();
    ASSERT_NE(seven, nullptr);
    seven->OnPointerClick({});
    game.host.StepFrame();
    const GameObject* notice = GameObject::Find("MapNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("MapNoticeText")->GetComponent<Text>()->text, "Clear level 6 to open it");
    EXPECT_NE(seven->_button->gameObject().rectTransform().anchoredPosition.x, 0) << "the pin shakes";
    game.host.StepSeconds(3);
    EXPECT_FALSE(notice->activeInHierarchy()) << "the sentence goes after a moment";
    EXPECT_EQ(game.Scene(), "Map");

    EndlessMode* endless = EndlessMode::controller.Get();
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->butStart->gameObject().GetComponent<Image>()->sprite.resource, EndlessMode::LockedSprite);
    endless->OnPointerClick({});
    game.host.StepFrame();
    EXPECT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("MapNoticeText")->GetComponent<Text>()->text, "Clear level 240 to unlock");
    EXPECT_EQ(game.Scene(), "Map");
}

// The endless panel's parts sit in rows that do not touch: the strip of the run's pack used to
// run over the title and the locked sentence.
TEST(Map, TheEndlessPanelsPartsDoNotOverlap) {
    Game game;
    game.Run(Prefs(R"("maxOpenLevel": 241)"));
    const char* parts[] = {"EndlessTitle", "EndlessNumber", "EndlessShortMap",   "EndlessLamp1",
                           "EndlessLamp2", "EndlessLocked", "EndlessStartButton"};
    std::vector<std::pair<std::string, Rect>> rects;
    for (const char* name : parts) {
        const GameObject* go = game.host.world().FindObject(name, true);
        ASSERT_NE(go, nullptr) << name;
        rects.emplace_back(name, go->rectTransform().CanvasRect());
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const Rect &a = rects[i].second, &b = rects[j].second;
            const bool apart =
                a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first;
        }
}

}  // namespace
