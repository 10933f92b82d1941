// The board as a value: a fixed array of cells, border columns included, copied freely and never
// allocating, with the rules that change it. The game, the level tools and the tests all play
// moves through these functions.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Direction.h"
#include "model/Element.h"

namespace Quillmoor::Model {

// Board sides a level may have, and the empty column the board adds on each side.
constexpr int kMinSide = 1;
constexpr int kMaxSide = 20;
constexpr int kBorderColumns = 1;
constexpr int kMaxPlayableWidth = kMaxSide;
constexpr int kMaxHeight = kMaxSide;
constexpr int kMaxWidth = kMaxPlayableWidth + 2 * kBorderColumns;
constexpr int kCells = kMaxWidth * kMaxHeight;
// Every wave takes at least three blocks.
constexpr int kMaxWaves = kCells / 3;

// One column's cells as bits, bit y for row y.
using ColumnBits = std::uint32_t;
static_assert(kMaxHeight <= 32);

// The grid, border columns included: column 0 is the left border, row 0 the bottom row. Cells
// outside width x height stay empty.
struct Board {
    int width = 0;  // grid columns: playable columns + 2 * kBorderColumns
    int height = 0;  // rows
    std::array<std::uint8_t, kCells> cells{};

    static constexpr int Index(int gx, int gy) { return gx * kMaxHeight + gy; }
    bool Inside(int gx, int gy) const { return gx >= 0 && gx < width && gy >= 0 && gy < height; }
    std::uint8_t At(int gx, int gy) const {
        assert(Inside(gx, gy));
        return cells[static_cast<std::size_t>(Index(gx, gy))];
    }
    std::uint8_t& At(int gx, int gy) {
        assert(Inside(gx, gy));
        return cells[static_cast<std::size_t>(Index(gx, gy))];
    }
    Element ElementAt(int gx, int gy) const { return static_cast<Element>(At(gx, gy)); }
    int PlayableWidth() const { return width - 2 * kBorderColumns; }
    static constexpr int GridX(int playableX) { return playableX + kBorderColumns; }
    bool operator==(const Board& other) const;
};

// Hash of the cells; with foldMirror a board and its mirror image hash alike (the solver's
// transposition table keeps one entry for both).
std::uint64_t Hash(const Board& board, bool foldMirror = false);

// One block of a level's "board" array, in playable coordinates.
struct Placed {
    int x = 0;
    int y = 0;
    Element type = Element::Empty;
    bool operator==(const Placed&) const = default;
};

// An empty board of the given playable size (clamped to the limits), then the placed blocks
// (later ones win a cell; blocks outside are left out).
Board MakeBoard(int playableWidth, int height);
Board FromLevel(int playableWidth, int height, const std::vector<Placed>& blocks);

enum class MoveOutcome : std::uint8_t {
    Outside,  // the start or the target cell lies outside the grid: the gesture does nothing
    Refused,  // inside, but the rules refuse it (empty start, up into an empty cell, no direction)
    Exchanged,  // two blocks changed places
    Slid,  // the block moved into an empty cell
};
inline bool Accepted(MoveOutcome o) { return o == MoveOutcome::Exchanged || o == MoveOutcome::Slid; }

// What an accepted move means for the blocks' reactions.
struct ExchangeTrace {
    bool startFalls = false;  // it slid down into an empty cell
    bool landed = false;  // it slid onto a block, the one at (landedX, landedY) in grid cells
    int landedX = 0;
    int landedY = 0;
};

// The move rules for one swipe: refused, exchanged or slid. Only an accepted move changes cells.
MoveOutcome Exchange(Board& board, Move move, ExchangeTrace* trace = nullptr);

// Every swipe the rules accept on `board`, from each cell in each direction (both sides of an
// exchange count: a player may make it either way).
std::vector<Move> AcceptedMoves(const Board& board);

// One gravity: passes until nothing falls, as the game runs them (a pass moves every block
// above a gap one cell down).
struct GravityTrace {
    bool moved = false;
    int passes = 0;  // passes that moved something
    // For the cell (gx, gy) after the fall: the row its occupant (block or empty cell) came from,
    // in the same column.
    std::array<std::uint8_t, kCells> from{};
    std::array<ColumnBits, kMaxWidth> fell{};  // the block now here fell
    std::array<ColumnBits, kMaxWidth> landedOn{};  // the block now here had a block land on it
    int FromRow(int gx, int gy) const { return from[static_cast<std::size_t>(Board::Index(gx, gy))]; }
    bool Fell(int gx, int gy) const { return (fell[static_cast<std::size_t>(gx)] >> gy) & 1u; }
    bool LandedOn(int gx, int gy) const { return (landedOn[static_cast<std::size_t>(gx)] >> gy) & 1u; }
};
bool Gravity(Board& board, GravityTrace* trace = nullptr);

// One wave: every horizontal or vertical run of three or more equal elements is marked before
// any vanishes, so crossing runs vanish together and a 2 x 2 square stays.
struct WaveTrace {
    int count = 0;
    std::array<ColumnBits, kMaxWidth> vanished{};
    bool Vanished(int gx, int gy) const { return (vanished[static_cast<std::size_t>(gx)] >> gy) & 1u; }
};
bool Vanish(Board& board, WaveTrace* trace = nullptr);

// Gravity and waves until the board is still, in the order they ran: gravity[0], waves[0],
// gravity[1], waves[1], ..., gravity[waveCount]; the last wave found nothing to take.
struct SettleTrace {
    int waveCount = 0;
    std::array<GravityTrace, kMaxWaves + 1> gravity;
    std::array<WaveTrace, kMaxWaves> waves;
};
// Returns the number of waves (0: nothing vanished).
int Settle(Board& board, SettleTrace* trace = nullptr);

// Settle after an accepted move on a still board: only the move's two columns can have changed,
// so only runs through them are looked for. The solver's inner step.
int SettleAfter(Board& board, Move move);

// A player's move as the game plays it out: the exchange, then the settle loop whenever the
// target lies inside the grid (the game settles after refused swipes too). True when accepted.
bool ApplyMove(Board& board, Move move);

bool IsClear(const Board& board);
bool HasFloatingBlock(const Board& board);
bool HasRun(const Board& board);
// Still: no block above an empty cell and no run of three or more.
bool IsStill(const Board& board);
int CountBlocks(const Board& board);
std::array<int, kElementKinds> CountKinds(const Board& board);

// Left-right mirror image (border columns map onto each other).
Board Mirror(const Board& board);
Move MirrorMove(const Board& board, Move move);

// Rows top-down, one character per cell, border columns included: '0'..'6' for the element
// value, '.' for empty. The game's dumps and the tools print boards this way.
std::vector<std::string> Rows(const Board& board);

}  // namespace Quillmoor::Model
