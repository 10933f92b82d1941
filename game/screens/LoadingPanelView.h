// The loading panel of a screen's overlay: a full-screen picture of the last opened level's pack.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Image;
}

namespace Quillmoor::View {

class LoadingPanelView : public Engine::Component {
public:
    void OnShow();

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Image> _backgroundImage;
};

}  // namespace Quillmoor::View
