// The pictures folder named in an XDG user-dirs file: the line, its quoting and $HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "game/services/PicturesFolder.h"

namespace {

// Passes small user-dirs texts to PicturesFolder::FromUserDirs with "/home/p" as the home folder
// and compares the path returned. Spaces around the parts and a carriage return are tolerated, and
// an escaped quote is unescaped.
TEST(PicturesFolderTest, UserDirsLine) {
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> expected;
    };
    // A comment line, a relative path, a value without quotes and a longer key name such as
    // XDG_PICTURES_DIRS all give no path.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"  XDG_PICTURES_DIR = \"$HOME/Bilder\"  \r\n", "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME\"", "/home/p"},
        {"XDG_PICTURES_DIR=\"$HOME/My\\\"Pics\"", "/home/p/My\"Pics"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/p/Fotos"},
        {"# XDG_PICTURES_DIR=\"$HOME/Old\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/path\"", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
        {"XDG_PICTURES_DIRS=\"$HOME/Pictures\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PicturesFolder::FromUserDirs(c.text, "/home/p"), c.expected) << c.text;
}

}  // namespace
