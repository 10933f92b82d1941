// Win and loss tests at the end of a settle.
#include "game/play/GameController.h"

bool GameController::IsBoardClear() const {
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (const Block* b = arrayObjects.at(xx, yy); b != nullptr && b->type != Block::EBlockType::Empty) return false;
    return true;
}

bool GameController::IsWin() {
    if (!IsBoardClear()) return false;
    isInputAll = false;
    return true;
}

bool GameController::IsLose() {
    if (!modelLevel || IsBoardClear()) return false;
    if (currentMove < static_cast<int>(modelLevel->solutions.size()) + 2) return false;
    isInputAll = false;
    return true;
}
