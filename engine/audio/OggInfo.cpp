// libvorbisfile reads the headers and finds the last granule; nothing is decoded.
#include "engine/audio/OggInfo.h"

#include <vorbis/vorbisfile.h>

#include <cstdlib>

namespace Engine {

namespace {

long long Tag(vorbis_comment* vc, const char* name) {
    const char* v = vc != nullptr ? vorbis_comment_query(vc, name, 0) : nullptr;
    return v != nullptr ? std::atoll(v) : 0;
}

}  // namespace

std::optional<OggInfo> OggInfo::Read(const std::filesystem::path& path, std::string* error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        if (error != nullptr) *error = "not an Ogg Vorbis file (" + path.string() + ")";
        return std::nullopt;
    }
    OggInfo info;
    const vorbis_info* vi = ov_info(&vf, -1);
    info.channels = vi != nullptr ? vi->channels : 0;
    info.sampleRate = vi != nullptr ? static_cast<int>(vi->rate) : 0;
    info.frames = ov_pcm_total(&vf, -1);
    info.loopStart = Tag(ov_comment(&vf, -1), "LOOPSTART");
    info.loopLength = Tag(ov_comment(&vf, -1), "LOOPLENGTH");
    ov_clear(&vf);
    std::string reason;
    if (info.channels <= 0 || info.sampleRate <= 0 || info.frames <= 0)
        reason = "no samples";
    else if (info.loopStart < 0 || info.loopLength < 0 || info.loopStart + info.loopLength > info.frames)
        reason = "loop " + std::to_string(info.loopStart) + "+" + std::to_string(info.loopLength) +
                 " runs past the file's " + std::to_string(info.frames) + " frames";
    if (!reason.empty()) {
        if (error != nullptr) *error = reason + " (" + path.string() + ")";
        return std::nullopt;
    }
    return info;
}

}  // namespace Engine
