// Level text to level model. The files are ours, but a broken one must cost a clear log line,
// never a crash or a half-built board, so every member is checked for presence and JSON type
// before it is used. The text goes through an event (SAX) reader straight into a small record of
// the four members: no document tree is built, which keeps loading all levels cheap. Plain text, as
// our tools write it, takes the quick reader; anything else takes nlohmann's parser.
#include "game/board/Parcer.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/PlainJson.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/board/ElementNames.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"

namespace {

using Json = nlohmann::json;

enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Object, Array };

const char* Describe(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "a boolean";
        case Kind::String:
            return "a string";
        case Kind::Float:
            return "a float";
        case Kind::Integer:
        case Kind::Unsigned:
            return "an integer";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
    }
    return "an unusable value";
}

// One value as the level needs it: scalars with their content, containers by kind only.
struct Value {
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    bool boolean = false;
    std::string text;

    static Value Of(Kind k) {
        Value v;
        v.kind = k;
        return v;
    }
};

// An object of such values, members in text order; a repeated key keeps its last value, as in
// a JSON document.
struct Flat {
    std::vector<std::pair<std::string, Value>> members;

    const Value* Find(std::string_view key) const {
        for (const auto& [name, value] : members) {
            if (name == key) return &value;
        }
        return nullptr;
    }
    Value& Set(const std::string& key) {
        for (auto& [name, value] : members) {
            if (name == key) return value = Value{};
        }
        return members.emplace_back(key, Value{}).second;
    }
};

struct Element {
    Kind kind = Kind::Null;
    Flat object;
};

// One of the four members of a level.
struct Section {
    bool present = false;
    Kind kind = Kind::Null;
    Flat object;
    std::vector<Element> elements;

    void Reset(Kind k) {
        *this = Section{};
        present = true;
        kind = k;
    }
};

struct Record {
    bool rootSeen = false;
    Kind root = Kind::Null;
    Section size, levelInfo, solution, board;
};

// Receives the parser's events and keeps only what the level model needs; other members and
// anything nested deeper than the format goes are skipped.
class LevelSax {
public:
    explicit LevelSax(Record& record) : record_(record) { stack_.reserve(8); }

    std::string message;

    bool null() { return Scalar(Value{}); }
    bool boolean(bool b) {
        Value v = Value::Of(Kind::Boolean);
        v.boolean = b;
        return Scalar(std::move(v));
    }
    bool number_integer(std::int64_t i) {
        Value v = Value::Of(Kind::Integer);
        v.integer = i;
        return Scalar(std::move(v));
    }
    bool number_unsigned(std::uint64_t u) {
        Value v = Value::Of(Kind::Unsigned);
        v.unsignedInteger = u;
        return Scalar(std::move(v));
    }
    bool number_float(double /*value*/, const std::string& /*text*/) { return Scalar(Value::Of(Kind::Float)); }
    bool string(std::string& s) {
        Value v = Value::Of(Kind::String);
        v.text = std::move(s);
        return Scalar(std::move(v));
    }
    bool binary(Json::binary_t& /*bytes*/) { return Scalar(Value::Of(Kind::Null)); }

    bool start_object(std::size_t /*elements*/) { return Open(Kind::Object); }
    bool start_array(std::size_t /*elements*/) { return Open(Kind::Array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        if (!stack_.empty()) stack_.back().key = std::move(k);
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/, const Exception& ex) {
        message = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
        if (auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
            message.erase(0, end + 2);
        }
        return false;
    }

private:
    enum class Target { Skip, Root, SectionObject, SectionArray, ElementObject };
    struct Frame {
        Target target = Target::Skip;
        Section* section = nullptr;
        Flat* flat = nullptr;
        std::string key;
    };

    Section* Known(const std::string& key) {
        if (key == "size") return &record_.size;
        if (key == "level_info") return &record_.levelInfo;
        if (key == "solution") return &record_.solution;
        if (key == "board") return &record_.board;
        return nullptr;
    }

    bool Scalar(Value v) {
        if (stack_.empty()) {
            record_.rootSeen = true;
            record_.root = v.kind;
            return true;
        }
        Frame& top = stack_.back();
        switch (top.target) {
            case Target::Root:
                if (Section* s = Known(top.key)) s->Reset(v.kind);
                break;
            case Target::SectionObject:
            case Target::ElementObject:
                top.flat->Set(top.key) = std::move(v);
                break;
            case Target::SectionArray:
                top.section->elements.push_back(Element{v.kind, Flat{}});
                break;
            case Target::Skip:
                break;
        }
        return true;
    }

    bool Open(Kind kind) {
        Frame next;
        if (stack_.empty()) {
            record_.rootSeen = true;
            record_.root = kind;
            next.target = kind == Kind::Object ? Target::Root : Target::Skip;
        } else {
            Frame& top = stack_.back();
            switch (top.target) {
                case Target::Root:
                    if (Section* s = Known(top.key)) {
                        s->Reset(kind);
                        next.section = s;
                        next.flat = &s->object;
                        next.target = kind == Kind::Object ? Target::SectionObject : Target::SectionArray;
                    }
                    break;
                case Target::SectionObject:
                case Target::ElementObject:
                    top.flat->Set(top.key) = Value::Of(kind);
                    break;
                case Target::SectionArray:
                    // Boards run to a few dozen blocks of three members each.
                    if (top.section->elements.empty()) top.section->elements.reserve(64);
                    top.section->elements.push_back(Element{kind, Flat{}});
                    if (kind == Kind::Object) {
                        next.target = Target::ElementObject;
                        next.flat = &top.section->elements.back().object;
                        next.flat->members.reserve(4);
                    }
                    break;
                case Target::Skip:
                    break;
            }
        }
        stack_.push_back(std::move(next));
        return true;
    }

    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    Record& record_;
    std::vector<Frame> stack_;
};

std::string Quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Where a value sits in the level text ("size.x", "board[3].type"); made into text only for the
// one error line, so a well-formed level pays nothing for it.
struct Place {
    const char* section;
    std::ptrdiff_t index = -1;
    const char* key = nullptr;

