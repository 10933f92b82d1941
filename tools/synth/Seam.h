// How a loop's seam survives encoding: the loop as decoded against the loop as rendered, at the
// seam and across the whole loop, so that an encoder that treats the seam worse shows up.
#pragma once

#include "tools/synth/Renderer.h"

namespace Quillmoor::Synth {

struct SeamFigures {
    long long frameDifference = 0;  // decoded loop length minus rendered; 0 when exact
    double errorDb = 0;  // coding error within 1024 frames of the seam against the loop's mean, dB
    double brightnessDb = 0;  // how much the coder brightens above 6 kHz at the seam more than elsewhere, dB
    double stepRatio = 0;  // the decoded jump from the last frame to the first against the largest near it
};

class Seam {
public:
    static SeamFigures Measure(const Audio& rendered, const Audio& decoded);
};

}  // namespace Quillmoor::Synth
