// Where the game screen meets an endless run. No run exists until the endless-mode holders are
// built; they answer here then, and the level end and start follow their answers.
#include "game/play/GameController.h"
#include "game/play/UIGameView.h"

bool GameController::IsEndlessRun() const { return false; }

bool GameController::CountEndlessWin() { return false; }

int GameController::EndlessMaxNumberLevels() const { return UIGameView::defaultMaxNumberLevels; }
