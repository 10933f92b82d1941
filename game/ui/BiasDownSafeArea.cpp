// Moves its rectangle down by the default shift on screens with a top inset.
#include "game/ui/BiasDownSafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ui/TopInset.h"

namespace Quillmoor::SafeArea {

void BiasDownSafeArea::Awake() {
    if (!HasTopInset(world().screen)) return;
    if (RectTransform == nullptr) {
        Engine::Log::Error("BiasDownSafeArea on " + gameObject().name() + " has no rectangle to move");
        return;
    }
    RectTransform->anchoredPosition.y -= OffSetDefault;
    world().Destroy(this);
}

}  // namespace Quillmoor::SafeArea
