// The board grid of the game screen: blocks indexed [x][y], width size.x + 2 * countLR, height
// size.y; every cell holds a block object, empty cells blocks of type Empty.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

class Block;

class BlockGrid {
public:
    BlockGrid() = default;
    BlockGrid(int width, int height)
        : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return cells_.empty(); }
    bool inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    Block*& at(int x, int y) {
        assert(inside(x, y));
        return cells_[static_cast<std::size_t>(x * height_ + y)];
    }
    Block* at(int x, int y) const {
        assert(inside(x, y));
        return cells_[static_cast<std::size_t>(x * height_ + y)];
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Block*> cells_;
};