    Place With(const char* member) const { return {section, index, member}; }
    std::string ToString() const {
        std::string out = section;
        if (index >= 0) {
            out += '[';
            out += std::to_string(index);
            out += ']';
        }
        if (key != nullptr) {
            out += '.';
            out += key;
        }
        return out;
    }
};

// Reads members with their place in the text; the first fault is kept and ends the load.
class Reader {
public:
    std::string place;
    std::string fault;

    bool Fail(const Place& where, const std::string& what) {
        place = where.ToString();
        fault = what;
        return false;
    }

    const Value* Member(const Flat& object, const Place& where) {
        const Value* value = object.Find(where.key);
        if (value == nullptr) Fail(where, "missing");
        return value;
    }

    bool Int(const Flat& object, const Place& where, int& out) {
        const Value* value = Member(object, where);
        if (value == nullptr) return false;
        if (value->kind == Kind::Unsigned) {
            const std::uint64_t v = value->unsignedInteger;
            if (v > static_cast<std::uint64_t>(INT_MAX)) return Fail(where, std::to_string(v) + " is out of range");
            out = static_cast<int>(v);
            return true;
        }
        if (value->kind != Kind::Integer)
            return Fail(where, std::string("expected an integer, found ") + Describe(value->kind));
        const std::int64_t v = value->integer;
        if (v < INT_MIN || v > INT_MAX) return Fail(where, std::to_string(v) + " is out of range");
        out = static_cast<int>(v);
        return true;
    }

    bool Bool(const Flat& object, const Place& where, bool& out) {
        const Value* value = Member(object, where);
        if (value == nullptr) return false;
        if (value->kind != Kind::Boolean)
            return Fail(where, std::string("expected a boolean, found ") + Describe(value->kind));
        out = value->boolean;
        return true;
    }

    bool String(const Flat& object, const Place& where, std::string& out) {
        const Value* value = Member(object, where);
        if (value == nullptr) return false;
        if (value->kind != Kind::String)
            return Fail(where, std::string("expected a string, found ") + Describe(value->kind));
        out = value->text;
        return true;
    }

