// One quick swell of an element's scale and back, whenever its owner asks (the moves label and
// the stars panel of the game screen).
#pragma once

#include "engine/core/Component.h"

namespace Quillmoor::Models::Animations {

class PulseAnimation : public Engine::Component {
public:
    float animationDuration = 0.3f;
    float maxScaleFactor = 1.5f;

    // Does not stop the tweens of an earlier call.
    void PlayPulseAnimation();
};

}  // namespace Quillmoor::Models::Animations
