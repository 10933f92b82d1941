// Moves an element down out of the top inset, once, then removes itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Quillmoor::SafeArea {

class BiasDownSafeArea : public Engine::Component {
public:
    static constexpr float OffSetDefault = 100;
    static constexpr float MinOffSet = 0;

    // The rectangle to move; set by the scene.
    Engine::RectTransform* RectTransform = nullptr;

protected:
    void Awake() override;
};

}  // namespace Quillmoor::SafeArea
