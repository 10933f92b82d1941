// Level file format: parse with the loader's checks, write in the same shape the game reads.
#include "tools/levels/LevelFile.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Quillmoor::Levels {

namespace {

using nlohmann::json;

struct Reader {
    const std::string& name;
    std::string& error;

    bool Fail(const std::string& place, const std::string& what) {
        error = name + ": " + place + ": " + what;
        return false;
    }

    static std::string TypeName(const json& v) {
        if (v.is_null()) return "null";
        if (v.is_boolean()) return "a boolean";
        if (v.is_number_integer()) return "an integer";
        if (v.is_number()) return "a number with a fraction";
        if (v.is_string()) return "a string";
        if (v.is_array()) return "an array";
        return "an object";
    }

    bool Member(const json& obj, const std::string& place, const char* key, const json*& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return Fail(place.empty() ? key : place + "." + key, "missing member");
        out = &*it;
        return true;
    }

    // Only a JSON integer counts: floats and booleans are refused, not converted.
    bool Int(const json& obj, const std::string& place, const char* key, int& out, long long lo, long long hi) {
        const json* v = nullptr;
        if (!Member(obj, place, key, v)) return false;
        const std::string where = place.empty() ? key : place + "." + key;
        if (!v->is_number_integer()) return Fail(where, "expected an integer, found " + TypeName(*v));
        long long value = 0;
        if (v->is_number_unsigned()) {
            const auto u = v->get<unsigned long long>();
            if (u > static_cast<unsigned long long>(hi))
                return Fail(where, "value " + std::to_string(u) + " out of range " + std::to_string(lo) + ".." +
                                       std::to_string(hi));
            value = static_cast<long long>(u);
        } else {
            value = v->get<long long>();
        }
        if (value < lo || value > hi)
            return Fail(where, "value " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." +
                                   std::to_string(hi));
        out = static_cast<int>(value);
        return true;
    }

    bool Bool(const json& obj, const std::string& place, const char* key, bool& out) {
        const json* v = nullptr;
        if (!Member(obj, place, key, v)) return false;
        if (!v->is_boolean()) return Fail(place + "." + key, "expected a boolean, found " + TypeName(*v));
        out = v->get<bool>();
        return true;
    }

    bool String(const json& obj, const std::string& place, const char* key, std::string& out) {
        const json* v = nullptr;
        if (!Member(obj, place, key, v)) return false;
        if (!v->is_string()) return Fail(place + "." + key, "expected a string, found " + TypeName(*v));
        out = v->get<std::string>();
        return true;
    }

    bool Typed(const json& obj, const char* key, bool wantArray, const json*& out) {
        if (!Member(obj, "", key, out)) return false;
        if (wantArray ? !out->is_array() : !out->is_object())
            return Fail(
                key, std::string("expected ") + (wantArray ? "an array" : "an object") + ", found " + TypeName(*out));
        return true;
    }
};

constexpr long long kCoordLimit = 1000000;

}  // namespace

bool ParseLevel(const std::string& text, const std::string& name, Level& level, std::string& error) {
    Reader r{name, error};
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        return r.Fail("invalid JSON", std::string("at byte ") + std::to_string(e.byte));
    }
    if (!root.is_object()) return r.Fail("(top)", "expected an object, found " + Reader::TypeName(root));

    level = Level{};
    const json *size = nullptr, *info = nullptr, *solution = nullptr, *board = nullptr;
    if (!r.Typed(root, "size", false, size)) return false;
    if (!r.Int(*size, "size", "x", level.sizeX, kMinSize, kMaxSize)) return false;
    if (!r.Int(*size, "size", "y", level.sizeY, kMinSize, kMaxSize)) return false;
    if (!r.Typed(root, "level_info", false, info)) return false;
    // The pack selects one of the eight pack looks.
    if (!r.Int(*info, "level_info", "pack_id", level.packId, 1, 8)) return false;
    if (!r.Int(*info, "level_info", "level_id", level.levelId, -kCoordLimit, kCoordLimit)) return false;
    if (!r.Bool(*info, "level_info", "isTutorial", level.isTutorial)) return false;

    if (!r.Typed(root, "solution", true, solution)) return false;
    for (std::size_t i = 0; i < solution->size(); ++i) {
        const std::string place = "solution[" + std::to_string(i) + "]";
        const json& s = (*solution)[i];
        if (!s.is_object()) return r.Fail(place, "expected an object, found " + Reader::TypeName(s));
        Move m;
        std::string dir;
        // Moves may start in a border column: x runs from -1 to size.x.
        if (!r.Int(s, place, "x", m.x, -1, level.sizeX)) return false;
        if (!r.Int(s, place, "y", m.y, 0, level.sizeY - 1)) return false;
        if (!r.String(s, place, "direction", dir)) return false;
        if (!ParseDirection(dir, m.direction))
            return r.Fail(place + ".direction", "unknown direction \"" + dir + "\" (left, right, up or down)");
        level.solution.push_back(m);
    }

    if (!r.Typed(root, "board", true, board)) return false;
    std::map<std::pair<int, int>, std::size_t> seen;
    for (std::size_t i = 0; i < board->size(); ++i) {
        const std::string place = "board[" + std::to_string(i) + "]";
        const json& b = (*board)[i];
        if (!b.is_object()) return r.Fail(place, "expected an object, found " + Reader::TypeName(b));
        Placed p;
        std::string type;
        if (!r.Int(b, place, "x", p.x, 0, level.sizeX - 1)) return false;
        if (!r.Int(b, place, "y", p.y, 0, level.sizeY - 1)) return false;
        if (!r.String(b, place, "type", type)) return false;
        if (!ParseElement(type, p.type)) return r.Fail(place + ".type", "unknown element \"" + type + "\"");
        auto [it, fresh] = seen.emplace(std::make_pair(p.x, p.y), i);
        if (!fresh)
            return r.Fail(place, "two blocks in cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                     "), also board[" + std::to_string(it->second) + "]");
        level.blocks.push_back(p);
    }
    return true;
}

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
        s += i ? ",\n    " : "\n    ";
        s += "{\"x\": " + std::to_string(moves[i].x) + ", \"y\": " + std::to_string(moves[i].y) +
             ", \"direction\": \"" + DirectionName(moves[i].direction) + "\"}";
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
        const long long n = cut < stem.size() && stem.size() - cut < 12 ? std::stoll(stem.substr(cut)) : -1;
        return std::make_tuple(p.parent_path().string(), stem.substr(0, cut), n, stem);
    };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) { return keyOf(a) < keyOf(b); });
    return files;
}

}  // namespace Quillmoor::Levels