    bool Typed(const Section& section, const char* key, Kind expected) {
        if (!section.present) return Fail({key}, "missing");
        if (section.kind != expected) {
            return Fail({key}, std::string("expected ") + Describe(expected) + ", found " + Describe(section.kind));
        }
        return true;
    }
};

std::string Cell(int x, int y) {
    // Built step by step: GCC 12 at -O2 warns falsely (-Wrestrict) on "(" + std::to_string(x).
    std::string cell(1, '(');
    cell += std::to_string(x);
    cell += ", ";
    cell += std::to_string(y);
    cell += ')';
    return cell;
}

bool Inside(const Parcer::Size& size, int x, int y) { return x >= 0 && x < size.x && y >= 0 && y < size.y; }

// The board with its one border column on each side.
bool InsideWithBorders(const Parcer::Size& size, int x, int y) {
    return x >= -1 && x <= size.x && y >= 0 && y < size.y;
}

std::string Outside(const Parcer::Size& size, int x, int y) {
    return Cell(x, y) + " is outside the " + std::to_string(size.x) + " x " + std::to_string(size.y) + " board";
}

// Fills `model` from the record, member by member in the order of the format; false with the
// fault in `reader` otherwise.
bool Fill(const Record& record, Parcer::ModelJson& model, Reader& reader) {
    if (record.root != Kind::Object)
        return reader.Fail({"level"}, std::string("expected an object, found ") + Describe(record.root));

    if (!reader.Typed(record.size, "size", Kind::Object)) return false;
    const Flat& size = record.size.object;
    if (!reader.Int(size, {"size", -1, "x"}, model.size.x) || !reader.Int(size, {"size", -1, "y"}, model.size.y)) {
        return false;
    }
    for (auto [value, key] : {std::pair{model.size.x, "x"}, std::pair{model.size.y, "y"}}) {
        if (value < Parcer::MinBoardSide || value > Parcer::MaxBoardSide) {
            return reader.Fail({"size", -1, key}, std::to_string(value) + " is outside " +
                                                      std::to_string(Parcer::MinBoardSide) + " to " +
                                                      std::to_string(Parcer::MaxBoardSide));
        }
    }

    if (!reader.Typed(record.levelInfo, "level_info", Kind::Object)) return false;
    const Flat& info = record.levelInfo.object;
    if (!reader.Int(info, {"level_info", -1, "pack_id"}, model.levelInfo.pack_id) ||
        !reader.Int(info, {"level_info", -1, "level_id"}, model.levelInfo.level_id) ||
        !reader.Bool(info, {"level_info", -1, "isTutorial"}, model.levelInfo.isTutorial)) {
        return false;
    }
    // The pack number picks pictures, effects and music by pack_id - 1.
    if (model.levelInfo.pack_id < 1) {
        return reader.Fail({"level_info", -1, "pack_id"}, std::to_string(model.levelInfo.pack_id) + " is below 1");
    }

    if (!reader.Typed(record.solution, "solution", Kind::Array)) return false;
    const std::vector<Element>& moves = record.solution.elements;
    model.solutions.resize(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Place where{"solution", static_cast<std::ptrdiff_t>(i)};
        if (moves[i].kind != Kind::Object)
            return reader.Fail(where, std::string("expected an object, found ") + Describe(moves[i].kind));
        const Flat& element = moves[i].object;
        Parcer::SolutionObject& move = model.solutions[i];
        if (!reader.Int(element, where.With("x"), move.x) || !reader.Int(element, where.With("y"), move.y) ||
            !reader.String(element, where.With("direction"), move.direction)) {
            return false;
        }
        // A move may take a block that an earlier move put into a border column.
        if (!InsideWithBorders(model.size, move.x, move.y))
            return reader.Fail(where, Outside(model.size, move.x, move.y));
    }

    if (!reader.Typed(record.board, "board", Kind::Array)) return false;
    const std::vector<Element>& blocks = record.board.elements;
    model.blocks.resize(blocks.size());
    // Which board element holds each cell, -1 for none (at most 20 x 20 cells).
    std::vector<std::ptrdiff_t> taken(static_cast<std::size_t>(model.size.x * model.size.y), -1);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Place where{"board", static_cast<std::ptrdiff_t>(i)};
        if (blocks[i].kind != Kind::Object)
            return reader.Fail(where, std::string("expected an object, found ") + Describe(blocks[i].kind));
        const Flat& element = blocks[i].object;
        Parcer::BlockObject& block = model.blocks[i];
        if (!reader.Int(element, where.With("x"), block.x) || !reader.Int(element, where.With("y"), block.y) ||
            !reader.String(element, where.With("type"), block.type)) {
            return false;
        }
        if (!ParseElementName(block.type))
            return reader.Fail(where.With("type"), "unknown element " + Quoted(block.type));
        if (!Inside(model.size, block.x, block.y)) return reader.Fail(where, Outside(model.size, block.x, block.y));
        std::ptrdiff_t& holder = taken[static_cast<std::size_t>(block.y * model.size.x + block.x)];
        if (holder >= 0)
            return reader.Fail(where, Cell(block.x, block.y) + " already holds board[" + std::to_string(holder) + "]");
        holder = static_cast<std::ptrdiff_t>(i);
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
    Record record;
    LevelSax quick(record);
    if (Engine::ScanPlainJson(text, quick) != Engine::PlainJsonResult::Parsed) {
        // Not plain enough for the quick reader, or broken: the general parser reads it again
        // from the start and names the fault.
        record = Record{};
        LevelSax sax(record);
        if (!Json::sax_parse(text, &sax)) {
            Engine::Log::Error(std::string(resourceName) + ": invalid JSON: " + sax.message);
            return nullptr;
        }
    }
    auto model = std::make_shared<ModelJson>();
    Reader reader;
    if (!Fill(record, *model, reader)) {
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
