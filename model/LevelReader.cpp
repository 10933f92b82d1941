// Level text to the level value. The files are ours, but a broken one must cost a clear error
// naming the place, never a crash or a half-built board, so every member is checked for presence
// and JSON type before it is used.
#include "model/LevelReader.h"

#include <array>
#include <climits>

namespace Quillmoor::Model {

using Json = nlohmann::json;
using namespace Reading;

namespace {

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
        // The parser splits integers by sign, which means nothing to a reader of the error, so
        // both kinds get the same words.
        case Kind::Unsigned:
            return "an integer";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
    }
    return "an unusable value";
}

Value Of(Kind k) {
    Value v;
    v.kind = k;
    return v;
}

// Starting from a fresh Section lets a repeated top-level key replace the earlier one whole: a
// second "board": [] leaves none of the first board's blocks behind.
void Reset(Section& s, Kind k) {
    s = Section{};
    s.present = true;
    s.kind = k;
}

// By default dump throws on bytes that are not valid UTF-8. Replacing them keeps an error message
// from turning into an exception.
std::string Quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Where a value sits in the level text ("size.x", "board[3].type"); made into text only for the
// one error, so a well-formed level pays nothing for it.
struct Place {
    // Both pointers are borrowed and must outlive the Place; the callers here pass string
    // literals.
    const char* section;
    std::ptrdiff_t index = -1;
    const char* key = nullptr;

    // Keeps the section and index and sets the key, so {"board", 3} with "type" prints as
    // board[3].type.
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

// Reads members with their place in the text; the first fault is kept and ends the read.
struct Reader {
    LevelError& error;

    // Returns false so that a check can record its fault and leave in one statement. It overwrites
    // whatever error holds, so the caller has to stop at the first false for the first fault to be
    // the one reported.
    bool Fail(const Place& where, const std::string& what) {
        error.place = where.ToString();
        error.what = what;
        return false;
    }

    // where.key is both the name looked up and the last part of the reported place, so it must not
    // be null here.
    const Value* Member(const Flat& object, const Place& where) {
        const Value* value = object.Find(where.key);
        if (value == nullptr) Fail(where, "missing");
        return value;
    }

