/*
 * Plays the rules on a grid of cell records, one exchange at a time. Gesture tries a SwitchBlocks
 * and then calls Settle, which repeats falling, marking and vanishing until nothing drops. Gravity
 * goes through SwitchBlocks too, so a fall updates the same positions and flags as a player's
 * move. The grid owns the records in one list and finds them by position in another; an exchange
 * moves only the pointers in the second.
 */
#include "tests/support/ReferenceRules.h"

#include <cstdlib>
#include <utility>

namespace QmTest::Reference {

Grid::Grid(const std::vector<std::string>& rows)
    : width_(rows.empty() ? 0 : static_cast<int>(rows[0].size())), height_(static_cast<int>(rows.size())) {
    cells_.resize(static_cast<std::size_t>(width_ * height_));
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            auto cell = std::make_unique<Cell>();
            cell->id = x * height_ + y;
            cell->x = x;
            cell->y = y;
            // Text starts at the top row, y at the bottom one: with three rows, y 0 reads row 2.
            const char c = rows[static_cast<std::size_t>(height_ - 1 - y)][static_cast<std::size_t>(x)];
            cell->type = c == '.' ? kEmpty : c - '0';
            cell->toPosX = x;
            cell->toPosY = y;
            cell->toSortingOrder = y + x * height_;
            at(x, y) = cell.get();
            owned_.push_back(std::move(cell));
        }
}

std::vector<std::string> Grid::Rows() const {
    std::vector<std::string> rows;
    for (int y = height_ - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width_; ++x)
            row += at(x, y)->type == kEmpty ? '.' : static_cast<char>('0' + at(x, y)->type);
        rows.push_back(row);
    }
    return rows;
}

// The rules only ever set isAnimation, isRebel and isFall, so these pile up over several gestures
// until this call.
void Grid::ClearFlags() {
    for (auto& c : owned_) c->isAnimation = c->isDelete = c->isRebel = c->isFall = false;
}

bool SwitchBlocks(Grid& g, Cell* blockStart, Cell* blockEnd) {
    if (blockStart->type == kEmpty) return false;
    const bool differentRows = blockStart->y != blockEnd->y;
    if (differentRows) {
        const Cell* upper = blockStart->y > blockEnd->y ? blockStart : blockEnd;
        // A block cannot climb into an empty cell: moving up from y 0, the upper cell is the empty
        // target. Sideways moves skip this test.
        if (upper->type == kEmpty) return false;
        if (blockEnd->type == kEmpty) blockStart->isFall = true;
    }
    const int ddx = std::abs(blockStart->x - blockEnd->x);
    const int ddy = std::abs(blockStart->y - blockEnd->y);
    if (!((ddx == 0 && ddy == 1) || (ddx == 1 && ddy == 0))) return false;
    // Looked up before the swap, while blockEnd still has the target's coordinates: the block in
    // the cell beneath is the one landed on.
    if (blockEnd->type == kEmpty && g.isValidate(blockEnd->x, blockEnd->y - 1)) {
        Cell* below = g.at(blockEnd->x, blockEnd->y - 1);
        if (below->type != kEmpty) below->isRebel = true;
    }
    std::swap(blockStart->toPosX, blockEnd->toPosX);
    std::swap(blockStart->toPosY, blockEnd->toPosY);
    std::swap(blockStart->toSortingOrder, blockEnd->toSortingOrder);
    // Has to come before the x and y swaps, since it finds both slots by the old coordinates.
    std::swap(g.at(blockStart->x, blockStart->y), g.at(blockEnd->x, blockEnd->y));
    std::swap(blockStart->x, blockEnd->x);
    std::swap(blockStart->y, blockEnd->y);
    blockStart->isAnimation = true;
    blockEnd->isAnimation = true;
    return true;
}

// Rows are walked bottom-up, so a whole stack sinks one cell in a pass: blocks in rows 3 and 4
// above a gap of two need two passes.
bool Calculate(Grid& g) {
    bool any = false;
    for (;;) {
        bool pass = false;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                if (!g.isValidate(x, y - 1)) continue;
                Cell* lower = g.at(x, y - 1);
                Cell* upper = g.at(x, y);
                if (lower->type == kEmpty && upper->type != kEmpty && SwitchBlocks(g, upper, lower)) pass = true;
            }
        if (!pass) break;
        any = true;
    }
    return any;
}

// Marking leaves the types alone, so lines that cross, as in an L or a T, still see their shared
// cell and go together.
bool DeleteObjects(Grid& g) {
    static constexpr int windows[4][2][2] = {
        {{0, 1}, {0, 2}}, {{0, -1}, {0, -2}}, {{-1, 0}, {-2, 0}}, {{1, 0}, {2, 0}}};
    bool marked = false;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            Cell* b = g.at(x, y);
            if (b->type == kEmpty) continue;
            // Each window starts at an end of a line; the middle cell of three gets its mark from
            // the windows of its neighbours.
            for (const auto& w : windows) {
                const int ax = x + w[0][0], ay = y + w[0][1], bx = x + w[1][0], by = y + w[1][1];
                if (!g.isValidate(ax, ay) || !g.isValidate(bx, by)) continue;
                Cell* a = g.at(ax, ay);
                Cell* c = g.at(bx, by);
                if (a->type != b->type || c->type != b->type) continue;
                b->isDelete = a->isDelete = c->isDelete = true;
                marked = true;
            }
        }
    return marked;
}

void Vanish(Grid& g) {
    for (int x = 0; x < g.width(); ++x)
        for (int y = 0; y < g.height(); ++y)
            if (Cell* c = g.at(x, y); c->isDelete) {
                c->type = kEmpty;
                c->isDelete = false;
            }
}

// Falls run to the end before lines are looked for. New lines can only come from blocks that
// moved, so when nothing drops after the vanishing, the board is still.
void Settle(Grid& g) {
    for (;;) {
        if (Calculate(g)) continue;
        if (DeleteObjects(g)) Vanish(g);
        if (!Calculate(g)) return;
    }
}

bool Gesture(Grid& g, int gx, int gy, int dx, int dy) {
    if (!g.isValidate(gx, gy) || !g.isValidate(gx + dx, gy + dy)) return false;
    const bool accepted = SwitchBlocks(g, g.at(gx, gy), g.at(gx + dx, gy + dy));
    // Runs after a refused exchange as well, so blocks left hanging still drop.
    Settle(g);
    return accepted;
}

}  // namespace QmTest::Reference
