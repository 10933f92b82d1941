// The rules that change the board: the player's move, the exchange of two blocks, gravity and
// matching. They change only the grid and the blocks' flags; the settle loop shows the result.
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"

using namespace Engine;

bool GameController::isValidate(int i, int j) const {
    return i >= 0 && i < arrayObjects.width() && j >= 0 && j < arrayObjects.height();
}

bool GameController::isAngry(int i, int j) const {
    if (!isValidate(i, j + 1)) return false;
    const Block* above = arrayObjects.at(i, j + 1);
    return above != nullptr && above->type != Block::EBlockType::Empty;
}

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
    if (modelLevel->levelInfo.isTutorial && currentMove < solutionMoves) {
        const auto& step = solutions[static_cast<std::size_t>(currentMove)];
        auto [dx, dy] = GetDirection(step.direction);
        if (curBlock->x != step.x + countLR || curBlock->y != step.y || nextX != dx || nextY != dy) {
            RefuseMove(curBlock);
            return;
        }
    }
    Block* blockEnd = arrayObjects.at(tx, ty);
    if (SwitchBlocks(curBlock, blockEnd)) {
        if (SoundsController::controller) SoundsController::controller->PlaySound(SoundsController::SoundType::Swipe);
        HideHint();
        if (currentMove < solutionMoves) {
            const auto& step = solutions[static_cast<std::size_t>(currentMove)];
            auto [dx, dy] = GetDirection(step.direction);
            if (blockEnd->x != step.x + countLR || blockEnd->y != step.y || nextX != dx || nextY != dy)
                isNeedHint = false;
        }
        ++currentMove;
        UpdateMovesView();
    } else {
        RefuseMove(curBlock);
    }
    StartSettleLoop();
}

bool GameController::SwitchBlocks(Block* blockStart, Block* blockEnd) {
    using T = Block::EBlockType;
    if (blockStart == nullptr || blockEnd == nullptr) return false;
    if (blockStart->type == T::Empty) return false;
    const bool differentRows = blockStart->y != blockEnd->y;
    if (differentRows) {
        const Block* upper = blockStart->y > blockEnd->y ? blockStart : blockEnd;
        if (upper->type == T::Empty) return false;
        if (blockEnd->type == T::Empty) blockStart->isFall = true;
    }
    const int ddx = std::abs(blockStart->x - blockEnd->x);
    const int ddy = std::abs(blockStart->y - blockEnd->y);
    const bool neighbours = (ddx == 0 && ddy == 1) || (ddx == 1 && ddy == 0);
    if (!neighbours) return false;
    if (blockEnd->type == T::Empty && isValidate(blockEnd->x, blockEnd->y - 1)) {
        Block* below = arrayObjects.at(blockEnd->x, blockEnd->y - 1);
        if (below != nullptr && below->type != T::Empty) below->isRebel = true;
    }
    std::swap(blockStart->toPos, blockEnd->toPos);
    std::swap(blockStart->toSortingOrder, blockEnd->toSortingOrder);
    std::swap(arrayObjects.at(blockStart->x, blockStart->y), arrayObjects.at(blockEnd->x, blockEnd->y));
    std::swap(blockStart->x, blockEnd->x);
    std::swap(blockStart->y, blockEnd->y);
    blockStart->isAnimation = true;
    blockEnd->isAnimation = true;
    return true;
}

bool GameController::Calculate() {
    using T = Block::EBlockType;
    bool any = false;
    for (;;) {
        bool pass = false;
        for (int yy = 0; yy < arrayObjects.height(); ++yy) {
            for (int xx = 0; xx < arrayObjects.width(); ++xx) {
                if (!isValidate(xx, yy - 1)) continue;
                Block* lower = arrayObjects.at(xx, yy - 1);
                Block* upper = arrayObjects.at(xx, yy);
                if (lower == nullptr || upper == nullptr) continue;
                if (lower->type == T::Empty && upper->type != T::Empty && SwitchBlocks(upper, lower)) pass = true;
            }
        }
        if (!pass) break;
        any = true;
    }
    return any;
}

bool GameController::DeleteObjects() {
    using T = Block::EBlockType;
    static constexpr int windows[4][2][2] = {
        {{0, 1}, {0, 2}},  // up
        {{0, -1}, {0, -2}},  // down
        {{-1, 0}, {-2, 0}},  // left
        {{1, 0}, {2, 0}},  // right
    };
    bool marked = false;
    for (int yy = 0; yy < arrayObjects.height(); ++yy) {
        for (int xx = 0; xx < arrayObjects.width(); ++xx) {
            Block* b = arrayObjects.at(xx, yy);
            if (b == nullptr || b->type == T::Empty) continue;
            for (const auto& w : windows) {
                const int ax = xx + w[0][0], ay = yy + w[0][1], bx = xx + w[1][0], by = yy + w[1][1];
                if (!isValidate(ax, ay) || !isValidate(bx, by)) continue;
                Block* a = arrayObjects.at(ax, ay);
                Block* c = arrayObjects.at(bx, by);
                if (a == nullptr || c == nullptr || a->type != b->type || c->type != b->type) continue;
                for (Block* m : {b, a, c}) {
                    m->isDelete = true;
                    m->CancelInvoke();
                    m->ResetAllTriggers();
                }
                marked = true;
            }
        }
    }
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy); b != nullptr && b->isDelete) b->DeleteObject();
    return marked;
}
