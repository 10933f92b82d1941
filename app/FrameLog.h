// --frame-log: one line per frame drawn in the window, for timing screen changes from outside
// (bench/screen-changes). The log only watches; it takes no part in what a frame does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace Quillmoor::App {

class FrameLog {
public:
    // False when the file cannot be written.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return out_.is_open(); }

    // Microseconds on the steady clock (CLOCK_MONOTONIC on Linux, which another process can
    // read too), so that a driver can line frames up with what it did.
    static std::int64_t NowMicros();

    // One frame: when it started and ended on the steady clock, the scene it ended on, the
    // pictures the frame made (those read back from the disk cache included) and read back, and
    // whether it drew.
    void Frame(std::int64_t start, std::int64_t end, std::string_view scene, long long made, long long read, bool drew);

private:
    std::ofstream out_;
    int unflushed_ = 0;
};

}  // namespace Quillmoor::App
