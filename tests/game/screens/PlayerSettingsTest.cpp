// The settings dialog's effects on the screen itself: a language switched in the dialog relabels
// what is already shown, and reduced motion takes the background effect away and brings it back.
#include "game/screens/BackgroundEffectsController.h"
#include "game/localisation/SystemLanguage.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::Game;

namespace {

std::string TextOf(const char* name) {
    GameObject* go = GameObject::Find(name);
    const Text* t = go != nullptr ? go->GetComponent<Text>() : nullptr;
    return t != nullptr ? t->text : "<none>";
}

TEST(PlayerSettings, ALanguageChosenInTheDialogRelabelsTheScreenAtOnce) {
    Game game;
    game.Run(R"({"start": {"scene": "Main"}, "prefs": {"language": "English"},
                 "steps": [{"wait": 1}, {"click": "SettingsButton"}, {"wait": 0.5}]})");
    EXPECT_EQ(TextOf("PlayButtonLabel"), "Play");
    EXPECT_EQ(TextOf("LanguageText"), "English");
    game.Run(R"({"steps": [{"click": "LanguageNextButton"}]})");
    EXPECT_EQ(TextOf("PlayButtonLabel"), "Spielen") << "a label behind the dialog";
    EXPECT_EQ(TextOf("SettingsCloseButtonLabel"), "Schließen") << "a label of the dialog";
    EXPECT_EQ(TextOf("LanguageText"), "Deutsch") << "each language by its own name";
    EXPECT_EQ(TextOf("ReducedMotionButtonLabel"), "Weniger Bewegung: Aus");
    // The override is set through a static call and the Game's destructor does not touch it, so it
    // is dealt with here, before other tests run in this process.
    Quillmoor::Utils::SystemLanguage::SetOverride("");
}

TEST(PlayerSettings, ReducedMotionTakesTheBackgroundEffectAwayAndBack) {
    Game game;
    game.Run(R"({"start": {"scene": "Main"}, "steps": [{"wait": 1}, {"click": "SettingsButton"}, {"wait": 0.5}]})");
    auto* fx = game.host.world().FindObjectOfType<BackgroundEffectsController>();
    ASSERT_NE(fx, nullptr);
    // The effect has to be there before the first click, or the null check after it would pass
    // without anything having been removed.
    EXPECT_NE(fx->liveEffect(), nullptr);
    game.Run(R"({"steps": [{"click": "ReducedMotionButton"}, {"wait": 0.1}]})");
    EXPECT_EQ(fx->liveEffect(), nullptr);
    game.Run(R"({"steps": [{"click": "ReducedMotionButton"}, {"wait": 0.1}]})");
    EXPECT_NE(fx->liveEffect(), nullptr);
}

}  // namespace
