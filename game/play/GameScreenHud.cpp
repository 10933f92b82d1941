// What the board tells the head-up display and the dialogs.
#include "game/play/GameController.h"

void GameController::UpdateMovesView() {}
void GameController::UpdateStarsView() {}
void GameController::ResetStarsView() {}
void GameController::HideDialogsForReset() {}
