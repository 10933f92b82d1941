/*
 * Drives the title screen from its first frame to the move to the map. Awake applies display
 * settings and starts the services, then Start lifts the loading overlay, sets the background
 * effect and matches the sound icon to the stored setting. After that the buttons and the back key
 * call in, and PlayButtonClick ends the screen by fading the overlay in and loading the map from
 * the fade's callback. The static isFirstStart outlives the component, so later visits to the
 * title open differently from the first.
 */
#include "game/screens/MainController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundsController.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/LoadingController.h"
#include "game/screens/SceneController.h"
#include "game/screens/ServicesInitializer.h"
#include "game/screens/UIPlayerSettings.h"
#include "game/services/AdsSDK.h"

using namespace Engine;

namespace {
void PlayClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
}
Application* App() {
    // Null when no runtime is current; callers then skip the application settings.
    Runtime* rt = Runtime::TryCurrent();
    return rt != nullptr ? rt->app : nullptr;
}
}  // namespace

void MainController::Awake() {
    if (Application* app = App()) {
        app->neverSleep = true;
        app->targetFrameRate = 40;
    }
    controller = Ref<MainController>(this);
    if (Quillmoor::ServicesInitializer* s = servicesInitializer.Get()) s->Initialized({});
}

void MainController::Start() {
    if (Application* app = App()) app->multiTouchEnabled = false;
    // On the first start the panel is dropped at once; on later visits the argument is true and
    // the overlay fades away.
    if (LoadingController* lc = loadingController.Get()) lc->FadeOutLoadingView({}, !isFirstStart);
    if (BackgroundEffectsController* fx = backgroundEffectsController.Get())
        fx->SetActiveBackground(BackgroundEffectsController::TitleEffectId);  // the title has an effect of its own
    if (AdsSDK* ads = AdsSDK::ads.Get()) ads->ShowBanner();
    UpdateSound();
    isFirstStart = false;
}

UIPlayerSettings* MainController::Settings() const {
    GameObject* d = uiSettings.Get();
    return d != nullptr ? d->GetComponent<UIPlayerSettings>() : nullptr;
}

void MainController::Update() {
    if (!world().keyDown(Key::Escape)) return;
    // The back key closes the settings first; it quits only from the bare title screen.
    if (UIPlayerSettings* s = Settings(); s != nullptr && s->IsOpen()) {
        s->Back();
        return;
    }
    if (Application* app = App()) app->Quit();
}

void MainController::PlayButtonClick() {
    PlayClick();
    // One leave at a time: a second click during the fade would load the map twice.
    if (leaving_) return;
    leaving_ = true;
    auto next = [] {
        // The static reference is cleared before the scene changes, so it does not point at the
        // screen being left.
        controller.Reset();
        SceneController::Instance().LoadMapScene();
    };
    if (LoadingController* lc = loadingController.Get())
        lc->FadeInLoadingView(next, true);
    else
        next();
}

void MainController::SwitchSound() {
    PlayClick();
    // The stored setting changes first, because UpdateSound reads it back to choose the icon.
    SoundsController::ToggleStoredSound();
    UpdateSound();
}

void MainController::UpdateSound() {
    const int index = LoadSaveManager::GetInstance().isSounds();
    Image* image = soundImage.Get();
    // A stored value with no matching sprite leaves the present icon in place.
    if (image != nullptr && index >= 0 && index < static_cast<int>(sounds.size()))
        image->sprite = sounds[static_cast<std::size_t>(index)];
}

void MainController::OnSettingsClick() {
    if (UIPlayerSettings* s = Settings()) s->Open();
}

void MainController::OnCloseSettings() {
    if (UIPlayerSettings* s = Settings()) s->Close();
}
