// Move, exchange, gravity and matching on the board value, played as the game's settle loop
// plays them.
#include "model/Board.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Quillmoor::Model {

namespace {

// A column's cells lie side by side, kMaxHeight apart from the next column's whatever the board's
// height: column 2 starts at index 40. Column(b, x)[y] is the cell At(x, y), which lets whole
// columns be compared and copied as byte blocks.
std::uint8_t* Column(Board& b, int gx) { return &b.cells[static_cast<std::size_t>(gx * kMaxHeight)]; }
const std::uint8_t* Column(const Board& b, int gx) { return &b.cells[static_cast<std::size_t>(gx * kMaxHeight)]; }

// The result depends on the order of the calls, so the same columns in another order normally hash
// differently. Unsigned wrap-around is part of the mixing.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Reads the column as digits, bottom row first. The added 1 makes a cell of value 0 count: cells
// 2, 0 give 3, then 3 * 11 + 0 + 1 = 34.
std::uint64_t ColumnHash(const Board& b, int gx) {
    std::uint64_t h = 0;
    const std::uint8_t* col = Column(b, gx);
    for (int y = 0; y < b.height; ++y) h = h * 11 + col[y] + 1;
    return h;
}

using ColumnMask = std::uint32_t;
static_assert(kMaxWidth <= 32);

// Shifting a 32-bit value by 32 is undefined, so a full-width mask is a separate case. Width 5
// gives binary 11111.
ColumnMask AllColumns(const Board& b) { return b.width >= 32 ? ~ColumnMask{0} : (ColumnMask{1} << b.width) - 1; }

// The columns' compaction without passes: enough when nobody watches the fall.
bool Compact(Board& b, ColumnMask columns) {
    bool moved = false;
    // Clearing the lowest set bit on each turn visits just the columns in the mask.
    for (; columns != 0; columns &= columns - 1) {
        std::uint8_t* col = Column(b, std::countr_zero(columns));
        int to = 0;
        for (int y = 0; y < b.height; ++y) {
            if (col[y] == kEmpty) continue;
            // `to` is the lowest free row and does not pass y, so nothing unread is overwritten.
            // From the bottom, 1, empty, 2 becomes 1, 2, empty: the 2 at y = 2 goes to row 1.
            if (y != to) {
                col[to] = col[y];
                col[y] = kEmpty;
                moved = true;
            }
            ++to;
        }
    }
    return moved;
}

// Pass by pass, as the game's gravity runs: within a pass, rows from the bottom up, each block
// above an empty cell swaps with it, so a whole stack over a gap moves one cell.
bool Passes(Board& b, GravityTrace& t) {
    t = GravityTrace{};
    for (int x = 0; x < b.width; ++x) {
        std::uint8_t* col = Column(b, x);
        // obj[y] is the starting row of whatever is now in row y. The two flag arrays are indexed
        // by that starting row, so a mark stays with its block however far it falls later.
        std::uint8_t obj[kMaxHeight];
        bool rebel[kMaxHeight] = {};
        bool fell[kMaxHeight] = {};
        for (int y = 0; y < b.height; ++y) obj[y] = static_cast<std::uint8_t>(y);
        int passes = 0;
        for (;;) {
            bool pass = false;
            // Going upwards matters: when a block drops it leaves its row empty, so the block
            // above it drops in the same pass. Going downwards would move a stack one block at a
            // time and change the pass count.
            for (int y = 1; y < b.height; ++y) {
                if (col[y - 1] != kEmpty || col[y] == kEmpty) continue;
                // The falling block comes to rest on row y - 2, so its occupant is marked. Inside
                // a falling stack this marks the lower block too: with row 0 empty and blocks in
                // rows 1 and 2, the second swap finds the first block already in row 0.
                if (y >= 2 && col[y - 2] != kEmpty) rebel[obj[y - 2]] = true;
                fell[obj[y]] = true;
                std::swap(col[y - 1], col[y]);
                std::swap(obj[y - 1], obj[y]);
                pass = true;
            }
            if (!pass) break;
            ++passes;
        }
        // The columns fall side by side in time, so the longest fall counts: columns needing 1 and
        // 3 passes make 3.
        t.passes = std::max(t.passes, passes);
        // Turns marks by starting row into bits by final row. For block, empty, block, `from`
        // becomes 0, 2, 1, `fell` has bit 1 and `landedOn` has bit 0.
        for (int y = 0; y < b.height; ++y) {
            t.from[static_cast<std::size_t>(Board::Index(x, y))] = obj[y];
            if (fell[obj[y]]) t.fell[static_cast<std::size_t>(x)] |= ColumnBits{1} << y;
            if (rebel[obj[y]]) t.landedOn[static_cast<std::size_t>(x)] |= ColumnBits{1} << y;
        }
    }
    t.moved = t.passes > 0;
    return t.moved;
}

// Marks of every run of three or more that passes through one of `dirty` columns (all runs, when
// the rest of the board is still); false when there is none. One bit plane per element kind and
// column turns the search into a few word operations.
// With `settled`, every column is known to have no gap: its blocks end at the first empty cell.
bool MarkRuns(const Board& b, std::array<ColumnBits, kMaxWidth>& mark, ColumnMask dirty, bool settled = false) {
    dirty &= AllColumns(b);
    // A horizontal run through a dirty column lies within two columns of it.
    const ColumnMask near = (dirty | dirty << 1 | dirty << 2 | dirty >> 1 | dirty >> 2) & AllColumns(b);
    // Left uninitialised on purpose of speed: the loop below fills the columns in `near`, and both
    // searches read no others. With column 5 dirty, those are columns 3 to 7, where the board has
    // them.
    std::array<std::array<ColumnBits, kElementKinds>, kMaxWidth> plane;
    for (ColumnMask m = near; m != 0; m &= m - 1) {
        const int x = std::countr_zero(m);
        auto& p = plane[static_cast<std::size_t>(x)];
        p.fill(0);
        const std::uint8_t* col = Column(b, x);
        if (settled) {
            for (int y = 0; y < b.height && col[y] != kEmpty; ++y) p[col[y]] |= ColumnBits{1} << y;
        } else {
            for (int y = 0; y < b.height; ++y)
                if (col[y] != kEmpty) p[col[y]] |= ColumnBits{1} << y;
        }
    }
    bool any = false;
    // Remove and Vanish read the mark of every column, so the ones not searched must be zero.
    std::fill(mark.begin(), mark.end(), 0);
    for (ColumnMask m = dirty; m != 0; m &= m - 1) {
        const int x = std::countr_zero(m);
        ColumnBits bits = 0;
        for (ColumnBits k : plane[static_cast<std::size_t>(x)]) {
            // A bit stays in t where a vertical run of three starts, and the next line spreads it
            // over the run. Rows 1 to 4 give k = 11110, t = 00110 and marks 11110, so longer runs
            // are covered whole.
            const ColumnBits t = k & k >> 1 & k >> 2;
            bits |= t | t << 1 | t << 2;
        }
        mark[static_cast<std::size_t>(x)] |= bits;
        any = any || bits != 0;
    }
    // Windows of three columns starting at x that touch a dirty column.
    const ColumnMask starts = (dirty | dirty >> 1 | dirty >> 2) & (b.width >= 3 ? AllColumns(b) >> 2 : 0);
    // On a grid 7 wide with column 5 dirty, the starts are 3 and 4. A run of four is caught by two
    // overlapping windows.
    for (ColumnMask m = starts; m != 0; m &= m - 1) {
        const auto x = static_cast<std::size_t>(std::countr_zero(m));
        ColumnBits bits = 0;
        // Empty cells are in no plane, so three empty neighbours do not count as a run.
        for (int k = 0; k < kElementKinds; ++k) bits |= plane[x][k] & plane[x + 1][k] & plane[x + 2][k];
        if (bits == 0) continue;
        mark[x] |= bits;
        mark[x + 1] |= bits;
        mark[x + 2] |= bits;
        any = true;
    }
    return any;
}

// Takes the marked cells away; returns the columns that changed.
ColumnMask Remove(Board& b, const std::array<ColumnBits, kMaxWidth>& mark) {
    ColumnMask changed = 0;
    for (int x = 0; x < b.width; ++x) {
        ColumnBits bits = mark[static_cast<std::size_t>(x)];
        if (bits == 0) continue;
        changed |= ColumnMask{1} << x;
        std::uint8_t* col = Column(b, x);
        for (; bits != 0; bits &= bits - 1) col[std::countr_zero(bits)] = kEmpty;
    }
    return changed;
}

// Needs every column outside `dirty` to be free of gaps, and no run lying wholly outside it. After
// a wave, a new run must pass through a column that lost blocks, so the changed columns become the
// next dirty set. Each wave takes at least three blocks, which ends the loop.
int SettleColumns(Board& b, ColumnMask dirty) {
    std::array<ColumnBits, kMaxWidth> mark;
    int waves = 0;
    for (;;) {
        // After the compaction no column has a gap: the untouched ones were still.
        Compact(b, dirty);
        if (!MarkRuns(b, mark, dirty, true)) return waves;
        dirty = Remove(b, mark);
        ++waves;
    }
}

}  // namespace