    // Writes out only on success. The range is checked in 64 bits before the narrowing cast, so
    // 2147483647 passes and 2147483648 is reported as out of range instead of wrapping to a
    // negative number.
    bool Int(const Flat& object, const Place& where, int& out) {
        const Value* value = Member(object, where);
        if (value == nullptr) return false;
        // The parser reports non-negative numbers as unsigned and negative ones as signed, so both
        // kinds have to be accepted.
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

    // Presence is tested before the kind: an absent section has the default kind Null and would
    // otherwise be reported as "found null".
    bool Typed(const Section& section, const char* key, Kind expected) {
        if (!section.present) return Fail({key}, "missing");
        if (section.kind != expected)
            return Fail({key}, std::string("expected ") + Describe(expected) + ", found " + Describe(section.kind));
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

std::string Outside(const Level& level, int x, int y) {
    return Cell(x, y) + " is outside the " + std::to_string(level.sizeX) + " x " + std::to_string(level.sizeY) +
           " board";
}

}  // namespace

// The pointer reaches into members, so it holds only until a Set that adds a member.
const Value* Flat::Find(std::string_view key) const {
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

// Hands back a slot reset to a null value, so a repeated key keeps no text or number from its
// earlier value. The reference holds only until the next Set, which may move the members.
Value& Flat::Set(const std::string& key) {
    for (auto& [name, value] : members)
        if (name == key) return value = Value{};
    return members.emplace_back(key, Value{}).second;
}

std::string LevelError::Message(std::string_view name) const {
    std::string out(name);
    out += ": ";
    out += place;
    out += ": ";
    out += what;
    return out;
}

bool LevelSax::null() { return Scalar(Value{}); }
bool LevelSax::boolean(bool b) {
    Value v = Of(Kind::Boolean);
    v.boolean = b;
    return Scalar(std::move(v));
}
bool LevelSax::number_integer(std::int64_t i) {
    Value v = Of(Kind::Integer);
    v.integer = i;
    return Scalar(std::move(v));
}
bool LevelSax::number_unsigned(std::uint64_t u) {
    Value v = Of(Kind::Unsigned);
    v.unsignedInteger = u;
    return Scalar(std::move(v));
}
// Only the kind is kept, since the level has no float members and the error needs no more. 3.0 is
// therefore refused where an integer is expected, and so is an integer too large for 64 bits,
// which the parser delivers as a float.
bool LevelSax::number_float(double /*value*/, const std::string& /*text*/) { return Scalar(Of(Kind::Float)); }
bool LevelSax::string(std::string& s) {
    Value v = Of(Kind::String);
    v.text = std::move(s);
    return Scalar(std::move(v));
}
bool LevelSax::binary(Json::binary_t& /*bytes*/) { return Scalar(Of(Kind::Null)); }
bool LevelSax::start_object(std::size_t /*elements*/) { return Open(Kind::Object); }
bool LevelSax::start_array(std::size_t /*elements*/) { return Open(Kind::Array); }
// Open pushes a frame for each container, skipped ones included, so one pop per end event brings
// back the parent's frame.
bool LevelSax::end_object() {
    if (!stack_.empty()) stack_.pop_back();
    return true;
}
bool LevelSax::end_array() { return end_object(); }
// The key waits in the frame of its object until the event of its value arrives and uses it.
bool LevelSax::key(std::string& k) {
    if (!stack_.empty()) stack_.back().key = std::move(k);
    return true;
}

void LevelSax::SetParseError(const std::string& what) {
    message = what;
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
    if (auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
        message.erase(0, end + 2);
}

// Null for other keys, which makes Scalar drop the value and Open skip the container with all it
// holds. The pointers go into the open frames, so this object must not be copied or moved in the
// middle of a read.
Section* LevelSax::Known(const std::string& key) {
    if (key == "size") return &record.size;
    if (key == "level_info") return &record.levelInfo;
    if (key == "solution") return &record.solution;
    if (key == "board") return &record.board;
    return nullptr;
}

// Files a scalar by the innermost open container. It returns true even for a value of the wrong
// type: the kind is recorded and FillLevel reports it later with its place.
bool LevelSax::Scalar(Value v) {
    if (stack_.empty()) {
        record.root = v.kind;
        return true;
    }
    Frame& top = stack_.back();
    switch (top.target) {
        case Target::Root:
            // A scalar in place of a section still counts as present, so the error reads "expected
            // an array, found a string" and not "missing".
            if (Section* s = Known(top.key)) Reset(*s, v.kind);
            break;
        case Target::SectionObject:
        case Target::ElementObject:
            top.flat->Set(top.key) = std::move(v);
            break;
        case Target::SectionArray:
            // Scalars are no valid moves or blocks, but they take their slot so that the elements
            // after them keep their index in error messages.
            top.section->elements.push_back(Reading::Element{v.kind, Flat{}});
            break;
        case Target::Skip:
            break;
    }
    return true;
}

bool LevelSax::Open(Kind kind) {
    // Starts as Skip without pointers, so a container that gets no target below is ignored down to
    // its matching end event.
    Frame next;
    if (stack_.empty()) {
        record.root = kind;
        next.target = kind == Kind::Object ? Target::Root : Target::Skip;
    } else {
        Frame& top = stack_.back();
        switch (top.target) {
            case Target::Root:
                if (Section* s = Known(top.key)) {
                    Reset(*s, kind);
                    next.section = s;
                    next.flat = &s->object;
                    next.target = kind == Kind::Object ? Target::SectionObject : Target::SectionArray;
                }
                break;
            case Target::SectionObject:
            case Target::ElementObject:
                // The member keeps only the container's kind and its content goes to a Skip frame:
                // "x": [1] later fails with "expected an integer, found an array".
                top.flat->Set(top.key) = Of(kind);
                break;
            case Target::SectionArray:
                // Boards run to a few dozen blocks of three members each.
                if (top.section->elements.empty()) top.section->elements.reserve(64);
                top.section->elements.push_back(Reading::Element{kind, Flat{}});
                if (kind == Kind::Object) {
                    next.target = Target::ElementObject;
                    // This points into the elements vector. It stays valid because the vector
                    // grows only while the array's own frame is on top, and by then this element's
                    // frame has been popped.
                    next.flat = &top.section->elements.back().object;
                    next.flat->members.reserve(4);
                }
                break;
            case Target::Skip:
                break;
        }
    }
    // The push comes last because it may move the stack's storage, which would leave the reference
    // to the parent frame dangling.
    stack_.push_back(std::move(next));
    return true;
}

// Checks the sections in a fixed order, whatever their order in the text. The size comes first
// because the bounds of moves and blocks depend on it.
bool FillLevel(const LevelSax& sax, Level& level, LevelError& error) {
    const Record& record = sax.record;
    Reader reader{error};
    level = Level{};
    if (record.root != Kind::Object)
        return reader.Fail({"level"}, std::string("expected an object, found ") + Describe(record.root));

    if (!reader.Typed(record.size, "size", Kind::Object)) return false;
    const Flat& size = record.size.object;
    if (!reader.Int(size, {"size", -1, "x"}, level.sizeX) || !reader.Int(size, {"size", -1, "y"}, level.sizeY))
        return false;
    // Besides keeping to the format's limits, this guarantees that each cell index computed for
    // the board below fits the taken array.
    for (auto [value, key] : {std::pair{level.sizeX, "x"}, std::pair{level.sizeY, "y"}}) {
        if (value < kMinSide || value > kMaxSide)
            return reader.Fail({"size", -1, key}, std::to_string(value) + " is outside " + std::to_string(kMinSide) +
                                                      " to " + std::to_string(kMaxSide));
    }

    if (!reader.Typed(record.levelInfo, "level_info", Kind::Object)) return false;
    const Flat& info = record.levelInfo.object;
    if (!reader.Int(info, {"level_info", -1, "pack_id"}, level.packId) ||
        !reader.Int(info, {"level_info", -1, "level_id"}, level.levelId) ||
        !reader.Bool(info, {"level_info", -1, "isTutorial"}, level.isTutorial))
        return false;
    // The pack number picks pictures, effects and music by pack_id - 1.
    if (level.packId < 1)
        return reader.Fail({"level_info", -1, "pack_id"}, std::to_string(level.packId) + " is below 1");

    if (!reader.Typed(record.solution, "solution", Kind::Array)) return false;
    const std::vector<Reading::Element>& moves = record.solution.elements;
    // Both lists get their full length up front, so they match index for index and the references
    // taken in the loop stay valid. An empty solution passes and gives no moves.
    level.solution.resize(moves.size());
    level.directionNames.resize(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Place where{"solution", static_cast<std::ptrdiff_t>(i)};
        if (moves[i].kind != Kind::Object)
            return reader.Fail(where, std::string("expected an object, found ") + Describe(moves[i].kind));
        const Flat& element = moves[i].object;
        Move& move = level.solution[i];
        std::string& text = level.directionNames[i];
        if (!reader.Int(element, where.With("x"), move.x) || !reader.Int(element, where.With("y"), move.y) ||
            !reader.String(element, where.With("direction"), text))
            return false;
        // Other texts are no direction at all; the game takes them as a move that goes nowhere.
        move.dir = ParseDirection(text).value_or(Direction::None);
        // A move may take a block that an earlier move put into a border column.
        if (move.x < MinMoveX(level.sizeX) || move.x > MaxMoveX(level.sizeX) || move.y < 0 || move.y >= level.sizeY)
            return reader.Fail(where, Outside(level, move.x, move.y));
    }

    if (!reader.Typed(record.board, "board", Kind::Array)) return false;
    const std::vector<Reading::Element>& blocks = record.board.elements;
    level.blocks.resize(blocks.size());
    level.blockNames.resize(blocks.size());
    // Which board element holds each cell, -1 for none.
    std::array<std::int16_t, kMaxSide * kMaxSide> taken;
    // The array starts with indeterminate values, so it must be filled before the first lookup.
    taken.fill(-1);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Place where{"board", static_cast<std::ptrdiff_t>(i)};
        if (blocks[i].kind != Kind::Object)
            return reader.Fail(where, std::string("expected an object, found ") + Describe(blocks[i].kind));
        const Flat& element = blocks[i].object;
        Placed& block = level.blocks[i];
        std::string& name = level.blockNames[i];
        if (!reader.Int(element, where.With("x"), block.x) || !reader.Int(element, where.With("y"), block.y) ||
            !reader.String(element, where.With("type"), name))
            return false;
        const auto type = ParseElement(name);
        if (!type) return reader.Fail(where.With("type"), "unknown element " + Quoted(name));
        // "Empty" is a known name, so such an entry passes and takes its cell like any other
        // block.
        block.type = *type;
        if (block.x < 0 || block.x >= level.sizeX || block.y < 0 || block.y >= level.sizeY)
            return reader.Fail(where, Outside(level, block.x, block.y));
        // Cells are numbered row by row: on a board 5 wide, (2, 1) is 1 * 5 + 2 = 7. The bounds
        // check above must come first, or the index could leave the array.
        std::int16_t& holder = taken[static_cast<std::size_t>(block.y * level.sizeX + block.x)];
        if (holder >= 0)
            return reader.Fail(where, Cell(block.x, block.y) + " already holds board[" + std::to_string(holder) + "]");
        // Each earlier block holds a cell of its own, so i stays below the number of cells and
        // needs no range check before the cast.
        holder = static_cast<std::int16_t>(i);
    }
    return true;
}

bool ReadLevel(std::string_view text, Level& level, LevelError& error) {
    LevelSax sax;
    // The handlers for values, keys and containers return true, so a false result means broken
    // JSON and not a wrong member. It also means that a syntax error at the end of the text is
    // reported ahead of a wrong type near its start.
    if (!Json::sax_parse(text, &sax)) {
        level = Level{};
        error.place = "invalid JSON";
        error.what = sax.message;
        return false;
    }
    return FillLevel(sax, level, error);
}

}  // namespace Quillmoor::Model
