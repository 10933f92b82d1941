// Level files: read through the game's level reader, written in the same shape the game reads.
#include "tools/levels/LevelFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Quillmoor::Levels {

// Turns level text into Level values and back, and finds the files to work on. LoadLevel reads a
// whole file into memory and hands it to ParseLevel, which leaves the format to ReadLevel and adds
// the display name to the fault's message. SaveLevel builds the complete text through WriteLevel
// before writing it out. Readers and writers return false on failure, CollectLevelFiles reports
// through its error string, and the error is left untouched on success.
bool ParseLevel(const std::string& text, const std::string& name, Level& level, std::string& error) {
    LevelError fault;
    if (ReadLevel(text, level, fault)) return true;
    error = fault.Message(name);
    return false;
}

// Only the nearest folder is kept; a bare "Level_7.json" has none and gives "Level_7" without a
// slash.
std::string DisplayName(const std::filesystem::path& file) {
    const std::string folder = file.parent_path().filename().string();
    const std::string stem = file.stem().string();
    return folder.empty() ? stem : folder + "/" + stem;
}

bool LoadLevel(const std::filesystem::path& file, Level& level, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = DisplayName(file) + ": cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseLevel(text.str(), DisplayName(file), level, error);
}

Board StartBoard(const Level& level) { return FromLevel(level.sizeX, level.sizeY, level.blocks); }

// The board has a border column on each side that level files don't store. On a board six wide, x
// runs from 1 to 4 and is written as 0 to 3; a block standing in a border column is left out.
std::vector<Placed> BlocksOf(const Board& board) {
    std::vector<Placed> out;
    for (int y = 0; y < board.height; ++y)
        for (int x = 1; x + 1 < board.width; ++x)
            if (board.At(x, y) != kEmpty) out.push_back({x - 1, y, static_cast<Element>(board.At(x, y))});
    return out;
}

std::string WriteSolution(const std::vector<Move>& moves) {
    std::string s = "[";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // The comma goes before each element but the first, so none trails at the end, which JSON
        // forbids.
        s += i ? ",\n    " : "\n    ";
        s += "{\"x\": " + std::to_string(moves[i].x) + ", \"y\": " + std::to_string(moves[i].y) +
             ", \"direction\": \"" + DirectionName(moves[i].dir) + "\"}";
    }
    s += moves.empty() ? "]" : "\n  ]";
    return s;
}

std::string WriteLevel(const Level& level) {
    std::string s = "{\n";
    s += "  \"size\": {\"x\": " + std::to_string(level.sizeX) + ", \"y\": " + std::to_string(level.sizeY) + "},\n";
    s += "  \"level_info\": {\"pack_id\": " + std::to_string(level.packId) +
         ", \"level_id\": " + std::to_string(level.levelId) +
         ", \"isTutorial\": " + (level.isTutorial ? "true" : "false") + "},\n";
    s += "  \"solution\": " + WriteSolution(level.solution) + ",\n";
    s += "  \"board\": [";
    for (std::size_t i = 0; i < level.blocks.size(); ++i) {
        const Placed& p = level.blocks[i];
        s += i ? ",\n    " : "\n    ";
        s += "{\"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + ", \"type\": \"" +
             ElementName(p.type) + "\"}";
    }
    s += level.blocks.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

bool SaveLevel(const std::filesystem::path& file, const Level& level, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    out << WriteLevel(level);
    // Closing flushes the buffer, so a full disk may only show now; testing the stream before this
    // could report a lost write as a success.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> CollectLevelFiles(const std::filesystem::path& path, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // A path that names a file is taken whatever its extension; the .json filter applies only
    // below a folder.
    if (fs::is_regular_file(path, ec)) {
        files.push_back(path);
        return files;
    }
    if (!fs::is_directory(path, ec)) {
        error = path.string() + ": no such file or folder";
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Natural order: the number in the name counts as a number.
    auto keyOf = [](const fs::path& p) {
        const std::string stem = p.stem().string();
        std::size_t cut = stem.size();
        while (cut > 0 && std::isdigit(static_cast<unsigned char>(stem[cut - 1]))) --cut;
        // Eleven digits at most are converted, which fits a long long. A name with no final digits
        // or with twelve or more gets -1 and sorts before its numbered neighbours.
        const long long n = cut < stem.size() && stem.size() - cut < 12 ? std::stoll(stem.substr(cut)) : -1;
        // "Level_2" and "Level_10" share the prefix "Level_" and compare as 2 and 10. The full
        // stem comes last to settle ties such as "Level_2" and "Level_02".
        return std::make_tuple(p.parent_path().string(), stem.substr(0, cut), n, stem);
    };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) { return keyOf(a) < keyOf(b); });
    return files;
}

}  // namespace Quillmoor::Levels
