// The one reader of level text: fills a neutral level value with the format's limits, or names
// the first fault and where it is. The game's loader and the level tools both read through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Board.h"

namespace Quillmoor::Model {

struct Level {
    int sizeX = 0;
    int sizeY = 0;
    int packId = 1;  // counted from 1
    int levelId = 0;
    bool isTutorial = false;
    std::vector<Move> solution;  // in move order; a direction text naming none of the four is None
    std::vector<Placed> blocks;  // in file order
    // The element and direction texts as the file writes them, index for index.
    std::vector<std::string> blockNames;
    std::vector<std::string> directionNames;
};

// The first fault of a level text: "<place>: <what>", as in "board[3].type: unknown element".
struct LevelError {
    std::string place;
    std::string what;
    // "<name>: <place>: <what>"
    std::string Message(std::string_view name) const;
};

// Solution moves may start in any border column: x runs from -kBorderColumns to
// sizeX + kBorderColumns - 1.
constexpr int MinMoveX(int /*sizeX*/) { return -kBorderColumns; }
constexpr int MaxMoveX(int sizeX) { return sizeX + kBorderColumns - 1; }

namespace Reading {

enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Object, Array };

// One value as the level needs it: scalars with their content, containers by kind only.
struct Value {
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    bool boolean = false;
    std::string text;
};

// An object of such values, members in text order; a repeated key keeps its last value.
struct Flat {
    std::vector<std::pair<std::string, Value>> members;
    const Value* Find(std::string_view key) const;
    Value& Set(const std::string& key);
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
};

struct Record {
    Kind root = Kind::Null;
    Section size, levelInfo, solution, board;
};

}  // namespace Reading

// Receives a JSON reader's events (nlohmann's SAX calls) and keeps only what a level needs: no
// document tree is built. A caller with a quicker event source can feed it and then FillLevel.
class LevelSax {
public:
    LevelSax() { stack_.reserve(8); }

    Reading::Record record;
    std::string message;  // the parser's fault, when it gave up

    bool null();
    bool boolean(bool b);
    bool number_integer(std::int64_t i);
    bool number_unsigned(std::uint64_t u);
    bool number_float(double value, const std::string& text);
    bool string(std::string& s);
    bool binary(nlohmann::json::binary_t& bytes);
    bool start_object(std::size_t elements);
    bool start_array(std::size_t elements);
    bool end_object();
    bool end_array();
    bool key(std::string& k);
    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/, const Exception& ex) {
        SetParseError(ex.what());
        return false;
    }

private:
    enum class Target { Skip, Root, SectionObject, SectionArray, ElementObject };
    struct Frame {
        Target target = Target::Skip;
        Reading::Section* section = nullptr;
        Reading::Flat* flat = nullptr;
        std::string key;
    };
    Reading::Section* Known(const std::string& key);
    bool Scalar(Reading::Value v);
    bool Open(Reading::Kind kind);
    void SetParseError(const std::string& what);

    std::vector<Frame> stack_;
};

// The level of events already read into `sax`.
bool FillLevel(const LevelSax& sax, Level& level, LevelError& error);
// Parses level text with the general JSON reader. Never throws.
bool ReadLevel(std::string_view text, Level& level, LevelError& error);

}  // namespace Quillmoor::Model
