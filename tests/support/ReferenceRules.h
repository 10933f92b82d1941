// The move rules as the game played them before the board model: they walk a grid of block
// records pass by pass, exactly as the rules are written down (the exchange of two blocks, gravity
// as repeated exchanges, the four windows of three). The tests hold the model and the game to
// this independent reading.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace QmTest::Reference {

constexpr int kEmpty = 7;

// What the rules read and write of a block.
struct Cell {
    int id = 0;  // the cell it started in, x * height + y
    int x = 0, y = 0;
    int type = kEmpty;
    int toPosX = 0, toPosY = 0;  // the target position, in cells
    int toSortingOrder = 0;
    bool isAnimation = false, isDelete = false, isRebel = false, isFall = false;
};

class Grid {
public:
    // Rows top-down, one character a cell, border columns included: '0'..'6' or '.'.
    explicit Grid(const std::vector<std::string>& rows);
    int width() const { return width_; }
    int height() const { return height_; }
    bool isValidate(int i, int j) const { return i >= 0 && i < width_ && j >= 0 && j < height_; }
    Cell*& at(int x, int y) { return cells_[static_cast<std::size_t>(x * height_ + y)]; }
    Cell* at(int x, int y) const { return cells_[static_cast<std::size_t>(x * height_ + y)]; }
    std::vector<std::string> Rows() const;
    void ClearFlags();

private:
    int width_ = 0, height_ = 0;
    std::vector<std::unique_ptr<Cell>> owned_;
    std::vector<Cell*> cells_;
};

bool SwitchBlocks(Grid& g, Cell* blockStart, Cell* blockEnd);
bool Calculate(Grid& g);
// Marks every line of three or more; true when anything was marked. The marked blocks keep
// their type until Vanish.
bool DeleteObjects(Grid& g);
// The end of the vanish animations: marked blocks become empty.
void Vanish(Grid& g);
// The settle loop's rule steps until the board is still.
void Settle(Grid& g);
// A player's gesture at grid cell (gx, gy) with step (dx, dy), as the game takes it: nothing at
// all when the target is off the grid; otherwise the exchange if the rules allow it, then the
// settle loop. Returns whether the exchange took place.
bool Gesture(Grid& g, int gx, int gy, int dx, int dy);

}  // namespace QmTest::Reference
