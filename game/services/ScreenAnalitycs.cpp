/*
 * Uses the enum value as the index into screensID, so both must keep the same order, and reports
 * nothing without an analytics object.
 */
#include "game/services/ScreenAnalitycs.h"

#include "game/play/GameController.h"
#include "game/services/Analitycs.h"

std::string ScreenAnalitycs::ScreenName() const {
    std::string name = screensID[static_cast<std::size_t>(screen)];
    if (screen == ETypeScreen::Game) name += std::to_string(GameController::numberLevel);
    return name;
}

void ScreenAnalitycs::OnEnable() {
    if (Analitycs* a = Analitycs::analitycs.Get()) a->LogScreen(ScreenName());
}
