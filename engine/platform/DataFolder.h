// Where saved progress lives: the --data-dir flag, else QUILLMOOR_DATA_DIR, else
// $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
#pragma once

#include <filesystem>
#include <string_view>

namespace Engine {

class DataFolder {
public:
    // The data folder for the given --data-dir value (empty when the flag was not given),
    // without touching the file system.
    static std::filesystem::path Resolve(std::string_view dataDirFlag = {});

    // Resolve, then create the folder if needed; a folder that cannot be created logs an error
    // naming it (the store then reports what it can and cannot do there).
    static std::filesystem::path DefaultDataDir(std::string_view dataDirFlag = {});
};

}  // namespace Engine
