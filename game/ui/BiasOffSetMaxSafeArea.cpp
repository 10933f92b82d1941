// Sets its rectangle's upper-right offset on screens with a top inset.
#include "game/ui/BiasOffSetMaxSafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ui/TopInset.h"

namespace Quillmoor::SafeArea {

void BiasOffSetMaxSafeArea::Awake() {
    if (!HasTopInset(world().screen)) return;
    if (RectTransform == nullptr) {
        Engine::Log::Error("BiasOffSetMaxSafeArea on " + gameObject().name() + " has no rectangle to adjust");
        return;
    }
    RectTransform->SetOffsetMax({0, -100});
    world().Destroy(this);
}

}  // namespace Quillmoor::SafeArea
