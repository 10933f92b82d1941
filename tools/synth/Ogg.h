// Ogg Vorbis for the music, through libvorbisenc and libvorbisfile. A loop is encoded with its
// own end before it and its own start after it, and the file names the loop by the tags
// LOOPSTART and LOOPLENGTH (in frames): played from LOOPSTART and sent back there after
// LOOPLENGTH frames, both sides of the seam decode as the continuous music they were encoded
// from, with none of the codec's start-up or end padding in between.
#pragma once

#include "tools/synth/Renderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Synth {

struct Decoded {
    Audio audio;  // every frame of the file
    long long loopStart = 0;
    long long loopLength = 0;  // 0: not a loop
    // The frames that play once round the loop (or the whole file when it is no loop).
    Audio Loop() const;
};

class Ogg {
public:
    // Frames of context on each side of a loop: more than one long Vorbis block.
    static constexpr std::size_t kLoopContext = 4096;
    static constexpr float kQuality = 0.3f;

    // `withContext` false encodes the loop plainly, for comparison: the file is the loop alone.
    static std::vector<std::uint8_t> Encode(const Audio& audio, bool loop, float quality = kQuality,
                                            bool withContext = true);
    static std::optional<Decoded> Decode(const std::vector<std::uint8_t>& bytes, std::string& error);
    static bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
};

}  // namespace Quillmoor::Synth
