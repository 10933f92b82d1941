// Text resources by name from the assets folder. Names come from data and scripts, so every one is
// checked before it touches the file system.
#include "engine/platform/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

#ifndef QM_BUILD_ASSETS_DIR
#define QM_BUILD_ASSETS_DIR ""
#endif

namespace Engine {

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

enum class Read { Done, NotAFile, Failed };

// The whole file in one open, fstat and read: the type check is made on the open file, and levels
// and tables are read often enough at start-up for the saved calls to count.
Read ReadWhole(const fs::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IsRegularFile(path) ? Read::Failed : Read::NotAFile;
    struct stat info {};
    Read result = Read::Failed;
    if (::fstat(fd, &info) != 0) {
        result = Read::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = Read::NotAFile;
    } else {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        // A file that shrank while read is cut where it ended; one that grew is read as it was.
        text.resize(done);
        result = done == static_cast<std::size_t>(info.st_size) ? Read::Done : Read::Failed;
    }
    ::close(fd);
    return result;
}

}  // namespace

Resources::Resources(fs::path root) : root_(std::move(root)) {}

fs::path Resources::FindAssetsRoot() {
    for (const char* variable : {"QM_ASSETS", "QUILLMOOR_ASSETS"}) {
        if (const char* env = std::getenv(variable); env != nullptr && *env != '\0') return fs::path(env);
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path nextToExe = exe.parent_path() / "assets";
        if (IsDirectory(nextToExe)) return nextToExe;
    }
    return fs::path(QM_BUILD_ASSETS_DIR);
}

std::string Resources::Validate(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "NUL in name";
    if (name.find('\\') != std::string_view::npos) return "backslash in name";
    if (name.front() == '/') return "absolute path";
    // Any ".." component could leave the folder; a dotted file name such as "a..b" is harmless but
    // no resource needs one, so the simple rule is kept.
    if (name.find("..") != std::string_view::npos) return "\"..\" in name";
    return {};
}

namespace {

// The name as it can appear in a log line: NULs and control characters shown escaped.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool Refused(std::string_view name) {
    const std::string reason = Resources::Validate(name);
    if (reason.empty()) return false;
    Log::Error("resource \"" + Printable(name) + "\" refused: " + reason);
    return true;
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    if (Refused(name)) return std::nullopt;
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    const std::string base(name);
    for (const char* ext : {".json", ".txt", ""}) {
        std::string text;
        switch (ReadWhole(root_ / (base + ext), text)) {
            case Read::Done:
                return text;
            case Read::Failed:
                return std::nullopt;
            case Read::NotAFile:
                break;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::Resolve(std::string_view relativePath) const {
    if (Refused(relativePath)) return std::nullopt;
    fs::path path = root_ / std::string(relativePath);
    if (!IsRegularFile(path)) return std::nullopt;
    return path;
}

}  // namespace Engine
