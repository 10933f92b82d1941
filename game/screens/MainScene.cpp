// The "Main" scene: the title screen with its logo, play button, sound switch, the settings
// dialog, the title's background effect and the services start.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/FinishEndlessMode.h"
#include "game/screens/GameScene.h"
#include "game/screens/LoadingController.h"
#include "game/screens/MainController.h"
#include "game/screens/MapPicturesAhead.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/screens/ServicesInitializer.h"
#include "game/screens/UIPlayerSettings.h"
#include "game/services/ScreenAnalitycs.h"
#include "game/services/Sharing.h"
#include "game/ui/BiasDownSafeArea.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {
// The play, sound and settings buttons share this adapter. It keeps a Ref, so a click that arrives
// after the controller is gone is ignored.
std::function<void()> Call(Ref<MainController> ref, void (MainController::*handler)()) {
    return [ref, handler] {
        if (MainController* m = ref.Get()) (m->*handler)();
    };
}
}  // namespace

void BuildMainScene(Scene&) {
    // These run on every visit to the title, so they must accept objects left from an earlier one.
    EnsureProcessObjects(CurrentWorld());
    // The map reads its endless start level from this object and falls back to a default when
    // there is none.
    DataForEndlessMode::Ensure();
    FinishEndlessMode::Ensure();
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;
    auto& effects = GameObject::Create("BackgroundEffects").AddComponent<BackgroundEffectsController>();
    effects.backgroundsEffects = BackgroundEffectsController::GameEffects();

    GameObject& back = MakeCanvas("BackgroundCanvas", 0, false);
    Stretch(Picture("Background", &back.transform(), "Sprites/Backgrounds/Title", Centre, {}, {}).gameObject());

    GameObject& ui = MakeCanvas("MainCanvas", 10);
    auto& services = GameObject::Create("ServicesInitializer").AddComponent<Quillmoor::ServicesInitializer>();
    services.environments = {"production"};
    auto& screen = ui.AddComponent<MainController>();
    // The play button leads to the map.
    ui.AddComponent<MapPicturesAhead>();
    Ref<MainController> ref(&screen);
    // MainController::Awake reads this field and skips the services if it is empty, so it has to
    // be set before the component wakes.
    screen.servicesInitializer = Ref<Quillmoor::ServicesInitializer>(&services);

    Image& logo = Picture("Logo", &ui.transform(), "Sprites/UI/Logo", Centre, {0, 420}, {800, 400});
    // The component is given the logo's own rectangle to work on; the name below is a child of the
    // logo and so goes wherever the logo goes.
    logo.gameObject().AddComponent<Quillmoor::SafeArea::BiasDownSafeArea>().RectTransform = &logo.rectTransform();
    // The game's name on the logo's ribbon; a name, so it is the same in every language.
    Text& title = Label("GameTitle", &logo.transform(), "", Centre, {0, -62}, {620, 120}, 82);
    title.text = "Quillmoor";
    title.color = Color::White();
    TextButton("PlayButton", &ui.transform(), "MainMenu.Play", Centre, {0, -250}, {600, 180},
               Call(ref, &MainController::PlayButtonClick));
    Button& sound = IconButton("SoundButton", &ui.transform(), "Sprites/UI/IconSoundOn", BottomLeft, {150, 170},
                               {170, 170}, Call(ref, &MainController::SwitchSound));
    // The icon is the Image on the button's own object. It is built with the "on" picture, and
    // MainController::Start then corrects it to the stored setting.
    screen.soundImage = Ref<Image>(sound.gameObject().GetComponent<Image>());
    // The order matters, as the stored setting is used as the index: a stored 1 picks
    // IconSoundOff.
    screen.sounds = {Sprite{"Sprites/UI/IconSoundOn", {1, 1}}, Sprite{"Sprites/UI/IconSoundOff", {1, 1}}};
    Button& settings = IconButton("SettingsButton", &ui.transform(), "Sprites/UI/IconSettings", BottomRight,
                                  {-150, 170}, {170, 170}, Call(ref, &MainController::OnSettingsClick));
    screen.settingsButton = Ref<GameObject>(&settings.gameObject());
    // The click handler is empty because Sharing, added to the same object, is handed the button
    // itself.
    Button& share =
        IconButton("ShareButton", &ui.transform(), "Sprites/UI/IconShare", Bottom, {0, 170}, {170, 170}, {});
    share.gameObject().AddComponent<Sharing>().shareButton = Ref<Button>(&share);

    UIPlayerSettings& settingsDialog = UIPlayerSettings::Build(&ui.transform());
    // The dialog can switch the sound too. The title then just redraws its icon from the stored
    // setting; calling SwitchSound here would flip the setting a second time.
    settingsDialog.onSoundSwitched = [ref] {
        if (MainController* m = ref.Get()) m->UpdateSound();
    };
    // This must be the object that carries UIPlayerSettings, since MainController finds the dialog
    // with GetComponent on it. Given the inner panel instead, the settings button and the back key
    // could miss the dialog.
    screen.uiSettings = Ref<GameObject>(&settingsDialog.gameObject());
    screen.uiSettingsPanel = settingsDialog.panel;

    ui.AddComponent<ScreenAnalitycs>().screen = ScreenAnalitycs::ETypeScreen::Main;
    screen.backgroundEffectsController = Ref<BackgroundEffectsController>(&effects);
    // Both this and the effects are read in MainController::Start. Without an overlay the play
    // button still works, but the map loads at once with no fade.
    screen.loadingController = Ref<LoadingController>(&LoadingOverlay());
}
