// What the board tells the head-up display and the dialogs.
#include "engine/core/GameObject.h"
#include "game/play/GameController.h"
#include "game/play/UIGameView.h"
#include "game/play/UILose.h"
#include "game/play/UIWin.h"

// Without a view the update is skipped, and currentMove keeps its value for the next call.
void GameController::UpdateMovesView() {
    if (UIGameView* v = gameView.Get()) v->UpdateMoves(currentMove);
}

void GameController::UpdateStarsView() {
    if (UIGameView* v = gameView.Get()) v->UpdateStars(currentMove);
}

void GameController::ResetStarsView() {
    if (UIGameView* v = gameView.Get()) v->ResetStars();
}

// Only the win and lose objects are deactivated; settings and the rating prompt keep the state
// they had.
void GameController::HideDialogsForReset() {
    if (UIWin* w = uiWin.Get()) w->gameObject().SetActive(false);
    if (UILose* l = uiLose.Get()) l->gameObject().SetActive(false);
}