bool Board::operator==(const Board& other) const {
    if (width != other.width || height != other.height) return false;
    // Compares the rows in use; bytes above the board's height do not count.
    for (int x = 0; x < width; ++x)
        if (std::memcmp(Column(*this, x), Column(other, x), static_cast<std::size_t>(height)) != 0) return false;
    return true;
}

// With foldMirror, the columns are hashed from both ends and the smaller result is returned; a
// mirror image swaps the two values, so the minimum is the same. The size goes in first.
std::uint64_t Hash(const Board& b, bool foldMirror) {
    std::uint64_t a = Mix(static_cast<std::uint64_t>(b.width), static_cast<std::uint64_t>(b.height));
    std::uint64_t m = a;
    for (int x = 0; x < b.width; ++x) {
        a = Mix(a, ColumnHash(b, x));
        if (foldMirror) m = Mix(m, ColumnHash(b, b.width - 1 - x));
    }
    return foldMirror ? std::min(a, m) : a;
}

Board MakeBoard(int playableWidth, int height) {
    Board b;
    // A playable width of 25 is clamped to 20 and gives a grid 22 wide.
    b.width = std::clamp(playableWidth, 0, kMaxPlayableWidth) + 2 * kBorderColumns;
    b.height = std::clamp(height, 0, kMaxHeight);
    b.cells.fill(kEmpty);
    return b;
}

