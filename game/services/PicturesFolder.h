// Where a desktop share puts its screenshot: the user's pictures folder as the XDG user
// directories name it, else the game's data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

class PicturesFolder {
public:
    PicturesFolder() = delete;

    // XDG_PICTURES_DIR from the environment, else from user-dirs.dirs in the configuration
    // folder, when it names an absolute folder that exists or can be made; else `fallback`.
    static std::filesystem::path Resolve(const std::filesystem::path& fallback);

    // The XDG_PICTURES_DIR line of a user-dirs.dirs text ("$HOME/Pictures" or an absolute path,
    // in double quotes); empty when there is none or it is not in that form.
    static std::optional<std::filesystem::path> FromUserDirs(std::string_view text, const std::filesystem::path& home);
};
