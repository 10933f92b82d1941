// The format and length of a WAV file, read from its RIFF header without decoding the samples,
// so that every mixer (and code that runs without one) agrees on a clip's length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct WavInfo {
    int format = 0;  // 1 PCM, 3 float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    long long frames = 0;
    std::uint64_t dataOffset = 0;  // where the samples start in the file

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }

    // Nothing, with the reason in `error`, for a file that is missing, truncated or not a WAV.
    static std::optional<WavInfo> Read(const std::filesystem::path& path, std::string* error = nullptr);
    static std::optional<WavInfo> Parse(std::string_view bytes, std::string* error = nullptr);
    // `head` is the file's beginning, `fileSize` its whole size (the data chunk may run past head).
    static std::optional<WavInfo> Parse(std::string_view head, std::uint64_t fileSize, std::string* error = nullptr);
};

}  // namespace Engine