Board FromLevel(int playableWidth, int height, const std::vector<Placed>& blocks) {
    Board b = MakeBoard(playableWidth, height);
    for (const Placed& p : blocks) {
        const int gx = Board::GridX(p.x);
        // The test is against the grid, so x = -1 is kept and lands in the left border column. An
        // Empty entry is skipped and does not erase an earlier block in its cell.
        if (!b.Inside(gx, p.y) || p.type == Element::Empty) continue;
        b.At(gx, p.y) = static_cast<std::uint8_t>(p.type);
    }
    return b;
}

MoveOutcome Exchange(Board& b, Move m, ExchangeTrace* trace) {
    const Step step = StepOf(m.dir);
    const int sx = Board::GridX(m.x), sy = m.y;
    const int tx = sx + step.dx, ty = sy + step.dy;
    // Tested before the refusals because ApplyMove settles the board after Refused but not after
    // Outside.
    if (!b.Inside(sx, sy) || !b.Inside(tx, ty)) return MoveOutcome::Outside;
    if (m.dir == Direction::None) return MoveOutcome::Refused;
    std::uint8_t& start = b.At(sx, sy);
    std::uint8_t& end = b.At(tx, ty);
    if (start == kEmpty) return MoveOutcome::Refused;
    // Never up into an empty cell.
    if (step.dy == 1 && end == kEmpty) return MoveOutcome::Refused;
    // Read before the swap, since `end` is a reference into the cells and holds the moved block
    // afterwards.
    const bool slides = end == kEmpty;
    if (trace != nullptr) {
        *trace = ExchangeTrace{};
        if (slides) {
            trace->startFalls = step.dy == -1;
            // A slide lands at once if the cell under the target is filled. A block slid from grid
            // cell (2, 3) to (3, 3) above a block at (3, 2) reports (3, 2); above a gap nothing is
            // reported, and Gravity brings it down.
            if (ty >= 1 && b.At(tx, ty - 1) != kEmpty) {
                trace->landed = true;
                trace->landedX = tx;
                trace->landedY = ty - 1;
            }
        }
    }
    // One swap serves both cases: for a slide it leaves the start cell empty.
    std::swap(start, end);
    return slides ? MoveOutcome::Slid : MoveOutcome::Exchanged;
}

std::vector<Move> AcceptedMoves(const Board& b) {
    std::vector<Move> out;
    for (int gx = 0; gx < b.width; ++gx)
        for (int gy = 0; gy < b.height; ++gy)
            for (Direction d : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
                // Exchange changes the board it is given, so each try gets its own copy.
                Board t = b;
                const Move m{gx - kBorderColumns, gy, d};
                if (Accepted(Exchange(t, m))) out.push_back(m);
            }
    return out;
}

// Both ways leave the same cells; a trace needs the pass-by-pass version for its counts and marks.
bool Gravity(Board& b, GravityTrace* trace) { return trace != nullptr ? Passes(b, *trace) : Compact(b, AllColumns(b)); }

