// A minimal title screen: the logo and a play button that leads to the map; the back key quits.
// The full title screen replaces this file.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundsController.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/GameScene.h"
#include "game/screens/LoadingController.h"
#include "game/screens/SceneController.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/services/ScreenAnalitycs.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {

class MinimalTitleScreen : public Component {
public:
    Ref<LoadingController> loading;
    Ref<BackgroundEffectsController> effects;

    void PlayClick() {
        if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
        Leave([] { SceneController::Instance().LoadMapScene(); });
    }

protected:
    void Start() override {
        static bool firstStart = true;
        if (LoadingController* lc = loading.Get()) lc->FadeOutLoadingView({}, !firstStart);
        firstStart = false;
        if (BackgroundEffectsController* fx = effects.Get()) fx->SetActiveBackground(0);
    }
    void Update() override {
        if (world().keyDown(Key::Escape))
            if (Application* app = Runtime::Current().app) app->Quit();
    }

private:
    void Leave(std::function<void()> next) {
        if (LoadingController* lc = loading.Get())
            lc->FadeInLoadingView(std::move(next), true);
        else
            next();
    }
};

}  // namespace

void BuildMainScene(Scene&) {
    EnsureProcessObjects(CurrentWorld());
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;
    auto& effects = GameObject::Create("BackgroundEffects").AddComponent<BackgroundEffectsController>();
    effects.backgroundsEffects = BackgroundEffectsController::GameEffects();

    GameObject& back = MakeCanvas("BackgroundCanvas", 0, false);
    Stretch(Picture("Background", &back.transform(), "Sprites/Backgrounds/Title", Centre, {}, {}).gameObject());
    GameObject& ui = MakeCanvas("MainCanvas", 10);
    Picture("Logo", &ui.transform(), "Sprites/UI/Logo", Centre, {0, 420}, {800, 400});
    auto& screen = ui.AddComponent<MinimalTitleScreen>();
    Ref<MinimalTitleScreen> ref(&screen);
    TextButton("PlayButton", &ui.transform(), "MainMenu.Play", Centre, {0, -250}, {600, 180}, [ref] {
        if (MinimalTitleScreen* s = ref.Get()) s->PlayClick();
    });
    ui.AddComponent<ScreenAnalitycs>().screen = ScreenAnalitycs::ETypeScreen::Main;
    screen.effects = Ref<BackgroundEffectsController>(&effects);
    screen.loading = Ref<LoadingController>(&LoadingOverlay());
}
