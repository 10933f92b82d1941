// The format, length and loop of an Ogg Vorbis file, read from its headers without decoding the
// music. A loop is named by the tags LOOPSTART and LOOPLENGTH, in frames: it plays from
// LOOPSTART and goes back there after LOOPLENGTH frames; the frames around it are the encoder's
// context, so that both sides of the seam decode cleanly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

struct OggInfo {
    int channels = 0;
    int sampleRate = 0;
    long long frames = 0;  // the whole file
    long long loopStart = 0;
    long long loopLength = 0;  // 0: no loop tags, the whole file is the sound

    // The frames that play once: the loop, or the whole file.
    long long PlayedFrames() const { return loopLength > 0 ? loopLength : frames; }
    long long PlayedStart() const { return loopLength > 0 ? loopStart : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(PlayedFrames()) / sampleRate : 0; }

    // Nothing, with the reason in `error`, for a missing or damaged file or a loop that runs
    // past the file's end.
    static std::optional<OggInfo> Read(const std::filesystem::path& path, std::string* error = nullptr);
};

}  // namespace Engine
