// Turns a Score into samples. Output is deterministic: noise comes from a generator seeded by
// the score's seed and the note's index, never from the clock.
#pragma once

#include "tools/synth/Score.h"

#include <cstddef>
#include <vector>

namespace Quillmoor::Synth {

struct Audio {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1 .. 1

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

class Renderer {
public:
    // A looping score renders exactly lengthBeats long, and everything that rings past the end
    // (releases, echoes) is folded back onto the start, so the last sample runs into the first.
    static Audio Render(const Score& score);
    static std::size_t FramesFor(const Score& score, double beats);
};

}  // namespace Quillmoor::Synth
