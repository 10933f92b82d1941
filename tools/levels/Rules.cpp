// Move, exchange, gravity and matching on the compact board, played as the settle loop plays them.
#include "tools/levels/Rules.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Levels {

namespace {

// Plays the puzzle's rules on a small grid of bytes. ApplyMove is the full turn: Exchange swaps
// two cells, then Settle alternates Gravity and ClearRuns until no run is left. Moves and placed
// blocks use playable coordinates, and adding 1 to x turns them into grid columns, as column 0 is
// the left border. The functions keep no state outside the board they are given; the rest compare,
// count, mirror or print boards and translate names.
constexpr const char* kNames[] = {"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock", "Empty"};

void StepOf(Direction d, int& dx, int& dy) {
    // Up is +1, as row 0 is the bottom row.
    dx = d == Direction::Left ? -1 : d == Direction::Right ? 1 : 0;
    dy = d == Direction::Down ? -1 : d == Direction::Up ? 1 : 0;
}

// Blocks fall straight down to the first block below or row 0; returns whether any moved.
bool Gravity(Board& b) {
    bool moved = false;
    for (int x = 0; x < b.width; ++x) {
        // Cells are stored column by column, so a column is one unbroken stretch and can be walked
        // by pointer.
        std::uint8_t* col = &b.cells[x * kMaxHeight];
        // The next row to land on, never above y. A column of empty, 3, empty, 5 becomes 3, 5,
        // empty, empty.
        int to = 0;
        for (int y = 0; y < b.height; ++y) {
            if (col[y] == kEmpty) continue;
            // A block already in place must be skipped, or the lines below would copy it onto
            // itself and then erase it.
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

// Marks every horizontal and vertical run of three or more before removing any, so crossing
// runs vanish together and a 2x2 square stays.
bool ClearRuns(Board& b) {
    std::array<bool, kMaxWidth * kMaxHeight> mark{};
    bool any = false;
    for (int x = 0; x < b.width; ++x) {
        int y = 0;
        while (y < b.height) {
            const std::uint8_t t = b.At(x, y);
            int end = y + 1;
            while (end < b.height && b.At(x, end) == t) ++end;
            // Stretches of empty cells are measured like any other and dropped here.
            if (t != kEmpty && end - y >= 3) {
                for (int k = y; k < end; ++k) mark[x * kMaxHeight + k] = true;
                any = true;
            }
            // Continues after the whole stretch, so a run of four is marked once as four.
            y = end;
        }
    }
    for (int y = 0; y < b.height; ++y) {
        int x = 0;
        while (x < b.width) {
            const std::uint8_t t = b.At(x, y);
            int end = x + 1;
            while (end < b.width && b.At(end, y) == t) ++end;
            if (t != kEmpty && end - x >= 3) {
                for (int k = x; k < end; ++k) mark[k * kMaxHeight + y] = true;
                any = true;
            }
            x = end;
        }
    }
    if (!any) return false;
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y)
            if (mark[x * kMaxHeight + y]) b.At(x, y) = kEmpty;
    return true;
}

}  // namespace

// Compares only the cells within width and height; what the rest of the fixed array holds does not
// matter.
bool Board::operator==(const Board& other) const {
    if (width != other.width || height != other.height) return false;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (At(x, y) != other.At(x, y)) return false;
    return true;
}

std::string ElementName(Element e) { return kNames[static_cast<int>(e)]; }

bool ParseElement(const std::string& name, Element& out) {
    // Runs up to and including index 7, which is how "Empty" is accepted. `out` is left alone when
    // no name matches.
    for (int i = 0; i <= kElementKinds; ++i) {
        const std::string ref = kNames[i];
        if (ref.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < ref.size() && same; ++k)
            same =
                std::tolower(static_cast<unsigned char>(ref[k])) == std::tolower(static_cast<unsigned char>(name[k]));
        if (same) {
            out = static_cast<Element>(i);
            return true;
        }
    }
    return false;
}

std::string DirectionName(Direction d) {
    switch (d) {
        case Direction::Left:
            return "left";
        case Direction::Right:
            return "right";
        case Direction::Up:
            return "up";
        case Direction::Down:
            return "down";
    }
    return "right";
}

// Exact lower case only, unlike ParseElement. `out` is unchanged on false.
bool ParseDirection(const std::string& text, Direction& out) {
    if (text == "left")
        out = Direction::Left;
    else if (text == "right")
        out = Direction::Right;
    else if (text == "up")
        out = Direction::Up;
    else if (text == "down")
        out = Direction::Down;
    else
        return false;
    return true;
}

Board MakeBoard(int playableWidth, int height) {
    Board b;
    // The two border columns are added after clamping, so a width of 25 gives 20 + 2 = 22 columns,
    // the most the array holds.
    b.width = std::clamp(playableWidth, 0, kMaxPlayableWidth) + 2;
    b.height = std::clamp(height, 0, kMaxHeight);
    // Needed because a new Board is filled with zeros, and 0 is Cloud, not empty.
    b.cells.fill(kEmpty);
    return b;
}

Board FromLevel(int playableWidth, int height, const std::vector<Placed>& blocks) {
    Board b = MakeBoard(playableWidth, height);
    for (const Placed& p : blocks) {
        const int gx = p.x + 1;
        // Blocks outside the grid are dropped without notice. On a board 6 wide, x = -1 and x = 6
        // still fit, as border columns 0 and 7.
        if (gx < 0 || gx >= b.width || p.y < 0 || p.y >= b.height) continue;
        b.At(gx, p.y) = static_cast<std::uint8_t>(p.type);
    }
    return b;
}

bool Exchange(Board& b, Move m) {
    int dx = 0, dy = 0;
    StepOf(m.direction, dx, dy);
    const int sx = m.x + 1, sy = m.y;
    const int tx = sx + dx, ty = sy + dy;
    if (sx < 0 || sx >= b.width || sy < 0 || sy >= b.height) return false;
    if (tx < 0 || tx >= b.width || ty < 0 || ty >= b.height) return false;
    std::uint8_t& start = b.At(sx, sy);
    std::uint8_t& end = b.At(tx, ty);
    // An empty cell cannot be swiped, though a block may move sideways or down into one.
    if (start == kEmpty) return false;
    // Never up into an empty cell.
    if (dy == 1 && end == kEmpty) return false;
    std::swap(start, end);
    return true;
}

// Gravity comes first because an exchange can leave blocks hanging. The loop must end, as each
// wave removes at least three blocks.
int Settle(Board& b) {
    int waves = 0;
    for (;;) {
        Gravity(b);
        if (!ClearRuns(b)) return waves;
        ++waves;
    }
}

bool ApplyMove(Board& b, Move m) {
    int dx = 0, dy = 0;
    StepOf(m.direction, dx, dy);
    const int sx = m.x + 1, sy = m.y;
    // Exchange makes the same bounds checks, but its false does not tell a swipe off the grid from
    // a refused one, and only the latter settles the board.
    if (sx < 0 || sx >= b.width || sy < 0 || sy >= b.height) return false;
    const int tx = sx + dx, ty = sy + dy;
    if (tx < 0 || tx >= b.width || ty < 0 || ty >= b.height) return false;
    const bool accepted = Exchange(b, m);
    Settle(b);
    return accepted;
}

bool IsClear(const Board& b) {
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y)
            if (b.At(x, y) != kEmpty) return false;
    return true;
}

bool HasFloatingBlock(const Board& b) {
    // Starts at row 1, as row 0 rests on the floor.
    for (int x = 0; x < b.width; ++x)
        for (int y = 1; y < b.height; ++y)
            if (b.At(x, y) != kEmpty && b.At(x, y - 1) == kEmpty) return true;
    return false;
}

bool HasRun(const Board& b) {
    // ClearRuns empties what it finds, so it works on a copy.
    Board copy = b;
    return ClearRuns(copy);
}

bool IsStill(const Board& b) { return !HasFloatingBlock(b) && !HasRun(b); }

int CountBlocks(const Board& b) {
    int n = 0;
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y) n += b.At(x, y) != kEmpty;
    return n;
}

std::array<int, kElementKinds> CountKinds(const Board& b) {
    std::array<int, kElementKinds> n{};
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y)
            if (b.At(x, y) != kEmpty) ++n[b.At(x, y)];
    return n;
}

Board Mirror(const Board& b) {
    Board m = b;
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y) m.At(x, y) = b.At(b.width - 1 - x, y);
    return m;
}

Move MirrorMove(const Board& b, Move move) {
    Move m = move;
    // On a board 6 wide, x = 0 becomes 5 and the left border -1 becomes 6, the right border. Up
    // and down stay as they are.
    m.x = b.PlayableWidth() - 1 - move.x;
    if (move.direction == Direction::Left)
        m.direction = Direction::Right;
    else if (move.direction == Direction::Right)
        m.direction = Direction::Left;
    return m;
}

std::vector<std::string> Rows(const Board& b) {
    std::vector<std::string> rows;
    for (int y = b.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < b.width; ++x) row += b.At(x, y) == kEmpty ? '.' : static_cast<char>('0' + b.At(x, y));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace Quillmoor::Levels
