// On screens with a top inset, moves an element so that its right edge sits Offset units inside
// its parent's right edge (centred anchors and pivots), once, then removes itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Quillmoor::SafeArea {

class SnapRightSideSafeArea : public Engine::Component {
public:
    // The rectangle to move and the one it is snapped into; set by the scene.
    Engine::RectTransform* RectTransform = nullptr;
    Engine::RectTransform* ParentRectTransform = nullptr;
    // Distance kept from the parent's right edge, canvas units.
    float Offset = 0;

protected:
    void Awake() override;
};

}  // namespace Quillmoor::SafeArea
