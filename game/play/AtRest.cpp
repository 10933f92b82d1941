// The game screen at rest: the board still and judged, nothing popping up or fading, no move
// waiting. Only loops move then (blocks breathing, motes drifting, the finger's gesture), and
// the window may step at its calm pace; scripts wait for it before they click.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "game/play/GameController.h"
#include "game/play/TapMoves.h"
#include "game/screens/LoadingController.h"
#include "game/screens/UIPlayerSettings.h"

using namespace Engine;

bool GameController::AtRest() const {
    // A level still behind its start-up fade, or a restart behind its dip, is not at rest yet.
    const LoadingController* overlay = loadingController.Get();
    if (!levelStarted() || !IsBoardStill() || undoPending() || hintSearching() || !restJudged() ||
        (overlay != nullptr && overlay->IsFading()))
        return false;
    // A tapped move waits for the board to rest before it is played.
    if (const TapMoves* tap = world().FindObjectOfType<TapMoves>(); tap != nullptr && tap->pending()) return false;
    // A dialog still popping up or closing.
    if (blockPause) return false;
    auto settled = [](const GameObject* p) {
        return p == nullptr || !p->activeInHierarchy() || std::abs(p->transform().localScale.x - 1) <= 1e-4f;
    };
    for (const auto* panel : {&uiWinPanel, &uiLosePanel, &uiRateUsPanel, &uiSettingsPanel})
        if (!settled(panel->Get())) return false;
    if (const UIPlayerSettings* ps = uiPlayerSettings.Get()) {
        if (ps->IsAnimating() || !settled(ps->panel.Get()) || !settled(ps->resetConfirmPanel.Get())) return false;
    }
    return true;
}

void GameController::SayWhetherCalm() {
    if (Runtime* rt = Runtime::TryCurrent(); rt != nullptr && rt->app != nullptr && AtRest()) rt->app->calm = true;
}
