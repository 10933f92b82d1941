#include "game/screens/LoadingPanelView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/screens/PreloadResourcesManager.h"

namespace Quillmoor::View {

void LoadingPanelView::Awake() {
    _backgroundImage = Engine::Ref<Engine::Image>(gameObject().GetComponent<Engine::Image>());
}

void LoadingPanelView::OnShow() {
    // The panel may be asked before it was ever shown, when it has not woken yet.
    if (!_backgroundImage) _backgroundImage = Engine::Ref<Engine::Image>(gameObject().GetComponent<Engine::Image>());
    Engine::Image* image = _backgroundImage.Get();
    PreloadResourcesManager* preload = PreloadResourcesManager::Instance();
    if (image == nullptr || preload == nullptr) return;
    const Engine::Sprite sprite = preload->GetCurrentBackgroundSprite(-1);
    if (!sprite.empty()) image->sprite = sprite;
}

}  // namespace Quillmoor::View
