/*
 * Tries the sources for a pictures folder in a fixed order: the environment variable, then the
 * user-dirs.dirs file, then the caller's fallback. The first two go through the same check, which
 * creates a missing folder, so a folder from them exists on return, while the fallback is handed
 * back unchecked. Parsing works on plain text with the home folder passed in, apart from reading
 * the file.
 */
#include "game/services/PicturesFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// getenv gives null for an unset variable, so here unset and set to nothing both become an empty
// string.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// An empty path is refused silently, because it only means that the source names nothing; a
// relative path is refused with a warning.
bool UsableFolder(const fs::path& folder, const char* from) {
    if (folder.empty() || !folder.is_absolute()) {
        if (!folder.empty())
            Engine::Log::Warning(std::string(from) + " names \"" + folder.string() +
                                 "\", which is not an absolute path");
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        Engine::Log::Warning(std::string(from) + ": the folder \"" + folder.string() + "\" cannot be made");
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> PicturesFolder::FromUserDirs(std::string_view text, const fs::path& home) {
    std::optional<fs::path> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::string_view l = Trim(line);
        constexpr std::string_view key = "XDG_PICTURES_DIR";
        // Comment lines and other keys drop out here; a longer key with the same beginning drops
        // out at the test for '=' below.
        if (!l.starts_with(key)) continue;
        l = Trim(l.substr(key.size()));
        if (!l.starts_with('=')) continue;
        l = Trim(l.substr(1));
        if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
        l = l.substr(1, l.size() - 2);
        std::string value;
        for (std::size_t i = 0; i < l.size(); ++i) {
            // A backslash is dropped and the character after it taken as it is, so \$ becomes $; a
            // lone backslash at the end stays.
            if (l[i] == '\\' && i + 1 < l.size()) ++i;
            value += l[i];
        }
        // The format allows only these two forms; the last line naming the key wins.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (home.empty()) continue;
            // "$HOME" has five characters, so "$HOME/Pictures" leaves "/Pictures". The leading
            // slash must go too, since joining an absolute path would replace home instead of
            // extending it.
            std::string rest = value.substr(5);
            found = rest.empty() ? home : home / fs::path(rest).relative_path();
        } else if (value.starts_with('/')) {
            found = fs::path(value);
        }
    }
    return found;
}

fs::path PicturesFolder::Resolve(const fs::path& fallback) {
    const fs::path env = Env("XDG_PICTURES_DIR");
    if (UsableFolder(env, "XDG_PICTURES_DIR")) return env;

    const fs::path home = Env("HOME");
    fs::path config = Env("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME gives way to .config under home; with no home either,
    // the file is not looked for.
    if (!config.is_absolute()) config = home.empty() ? fs::path() : home / ".config";
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            auto fromFile = FromUserDirs(text.str(), home);
            if (fromFile && UsableFolder(*fromFile, "user-dirs.dirs XDG_PICTURES_DIR")) return *fromFile;
        }
    }
    return fallback;
}
