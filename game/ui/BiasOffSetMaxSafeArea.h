// Pulls an element's top edge 100 units below its top anchor on screens with a top inset (its
// right edge onto the right anchor), once, then removes itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Quillmoor::SafeArea {

class BiasOffSetMaxSafeArea : public Engine::Component {
public:
    // The rectangle to adjust; set by the scene.
    Engine::RectTransform* RectTransform = nullptr;

protected:
    void Awake() override;
};

}  // namespace Quillmoor::SafeArea
