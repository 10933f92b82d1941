// Keeps its element only on screens with a top inset (a filler for the cut-out area); removes
// itself either way.
#pragma once

#include "engine/core/Component.h"

namespace Quillmoor::SafeArea {

class ActivateIfSafeArea : public Engine::Component {
protected:
    void Awake() override;
};

}  // namespace Quillmoor::SafeArea