bool Vanish(Board& b, WaveTrace* trace) {
    std::array<ColumnBits, kMaxWidth> mark;
    // Called without `settled`, because a caller may pass a board with gaps, where blocks above
    // the first empty cell must still be seen.
    if (!MarkRuns(b, mark, AllColumns(b))) {
        if (trace != nullptr) *trace = WaveTrace{};
        return false;
    }
    Remove(b, mark);
    if (trace != nullptr) {
        trace->count = 0;
        // Counts marked cells, not runs: two runs of three crossing in one cell give 5.
        for (ColumnBits bits : mark) trace->count += std::popcount(bits);
        trace->vanished = mark;
    }
    return true;
}

// Without a trace it takes the quicker path with every column dirty. With one, the final entry at
// waveCount is an empty wave, and entries past it keep their old contents.
int Settle(Board& b, SettleTrace* trace) {
    if (trace == nullptr) return SettleColumns(b, AllColumns(b));
    int waves = 0;
    for (;;) {
        Gravity(b, &trace->gravity[static_cast<std::size_t>(waves)]);
        if (!Vanish(b, &trace->waves[static_cast<std::size_t>(waves)])) break;
        ++waves;
    }
    trace->waveCount = waves;
    return waves;
}

// The board must have been still before the move. A sideways move from grid column 3 to 4 marks
// both; a vertical one has sx equal to tx and marks one.
int SettleAfter(Board& b, Move m) {
    const int sx = Board::GridX(m.x);
    const int tx = sx + StepOf(m.dir).dx;
    ColumnMask dirty = 0;
    if (sx >= 0 && sx < b.width) dirty |= ColumnMask{1} << sx;
    if (tx >= 0 && tx < b.width) dirty |= ColumnMask{1} << tx;
    return SettleColumns(b, dirty);
}

bool ApplyMove(Board& b, Move m) {
    const MoveOutcome outcome = Exchange(b, m);
    if (outcome == MoveOutcome::Outside) return false;
    // Runs after a refused swipe as well, so a board that was not still can change even when the
    // result is false.
    Settle(b);
    return Accepted(outcome);
}

bool IsClear(const Board& b) {
    for (int x = 0; x < b.width; ++x) {
        const std::uint8_t* col = Column(b, x);
        for (int y = 0; y < b.height; ++y)
            if (col[y] != kEmpty) return false;
    }
    return true;
}

// Row 0 rests on the floor, so the search starts at row 1. Finding one block directly above an
// empty cell is enough, since any gap under a stack has such a block.
bool HasFloatingBlock(const Board& b) {
    for (int x = 0; x < b.width; ++x) {
        const std::uint8_t* col = Column(b, x);
        for (int y = 1; y < b.height; ++y)
            if (col[y] != kEmpty && col[y - 1] == kEmpty) return true;
    }
    return false;
}

// Looks at the cells as they stand, without gravity first, so runs above a gap count too.
bool HasRun(const Board& b) {
    std::array<ColumnBits, kMaxWidth> mark;
    return MarkRuns(b, mark, AllColumns(b));
}

bool IsStill(const Board& b) { return !HasFloatingBlock(b) && !HasRun(b); }

int CountBlocks(const Board& b) {
    int n = 0;
    for (int x = 0; x < b.width; ++x) {
        const std::uint8_t* col = Column(b, x);
        for (int y = 0; y < b.height; ++y) n += col[y] != kEmpty;
    }
    return n;
}

// The range check keeps a cell value outside the kinds from indexing past the array.
std::array<int, kElementKinds> CountKinds(const Board& b) {
    std::array<int, kElementKinds> n{};
    for (int x = 0; x < b.width; ++x) {
        const std::uint8_t* col = Column(b, x);
        for (int y = 0; y < b.height; ++y)
            if (col[y] < kElementKinds) ++n[col[y]];
    }
    return n;
}

// Starts from a copy for the size and the unused cells, then reads from b, not m, so no column is
// overwritten before it is read.
Board Mirror(const Board& b) {
    Board m = b;
    for (int x = 0; x < b.width; ++x)
        std::memcpy(Column(m, x), Column(b, b.width - 1 - x), static_cast<std::size_t>(b.height));
    return m;
}

// On 6 playable columns x = 1 becomes 4, and the left border, -1, becomes 6, the right one.
Move MirrorMove(const Board& b, Move move) { return {b.PlayableWidth() - 1 - move.x, move.y, Mirrored(move.dir)}; }

std::vector<std::string> Rows(const Board& b) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(b.height));
    // Row 0 is the bottom, so counting down puts the top row first in the list.
    for (int y = b.height - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(b.width), '.');
        for (int x = 0; x < b.width; ++x)
            if (const std::uint8_t c = b.At(x, y); c != kEmpty)
                row[static_cast<std::size_t>(x)] = static_cast<char>('0' + c);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace Quillmoor::Model
