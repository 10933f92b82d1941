// The level tools' own model of the board rules: a small fixed array per board, no runtime
// objects, so the solver can copy and replay boards millions of times a second.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Levels {

// Element values as the game numbers them; Empty marks a free cell.
enum class Element : std::uint8_t { Cloud = 0, Crystal, Earth, Fire, Gold, Water, Rock, Empty };

constexpr int kElementKinds = 7;
constexpr std::uint8_t kEmpty = 7;
constexpr int kMaxPlayableWidth = 20;
constexpr int kMaxHeight = 20;
constexpr int kMaxWidth = kMaxPlayableWidth + 2;

enum class Direction : std::uint8_t { Left, Right, Up, Down };

// A swipe of the block at playable (x, y); the border columns are x = -1 and x = size.x.
struct Move {
    int x = 0;
    int y = 0;
    Direction direction = Direction::Right;
    bool operator==(const Move&) const = default;
};

// The board grid, border columns included: column 0 is the left border, row 0 the bottom row.
struct Board {
    int width = 0;  // grid columns: playable columns + 2
    int height = 0;  // rows
    std::array<std::uint8_t, kMaxWidth * kMaxHeight> cells{};

    std::uint8_t At(int gx, int gy) const { return cells[gx * kMaxHeight + gy]; }
    std::uint8_t& At(int gx, int gy) { return cells[gx * kMaxHeight + gy]; }
    int PlayableWidth() const { return width - 2; }
    bool operator==(const Board& other) const;
};

// One element of a level's "board" array, already resolved to its value.
struct Placed {
    int x = 0;
    int y = 0;
    Element type = Element::Empty;
};

std::string ElementName(Element e);
// Case-insensitive; "Empty" is accepted as a name, as the game's loader accepts it.
bool ParseElement(const std::string& name, Element& out);
std::string DirectionName(Direction d);
bool ParseDirection(const std::string& text, Direction& out);

// An empty board of the given playable size, then the placed blocks (later ones win a cell).
Board MakeBoard(int playableWidth, int height);
Board FromLevel(int playableWidth, int height, const std::vector<Placed>& blocks);

// The exchange rules alone: true when the swipe was accepted and changed places. A target
// outside the grid and a refused swipe leave the board as it was.
bool Exchange(Board& board, Move move);

// Gravity to completion, then matching, repeated until nothing falls and nothing matches.
// Returns the number of clearing waves (0: nothing vanished).
int Settle(Board& board);

// A player's move as the game plays it out: the exchange, then the settle loop whenever the
// target lies inside the grid (the game settles after refused swipes too). True when accepted.
bool ApplyMove(Board& board, Move move);

bool IsClear(const Board& board);
// Still: no block above an empty cell and no run of three or more.
bool HasFloatingBlock(const Board& board);
bool HasRun(const Board& board);
bool IsStill(const Board& board);
int CountBlocks(const Board& board);
std::array<int, kElementKinds> CountKinds(const Board& board);

// Left-right mirror image (border columns map onto each other).
Board Mirror(const Board& board);
Move MirrorMove(const Board& board, Move move);

// Rows top-down, one character per cell, border columns included: '0'..'6' for the element
// value, '.' for empty.
std::vector<std::string> Rows(const Board& board);

}  // namespace Quillmoor::Levels
