// A minimal level map: one button that plays the last opened level and one back to the title
// screen (also the back key). The full level map replaces this file.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/GameScene.h"
#include "game/screens/LoadingController.h"
#include "game/screens/SceneController.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/services/ScreenAnalitycs.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {

// The level the map's button opens: the last opened one, within what is unlocked.
int LevelToPlay() {
    const LoadSaveManager& store = LoadSaveManager::GetInstance();
    return std::clamp(store.lastOpenLevel() + 1, 1, std::min(store.maxOpenLevel(), Parcer::CountLevels));
}

class MinimalMapScreen : public Component {
public:
    Ref<LoadingController> loading;
    Ref<Text> levelLabel;

    void PlayClick() {
        Click();
        GameController::numberLevel = LevelToPlay();
        Leave([] { SceneController::Instance().LoadGameScene(); });
    }
    void BackClick() {
        Click();
        Leave([] { SceneController::Instance().LoadMainScene(); });
    }

protected:
    void Start() override {
        if (Text* t = levelLabel.Get()) t->text = std::to_string(LevelToPlay());
        if (LoadingController* lc = loading.Get()) {
            lc->FadeInLoadingView({}, false);
            lc->FadeOutLoadingView({}, true);
        }
    }
    void Update() override {
        if (world().keyDown(Key::Escape) && !leaving_) BackClick();
    }

private:
    static void Click() {
        if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
    }
    void Leave(std::function<void()> next) {
        leaving_ = true;
        if (LoadingController* lc = loading.Get())
            lc->FadeInLoadingView(std::move(next), true);
        else
            next();
    }
    bool leaving_ = false;
};

}  // namespace

void BuildMapScene(Scene&) {
    EnsureProcessObjects(CurrentWorld());
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;

    GameObject& back = MakeCanvas("BackgroundCanvas", 0, false);
    Stretch(Picture("Background", &back.transform(), "Sprites/Backgrounds/Map", Centre, {}, {}).gameObject());
    GameObject& ui = MakeCanvas("MapCanvas", 10);
    auto& screen = ui.AddComponent<MinimalMapScreen>();
    Ref<MinimalMapScreen> ref(&screen);
    Button& play = IconButton("MapPlayButton", &ui.transform(), "Sprites/UI/LevelPinCurrent", Centre, {0, 0}, {300, 300}, [ref] {
        if (MinimalMapScreen* s = ref.Get()) s->PlayClick();
    });
    Text& label = Label("MapPlayLevel", &play.transform(), "", Centre, {}, {300, 160}, 90);
    label.color = Color::White();
    IconButton("MapBackButton", &ui.transform(), "Sprites/UI/IconBack", TopLeft, {110, -130}, {150, 150}, [ref] {
        if (MinimalMapScreen* s = ref.Get()) s->BackClick();
    });
    ui.AddComponent<ScreenAnalitycs>().screen = ScreenAnalitycs::ETypeScreen::Map;
    screen.levelLabel = Ref<Text>(&label);
    screen.loading = Ref<LoadingController>(&LoadingOverlay());
}
