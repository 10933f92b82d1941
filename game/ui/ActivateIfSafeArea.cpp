// Deactivates its element on screens without a top inset.
#include "game/ui/ActivateIfSafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ui/TopInset.h"

namespace Quillmoor::SafeArea {

void ActivateIfSafeArea::Awake() {
    if (!HasTopInset(world().screen)) gameObject().SetActive(false);
    world().Destroy(this);
}

}  // namespace Quillmoor::SafeArea
