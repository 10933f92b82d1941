// The splash scene, first at launch: the logo and a progress bar while "Main" loads behind it.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/screens/GameScene.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/screens/SplashScreenController.h"
#include "game/services/MyLocalNotification.h"

using namespace Engine;
using namespace ScreenPieces;

// Makes the canvas children in order from background to percentage, then adds the controller and
// hands it the slider and the text it will drive.
void BuildSplashScene(Scene&) {
    EnsureProcessObjects(CurrentWorld());
    // The splash comes once a launch: the reminders are scheduled from here.
    MyLocalNotification::CreateWithGameReminders();
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;

    GameObject& ui = MakeCanvas("SplashCanvas", 10);
    Stretch(Picture("Background", &ui.transform(), "Sprites/Backgrounds/Title", Centre, {}, {}).gameObject());
    Picture("Logo", &ui.transform(), "Sprites/UI/Logo", Centre, {0, 300}, {800, 400});
    Label("LoadingTitle", &ui.transform(), "Splash.Loading", Centre, {0, -280}, {700, 80}, 52).color = Color::White();
    // The frame carries the slider and the fill is its child, stretched over it; the slider only
    // displays, so it is not interactable.
    Image& frame =
        Picture("LoadingProgress", &ui.transform(), "Sprites/UI/ProgressFrame", Centre, {0, -400}, {760, 70});
    Image& fill = Picture("LoadingProgressFill", &frame.transform(), "Sprites/UI/ProgressFill", Centre, {}, {});
    Stretch(fill.gameObject());
    auto& slider = frame.gameObject().AddComponent<Slider>();
    // ShowProgress sends fractions, and the percentage is the slider's value times 100, so the
    // range must stay 0 to 1.
    slider.minValue = 0;
    slider.maxValue = 1;
    slider.interactable = false;
    slider.fillRect = Ref<GameObject>(&fill.gameObject());
    // The empty key keeps a LocalizableText off this label, which could otherwise replace the
    // number; "0%" stands until the first ShowProgress.
    Text& value = Label("LoadingValue", &ui.transform(), "", Centre, {0, -500}, {300, 80}, 48);
    value.color = Color::White();
    value.text = "0%";
    auto& splash = ui.AddComponent<SplashScreenController>();
    // Without this reference ShowProgress returns at once and the text is not updated either.
    splash.loadingProgress = Ref<Slider>(&slider);
    splash.loadingValueText = Ref<Text>(&value);
}
