// 16-bit PCM WAV, the one format SDL_mixer plays without an extra codec.
#pragma once

#include "tools/synth/Renderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Synth {

class Wav {
public:
    static std::vector<std::uint8_t> Encode(const Audio& audio);
    // Writes through a temporary file and renames it, so a failed build never leaves half a file.
    static bool Write(const std::string& path, const Audio& audio, std::string& error);
    // 16-bit PCM files only, as Encode writes them; false with the reason otherwise.
    static bool Read(const std::string& path, Audio& audio, std::string& error);
};

}  // namespace Quillmoor::Synth
