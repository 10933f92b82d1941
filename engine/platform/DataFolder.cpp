// The data folder's location rules, shared by the game and the tools.
#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset, so the next rule applies. The pointer refers
// to the environment itself, so callers copy it into a path at once.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

fs::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return fs::path(home);
    // Covers processes started without HOME by asking the user database; the working directory is
    // the last resort.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir);
    }
    return fs::current_path();
}

}  // namespace

fs::path DataFolder::Resolve(std::string_view dataDirFlag) {
    // The flag and QUILLMOOR_DATA_DIR name the folder itself, so no "quillmoor" is appended,
    // unlike the two shared locations below.
    if (!dataDirFlag.empty()) return fs::path(std::string(dataDirFlag));
    if (const char* dir = NonEmptyEnv("QUILLMOOR_DATA_DIR")) return fs::path(dir);
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return fs::path(xdg) / "quillmoor";
    return HomeFolder() / ".local" / "share" / "quillmoor";
}

fs::path DataFolder::DefaultDataDir(std::string_view dataDirFlag) {
    fs::path dir = Resolve(dataDirFlag);
    std::error_code ec;
    // The error_code form reports failure without throwing, and an existing folder is no error.
    fs::create_directories(dir, ec);
    if (ec) Log::Error("data folder " + dir.string() + " cannot be created: " + ec.message());
    return dir;
}

}  // namespace Engine
