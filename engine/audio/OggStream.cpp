// libvorbisfile's sample-exact seek takes a loop back to its start; the frames after the loop end
// in the file are only the encoder's context and are never played.
#include "engine/audio/OggStream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace Engine {

struct OggStream::File {
    OggVorbis_File vf{};
    ~File() { ov_clear(&vf); }
};

std::unique_ptr<OggStream> OggStream::Open(const std::filesystem::path& path, std::string* error) {
    auto info = OggInfo::Read(path, error);
    if (!info) return nullptr;
    std::unique_ptr<OggStream> s(new OggStream);
    s->info_ = *info;
    auto file = std::make_unique<File>();
    if (ov_fopen(path.c_str(), &file->vf) != 0) {
        if (error != nullptr) *error = "cannot open " + path.string();
        return nullptr;
    }
    s->file_ = std::move(file);
    s->position_ = 0;
    if (!s->Seek(0, false)) {
        if (error != nullptr) *error = "cannot seek in " + path.string();
        return nullptr;
    }
    return s;
}

OggStream::~OggStream() = default;

bool OggStream::Seek(long long frame, bool loop) {
    const long long length = info_.PlayedFrames();
    if (frame < 0 || length <= 0) return false;
    if (loop) frame %= length;
    if (frame >= length) {
        ended_ = true;
        return false;
    }
    const long long at = info_.PlayedStart() + frame;
    if (ov_pcm_seek(&file_->vf, at) != 0) {
        ended_ = true;
        return false;
    }
    position_ = at;
    ended_ = false;
    return true;
}

long OggStream::Read(float* out, long frames, bool loop) {
    const long long end = info_.PlayedStart() + info_.PlayedFrames();
    const int channels = info_.channels;
    long done = 0;
    int stalls = 0;  // a damaged file must not spin its reader
    while (done < frames && !ended_ && stalls < 4) {
        if (position_ >= end) {
            if (!loop || ov_pcm_seek(&file_->vf, info_.PlayedStart()) != 0) {
                ended_ = true;
                break;
            }
            position_ = info_.PlayedStart();
        }
        const int want = static_cast<int>(std::min<long long>(frames - done, end - position_));
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file_->vf, &pcm, want, &section);
        if (n <= 0) {
            if (n == 0) position_ = end;  // the file ended before its tags said: wrap or stop there
            ++stalls;
            continue;
        }
        stalls = 0;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) out[(done + i) * channels + c] = pcm[c][i];
        done += n;
        position_ += n;
    }
    return done;
}

}  // namespace Engine
