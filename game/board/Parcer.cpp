// Level text to level model. The files are ours, but a broken one must cost a clear log line,
// never a crash or a half-built board, so every member is checked for presence and JSON type
// before it is read (nlohmann's get<int>() would turn floats and booleans into integers).
#include "game/board/Parcer.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/board/ElementNames.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"

namespace {

using Json = nlohmann::json;

// The DOM builder, but it keeps the parse error's text instead of throwing it.
class QuietDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit QuietDomParser(Json& target) : json_sax_dom_parser(target, false) {}

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/, const Exception& ex) {
        message = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
        if (auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
            message.erase(0, end + 2);
        }
        return false;
    }

    std::string message;
};

std::string Quoted(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::number_float: return "a float";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        default: return "an unusable value";
    }
}

// Reads members with their place in the text; the first fault is kept and ends the load.
class Reader {
public:
    std::string place;
    std::string fault;

    bool Fail(const std::string& where, const std::string& what) {
        place = where;
        fault = what;
        return false;
    }

    const Json* Member(const Json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(where, "missing");
            return nullptr;
        }
        return &*it;
    }

    bool Int(const Json& object, const char* key, const std::string& prefix, int& out) {
        const std::string where = prefix + key;
        const Json* value = Member(object, key, where);
        if (value == nullptr) return false;
        if (!value->is_number_integer()) return Fail(where, "expected an integer, found " + Describe(*value));
        if (value->is_number_unsigned()) {
            const auto v = value->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(INT_MAX)) return Fail(where, std::to_string(v) + " is out of range");
            out = static_cast<int>(v);
            return true;
        }
        const auto v = value->get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return Fail(where, std::to_string(v) + " is out of range");
        out = static_cast<int>(v);
        return true;
    }

    bool Bool(const Json& object, const char* key, const std::string& prefix, bool& out) {
        const std::string where = prefix + key;
        const Json* value = Member(object, key, where);
        if (value == nullptr) return false;
        if (!value->is_boolean()) return Fail(where, "expected a boolean, found " + Describe(*value));
        out = value->get<bool>();
        return true;
    }

    bool String(const Json& object, const char* key, const std::string& prefix, std::string& out) {
        const std::string where = prefix + key;
        const Json* value = Member(object, key, where);
        if (value == nullptr) return false;
        if (!value->is_string()) return Fail(where, "expected a string, found " + Describe(*value));
        out = value->get<std::string>();
        return true;
    }

    const Json* Object(const Json& parent, const char* key) {
        const Json* value = Member(parent, key, key);
        if (value == nullptr) return nullptr;
        if (!value->is_object()) {
            Fail(key, "expected an object, found " + Describe(*value));
            return nullptr;
        }
        return value;
    }

    const Json* Array(const Json& parent, const char* key) {
        const Json* value = Member(parent, key, key);
        if (value == nullptr) return nullptr;
        if (!value->is_array()) {
            Fail(key, "expected an array, found " + Describe(*value));
            return nullptr;
        }
        return value;
    }
};

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

bool Inside(const Parcer::Size& size, int x, int y) { return x >= 0 && x < size.x && y >= 0 && y < size.y; }

