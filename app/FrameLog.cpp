#include "app/FrameLog.h"

#include <chrono>

namespace Quillmoor::App {

bool FrameLog::Open(const std::filesystem::path& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    out_ << "# start_us duration_us scene pictures_made pictures_read drew\n";
    out_.flush();
    return static_cast<bool>(out_);
}

std::int64_t FrameLog::NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameLog::Frame(std::int64_t start, std::int64_t end, std::string_view scene, long long made, long long read,
                     bool drew) {
    if (!out_.is_open()) return;
    out_ << start << ' ' << (end - start) << ' ' << (scene.empty() ? std::string_view("-") : scene) << ' ' << made
         << ' ' << read << ' ' << (drew ? 1 : 0) << '\n';
    // Now and then, so that a reader sees the frames while the game runs; a write every second
    // or so costs nothing a frame would notice.
    if (++unflushed_ >= 40) {
        out_.flush();
        unflushed_ = 0;
    }
}

}  // namespace Quillmoor::App
