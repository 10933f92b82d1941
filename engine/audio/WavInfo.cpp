// Walks the RIFF chunks of a WAV file: "fmt " gives the format, "data" the sample bytes. Only
// the header is read; a data chunk longer than the file (a writer that died) counts what is there.
#include "engine/audio/WavInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace Engine {

namespace {

std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

std::optional<WavInfo> Fail(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<WavInfo> WavInfo::Parse(std::string_view b, std::string* error) { return Parse(b, b.size(), error); }

std::optional<WavInfo> WavInfo::Parse(std::string_view b, std::uint64_t fileSize, std::string* error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return Fail(error, "not a RIFF WAVE file");
    WavInfo info;
    bool haveFormat = false;
    int blockAlign = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        std::uint64_t size = U32(b, at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return Fail(error, "truncated fmt chunk");
            info.format = U16(b, body);
            info.channels = U16(b, body + 2);
            info.sampleRate = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            info.bitsPerSample = U16(b, body + 14);
            if (info.format == 0xFFFE && size >= 26 && body + 26 <= b.size()) info.format = U16(b, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Fail(error, "data chunk before fmt chunk");
            if (info.channels <= 0 || info.sampleRate <= 0 || blockAlign <= 0)
                return Fail(error, "fmt chunk with no channels, rate or block size");
            std::uint64_t present = fileSize > body ? std::min<std::uint64_t>(size, fileSize - body) : 0;
            info.frames = static_cast<long long>(present / static_cast<std::uint64_t>(blockAlign));
            info.dataOffset = body;
            return info;
        }
        at = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are word aligned
        if (at < body) break;
    }
    return Fail(error, haveFormat ? "no data chunk" : "no fmt chunk");
}

std::optional<WavInfo> WavInfo::Read(const std::filesystem::path& path, std::string* error) {
    // Plain calls: a clip's length is read the first time it plays, inside a frame.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return Fail(error, "cannot open " + path.string());
    }
    const auto total = static_cast<std::uint64_t>(st.st_size);
    // Headers are small: 4 KiB nearly always holds one, and 64 KiB covers any metadata chunks a
    // tool puts before "data".
    std::optional<WavInfo> info;
    std::string head;
    for (std::size_t want : {std::size_t{4 * 1024}, std::size_t{64 * 1024}}) {
        if (!head.empty() && head.size() >= total) break;  // the whole file was read already
        head.assign(want, '\0');
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd, head.data() + got, want - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        head.resize(got);
        info = Parse(head, total, error);
        if (info) break;
    }
    ::close(fd);
    if (!info && error != nullptr) *error += " (" + path.string() + ")";
    return info;
}

}  // namespace Engine
