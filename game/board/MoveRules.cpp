// The rules that change the board: the player's move, the exchange of two blocks, gravity and
// matching. The board model decides every change; these copy its trace onto the grid and the
// blocks' flags, and the settle loop shows the result.
#include <array>
#include <cassert>

#include "engine/core/GameObject.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"

using namespace Engine;
namespace Model = Quillmoor::Model;

bool GameController::isValidate(int i, int j) const {
    return i >= 0 && i < arrayObjects.width() && j >= 0 && j < arrayObjects.height();
}

// Tells whether a non-empty block sits directly on top of this cell. The top row answers false,
// because the row above it is outside the grid.
bool GameController::isAngry(int i, int j) const {
    if (!isValidate(i, j + 1)) return false;
    const Block* above = arrayObjects.at(i, j + 1);
    return above != nullptr && above->type != Block::EBlockType::Empty;
}

// Takes one gesture on a block, with nextX and nextY as the step to the target cell. Checks run
// from cheap to costly, and nothing on the board changes until SwitchBlocks accepts the exchange.
void GameController::OnStartCalc(Block* curBlock, int nextX, int nextY) {
    if (curBlock == nullptr || !modelLevel) return;
    const int tx = curBlock->x + nextX;
    const int ty = curBlock->y + nextY;
    if (!isInputAll) return;
    // A gesture while a settle loop still runs is refused like one with input off.
    if (settling_) return;
    if (!isValidate(tx, ty)) {
        RefuseMove(curBlock);
        return;
    }
    const auto& solutions = modelLevel->solutions;
    const int solutionMoves = static_cast<int>(solutions.size());
    // While the tutorial still has solution steps, only the exact next step gets through. Solution
    // columns don't count the left border, so countLR is added to compare them with grid columns:
    // with a border of 1, solution column 2 is grid column 3.
    if (modelLevel->levelInfo.isTutorial && currentMove < solutionMoves) {
        const auto& step = solutions[static_cast<std::size_t>(currentMove)];
        auto [dx, dy] = GetDirection(step.direction);
        if (curBlock->x != step.x + countLR || curBlock->y != step.y || nextX != dx || nextY != dy) {
            if (nextX != 0 || nextY != 0) RefuseMove(curBlock);
            return;
        }
    }
    Block* blockEnd = arrayObjects.at(tx, ty);
    const int fromX = curBlock->x, fromY = curBlock->y;
    // Must be taken before SwitchBlocks, which changes the grid that CurrentBoard reads.
    const Model::Board before = CurrentBoard();  // for undo
    if (SwitchBlocks(curBlock, blockEnd)) {
        if (SoundsController::controller) SoundsController::controller->PlaySound(SoundsController::SoundType::Swipe);
        HideHint();
        if (currentMove < solutionMoves) {
            const auto& step = solutions[static_cast<std::size_t>(currentMove)];
            auto [dx, dy] = GetDirection(step.direction);
            // The exchange has already swapped coordinates, so blockEnd now stands on the cell the
            // move started from. If curBlock went from (3, 2) to (4, 2), blockEnd is at (3, 2),
            // and that is what the step's start is compared with.
            if (blockEnd->x != step.x + countLR || blockEnd->y != step.y || nextX != dx || nextY != dy)
                isNeedHint = false;
        }
        // Raised only after the comparison above, which needs the index of the step just played.
        ++currentMove;
        NoteMove(before, fromX, fromY, tx, ty);
        UpdateMovesView();
    } else if (nextX != 0 || nextY != 0) {
        // A release without a direction is a tap (tap-tap play picks with it), not a refused move.
        RefuseMove(curBlock);
    }
    // Reached after a refused exchange too; that run also turns input off and gives it back at its
    // end.
    StartSettleLoop();
}

// Builds a fresh model board from the grid, so callers can let the model change it without
// touching any block.
Model::Board GameController::CurrentBoard() const {
    if (arrayObjects.empty()) return {};
    Model::Board board = Model::MakeBoard(arrayObjects.width() - 2 * countLR, arrayObjects.height());
    // The grid is the model's size whenever the border is the model's.
    assert(board.width == arrayObjects.width() && board.height == arrayObjects.height());
    // Null cells and Empty blocks are skipped and keep the value MakeBoard gave them.
    for (int xx = 0; xx < board.width; ++xx)
        for (int yy = 0; yy < board.height; ++yy)
            if (const Block* b = arrayObjects.at(xx, yy); b != nullptr && b->type != Block::EBlockType::Empty)
                board.At(xx, yy) = static_cast<std::uint8_t>(b->type);
    return board;
}

