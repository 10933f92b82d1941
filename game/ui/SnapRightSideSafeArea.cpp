// Snaps its rectangle into its parent's right edge on screens with a top inset.
#include "game/ui/SnapRightSideSafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ui/TopInset.h"

namespace Quillmoor::SafeArea {

void SnapRightSideSafeArea::Awake() {
    if (!HasTopInset(world().screen)) return;
    if (RectTransform == nullptr || ParentRectTransform == nullptr) {
        Engine::Log::Error("SnapRightSideSafeArea on " + gameObject().name() +
                           " needs both its rectangle and its parent's");
        return;
    }
    // Widths as they are now, when the element is created.
    const float parentWidth = ParentRectTransform->rect().width;
    const float ownWidth = RectTransform->rect().width;
    RectTransform->anchoredPosition.x = parentWidth * 0.5f - Offset - ownWidth * 0.5f;
    world().Destroy(this);
}

}  // namespace Quillmoor::SafeArea
