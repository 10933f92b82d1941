// The one test every safe-area adjustment shares: does the safe area stop short of the top edge?
#pragma once

#include "engine/core/World.h"

namespace Quillmoor::SafeArea {

// Screen height minus the safe area's bottom offset and height, all in pixels, above 0. A safe
// area that reaches the top exactly is no inset.
inline bool HasTopInset(const Engine::ScreenInfo& screen) {
    return static_cast<float>(screen.height) - (screen.safeArea.y + screen.safeArea.height) > 0;
}

}  // namespace Quillmoor::SafeArea