// Exchanges two blocks if the model accepts the move. A refusal returns before any flag, position
// or grid cell has changed.
bool GameController::SwitchBlocks(Block* blockStart, Block* blockEnd) {
    if (blockStart == nullptr || blockEnd == nullptr) return false;
    const Model::Direction dir = Model::DirectionOf(blockEnd->x - blockStart->x, blockEnd->y - blockStart->y);
    Model::Board board = CurrentBoard();
    Model::ExchangeTrace trace;
    // The move is given in level columns, hence the subtraction of countLR, while the trace's
    // landing cell is used below as a grid cell directly.
    if (!Model::Accepted(Model::Exchange(board, {blockStart->x - countLR, blockStart->y, dir}, &trace))) return false;
    if (trace.startFalls) blockStart->isFall = true;
    if (trace.landed)
        if (Block* below = arrayObjects.at(trace.landedX, trace.landedY)) below->isRebel = true;
    // Target position and draw order belong to the cell, not the block, so they are swapped along
    // with the grid entries and coordinates. Afterwards each block's x and y again name the cell
    // that holds it.
    std::swap(blockStart->toPos, blockEnd->toPos);
    std::swap(blockStart->toSortingOrder, blockEnd->toSortingOrder);
    std::swap(arrayObjects.at(blockStart->x, blockStart->y), arrayObjects.at(blockEnd->x, blockEnd->y));
    std::swap(blockStart->x, blockEnd->x);
    std::swap(blockStart->y, blockEnd->y);
    blockStart->isAnimation = true;
    blockEnd->isAnimation = true;
    return true;
}

// Applies one gravity pass to the grid and returns whether the model moved anything. The settle
// loop starts another run on true, so a false result is what lets a cascade end.
bool GameController::Calculate() {
    Model::Board board = CurrentBoard();
    Model::GravityTrace trace;
    if (!Model::Gravity(board, &trace)) return false;
    // Each column's objects take the cells the trace gives them; target positions and draw
    // orders stay with the cells, as the exchanges of the fall leave them.
    std::array<Block*, Model::kMaxHeight> column{};
    std::array<Engine::Vec2, Model::kMaxHeight> toPos{};
    std::array<int, Model::kMaxHeight> order{};
    for (int xx = 0; xx < board.width; ++xx) {
        for (int yy = 0; yy < board.height; ++yy) {
            Block* b = arrayObjects.at(xx, yy);
            // The whole column is copied first, since the loop below overwrites cells and
            // positions that later rows still have to read.
            column[static_cast<std::size_t>(yy)] = b;
            if (b != nullptr) {
                toPos[static_cast<std::size_t>(yy)] = b->toPos;
                order[static_cast<std::size_t>(yy)] = b->toSortingOrder;
            }
        }
        for (int yy = 0; yy < board.height; ++yy) {
            // FromRow names the row a cell's new occupant came from. If it gives 2 for row 0, the
            // block from row 2 moves to row 0 and takes the position and draw order saved for row
            // 0.
            Block* b = column[static_cast<std::size_t>(trace.FromRow(xx, yy))];
            arrayObjects.at(xx, yy) = b;
            if (b == nullptr) continue;
            if (trace.FromRow(xx, yy) != yy) {
                b->y = yy;
                b->toPos = toPos[static_cast<std::size_t>(yy)];
                b->toSortingOrder = order[static_cast<std::size_t>(yy)];
                b->isAnimation = true;
            }
            // Falling and being landed on are separate from changing rows, so these flags are set
            // outside the test above.
            if (trace.Fell(xx, yy)) b->isFall = true;
            if (trace.LandedOn(xx, yy)) b->isRebel = true;
        }
    }
    return true;
}

// Marks and starts the vanishing of every block the model matched, or returns false with no block
// touched. The settle loop then waits until no block in the grid has isDelete set.
bool GameController::DeleteObjects() {
    Model::Board board = CurrentBoard();
    Model::WaveTrace trace;
    if (!Model::Vanish(board, &trace)) return false;
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy); b != nullptr && trace.Vanished(xx, yy)) {
                b->isDelete = true;
                // Pending delayed calls and triggers are cleared before DeleteObject runs in the
                // second pass, by which time the whole group is flagged.
                b->CancelInvoke();
                b->ResetAllTriggers();
            }
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy); b != nullptr && b->isDelete) b->DeleteObject();
    return true;
}
