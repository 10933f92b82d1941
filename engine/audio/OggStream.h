// Decodes an Ogg Vorbis sound a little at a time, as it plays, going back to its loop start at
// its loop end without a gap: a loop's frames come out round and round exactly as encoded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/OggInfo.h"

namespace Engine {

class OggStream {
public:
    // Nothing, with the reason in `error`, for a missing or damaged file.
    static std::unique_ptr<OggStream> Open(const std::filesystem::path& path, std::string* error = nullptr);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    const OggInfo& info() const { return info_; }
    // Moves to `frame` frames into the sound as it plays (from its loop start), wrapped round the
    // loop when `loop`. False past the end of a sound that does not loop, or on a damaged file.
    bool Seek(long long frame, bool loop);
    // Up to `frames` interleaved frames into `out`; 0 at the end of a sound that does not loop
    // (or of a damaged one). A loop never ends.
    long Read(float* out, long frames, bool loop);

private:
    OggStream() = default;
    struct File;
    std::unique_ptr<File> file_;
    OggInfo info_;
    long long position_ = 0;  // the next frame of the file
    bool ended_ = false;
};

}  // namespace Engine