// Fills `model` from the parsed text; false with the fault in `reader` otherwise.
bool Fill(const Json& root, Parcer::ModelJson& model, Reader& reader) {
    if (!root.is_object()) return reader.Fail("level", "expected an object, found " + Describe(root));

    const Json* size = reader.Object(root, "size");
    if (size == nullptr || !reader.Int(*size, "x", "size.", model.size.x) || !reader.Int(*size, "y", "size.", model.size.y)) {
        return false;
    }
    for (auto [value, where] : {std::pair{model.size.x, "size.x"}, std::pair{model.size.y, "size.y"}}) {
        if (value < Parcer::MinBoardSide || value > Parcer::MaxBoardSide) {
            return reader.Fail(where, std::to_string(value) + " is outside " + std::to_string(Parcer::MinBoardSide) +
                                          " to " + std::to_string(Parcer::MaxBoardSide));
        }
    }

    const Json* info = reader.Object(root, "level_info");
    if (info == nullptr || !reader.Int(*info, "pack_id", "level_info.", model.levelInfo.pack_id) ||
        !reader.Int(*info, "level_id", "level_info.", model.levelInfo.level_id) ||
        !reader.Bool(*info, "isTutorial", "level_info.", model.levelInfo.isTutorial)) {
        return false;
    }
    // The pack number picks pictures, effects and music by pack_id - 1.
    if (model.levelInfo.pack_id < 1) {
        return reader.Fail("level_info.pack_id", std::to_string(model.levelInfo.pack_id) + " is below 1");
    }

    const std::string board = " board";
    const std::string boardSize = std::to_string(model.size.x) + " x " + std::to_string(model.size.y);

    const Json* solution = reader.Array(root, "solution");
    if (solution == nullptr) return false;
    model.solutions.resize(solution->size());
    for (std::size_t i = 0; i < solution->size(); ++i) {
        const std::string where = "solution[" + std::to_string(i) + "]";
        const Json& element = (*solution)[i];
        if (!element.is_object()) return reader.Fail(where, "expected an object, found " + Describe(element));
        Parcer::SolutionObject& move = model.solutions[i];
        if (!reader.Int(element, "x", where + ".", move.x) || !reader.Int(element, "y", where + ".", move.y) ||
            !reader.String(element, "direction", where + ".", move.direction)) {
            return false;
        }
        if (!Inside(model.size, move.x, move.y)) {
            return reader.Fail(where, Cell(move.x, move.y) + " is outside the " + boardSize + board);
        }
    }

    const Json* blocks = reader.Array(root, "board");
    if (blocks == nullptr) return false;
    model.blocks.resize(blocks->size());
    std::map<std::pair<int, int>, std::size_t> taken;
    for (std::size_t i = 0; i < blocks->size(); ++i) {
        const std::string where = "board[" + std::to_string(i) + "]";
        const Json& element = (*blocks)[i];
        if (!element.is_object()) return reader.Fail(where, "expected an object, found " + Describe(element));
        Parcer::BlockObject& block = model.blocks[i];
        if (!reader.Int(element, "x", where + ".", block.x) || !reader.Int(element, "y", where + ".", block.y) ||
            !reader.String(element, "type", where + ".", block.type)) {
            return false;
        }
        if (!ParseElementName(block.type)) return reader.Fail(where + ".type", "unknown element " + Quoted(block.type));
        if (!Inside(model.size, block.x, block.y)) {
            return reader.Fail(where, Cell(block.x, block.y) + " is outside the " + boardSize + board);
        }
        auto [it, fresh] = taken.emplace(std::pair{block.x, block.y}, i);
        if (!fresh) {
            return reader.Fail(where, Cell(block.x, block.y) + " already holds board[" + std::to_string(it->second) + "]");
        }
    }
    return true;
}

}  // namespace

Parcer& Parcer::Instance() {
    static Parcer instance;
    return instance;
}

Parcer::ModelPtr Parcer::modelJson() {
    if (!_modelJson) _modelJson = LoadModels(GameController::numberLevel);
    return _modelJson;
}

void Parcer::SetModelJson(ModelPtr model) { _modelJson = std::move(model); }

std::string Parcer::ResourceName(int level) { return "Levels/Level_" + std::to_string(level); }

Parcer::ModelPtr Parcer::ParseLevel(std::string_view text, std::string_view resourceName) {
    Json root;
    QuietDomParser sax(root);
    if (!Json::sax_parse(text, &sax)) {
        Engine::Log::Error(std::string(resourceName) + ": invalid JSON: " + sax.message);
        return nullptr;
    }
    auto model = std::make_shared<ModelJson>();
    Reader reader;
    if (!Fill(root, *model, reader)) {
        Engine::Log::Error(std::string(resourceName) + ": " + reader.place + ": " + reader.fault);
        return nullptr;
    }
    return model;
}

Parcer::ModelPtr Parcer::LoadModels(int level) {
    if (level > CountLevels) {
        LoadSaveManager& progress = LoadSaveManager::GetInstance();
        int endless = progress.EndlessLevel();
        // The system only ever stores -1 or a drawn level; anything else would load no board.
        if (endless != -1 && (endless < 1 || endless > CountLevels)) {
            Engine::Log::Warning("stored endless level " + std::to_string(endless) + " is not a level; drawing again");
            endless = -1;
        }
        if (endless == -1) {
            endless = Engine::Random::Shared().RangeInclusive(EndlessLevelMinRandom, CountLevels);
            progress.SetEndlessLevel(endless);
        }
        level = endless;
    }
    const std::string name = ResourceName(level);
    Engine::Resources* resources = Engine::Runtime::Current().resources;
    if (resources == nullptr) return nullptr;
    std::optional<std::string> text = resources->LoadText(name);
    if (!text) return nullptr;
    return ParseLevel(*text, name);
}

int Parcer::GetMaxSizeMatrix() {
    int largest = 0;
    for (int level = 1; level <= CountLevels; ++level) {
        ModelPtr model = LoadModels(level);
        if (!model) continue;
        const int cells = model->size.y * (model->size.x + 2);
        if (cells > largest) largest = cells;
    }
    return largest;
}
