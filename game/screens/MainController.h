// The title screen: the process-wide display settings, the start of the online services, the
// title's background effect, the play button, the sound switch, the settings dialog and quitting
// on the back key.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {
class GameObject;
class Image;
}  // namespace Engine

namespace Quillmoor {
class ServicesInitializer;
}
namespace Quillmoor::Controllers {
class LoadingController;
class BackgroundEffectsController;
}  // namespace Quillmoor::Controllers

class UIPlayerSettings;

class MainController : public Engine::Component {
public:
    static inline bool isFirstStart = true;
    static inline Engine::Ref<MainController> controller;

    Engine::Ref<Quillmoor::Controllers::LoadingController> loadingController;
    Engine::Ref<Quillmoor::Controllers::BackgroundEffectsController> backgroundEffectsController;
    Engine::Ref<Quillmoor::ServicesInitializer> servicesInitializer;
    Engine::Ref<Engine::Image> soundImage;
    // Indexed by the stored sound setting: 0 sound on, 1 sound off.
    std::vector<Engine::Sprite> sounds;
    Engine::Ref<Engine::GameObject> settingsButton;
    Engine::Ref<Engine::GameObject> uiSettings;
    Engine::Ref<Engine::GameObject> uiSettingsPanel;

    void PlayButtonClick();
    void SwitchSound();
    void UpdateSound();
    void OnSettingsClick();
    void OnCloseSettings();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    UIPlayerSettings* Settings() const;
    bool leaving_ = false;
};
