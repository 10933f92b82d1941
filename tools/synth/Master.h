// The last step before a sound is written: gain to a target loudness, and a look-ahead limiter
// that keeps the true peak under a ceiling without touching the rest.
#pragma once

#include "tools/synth/Renderer.h"

namespace Quillmoor::Synth {

class Master {
public:
    // Brings `audio` to `lufs` (integrated for a loop, over the sounding part for a one-shot)
    // with its true peak at most `ceilingDbtp`. A loop is limited round its seam as well.
    static void Normalise(Audio& audio, bool loop, double lufs, double ceilingDbtp);
    // Gain reduction only where a sample would pass `ceiling` (linear), eased in over a few
    // milliseconds before it and released after it.
    static void Limit(Audio& audio, bool loop, double ceiling);
};

}  // namespace Quillmoor::Synth
