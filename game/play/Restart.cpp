// Starting a level over behind the dip to black, and granting hints from the hint offer panel.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/play/UIBuyHint.h"
#include "game/play/UIGameView.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/LoadingController.h"
#include "game/services/AdsSDK.h"
#include "game/services/Analitycs.h"

using namespace Engine;

namespace {
void PlayClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
}
}  // namespace

// Input closes at once, but the level is reset only when the screen is black and the settle loop
// starts only when it is light again. Without a loading view both steps run back to back.
void GameController::RestartButton() {
    isInputAll = false;
    Ref<GameController> self(this);
    auto black = [self] {
        if (GameController* gc = self.Get()) gc->OffLightRestart();
    };
    auto done = [self] {
        if (GameController* gc = self.Get()) gc->OnLightRestart();
    };
    if (LoadingController* lc = loadingController.Get()) {
        lc->FlickAnimation(black, done);
    } else {
        black();
        done();
    }
}

void GameController::OffLightRestart() {
    if (!modelLevel) return;
    ClearUndo();
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    // A restart made to show a granted hint is not the player's own: it makes no click, is not
    // counted or logged, and asks for no ad. The flag is then cleared so that it covers one
    // restart only.
    if (!isHintRestart) {
        PlayClick();
        store.SetCountRestart(Engine::SaturatingAdd(store.countRestart(), 1));
        if (Analitycs* a = Analitycs::analitycs.Get())
            a->LogEvent("Event", "Event", "replay_" + std::to_string(numberLevel));
        OpenInterstitial("restartInterstitial", Random::Shared().Range(0.3f, 0.5f));
    }
    isHintRestart = false;
    HideDialogsForReset();
    // Raised before the hint button is refreshed, so this restart already counts towards the
    // number needed.
    ++countRestarting;
    if (!modelLevel->levelInfo.isTutorial) {
        if (GameObject* b = buyHint.Get()) b->SetActive(IsBuyHintActivity(false));
        if (GameObject* t = uiTutorialHint.Get()) {
            const GameObject* b = buyHint.Get();
            // Reads the state the button was given just above, so the tutorial hint never points
            // at a hidden button.
            t->SetActive(store.isTutorialHint() == 0 && countRestarting >= needTutorialHint && b != nullptr &&
                         b->activeSelf());
        }
    }
    // Clears whatever a block was in the middle of when the level was cut short, and opens its
    // input again. The blocks are then laid out anew from the level by CreateBlocks.
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx) {
            Block* b = arrayObjects.at(xx, yy);
            if (b == nullptr) continue;
            b->isRebel = false;
            b->isFall = false;
            b->isAnimation = false;
            b->isDelete = false;
            b->isInput = true;
            b->transform().localScale = Vec3::One();
            if (Animator* a = b->animator.Get()) a->SetEnabled(true);
        }
    // Back at move 0 the board matches the reference solution again, so its moves can be shown.
    isNeedHint = true;
    blockPause = false;
    HideHint();
    currentMove = 0;
    if (UIGameView* v = gameView.Get()) {
        v->UpdateMoves(0);
        v->ResetStars();
    }
    CreateBlocks(*modelLevel, true);
}

void GameController::OnLightRestart() {
    // Stopping first keeps a loop that is still running from going on beside the new one.
    StopSettleLoop();
    StartSettleLoop();
}

// The offer needs videos left under the limit, enough restarts, solution moves not yet shown and a
// rewarded video at hand. With no level solutionMoves is 0, so for a countByHint of 0 or more the
// test fails before the last line reads modelLevel.
bool GameController::IsBuyHintActivity(bool isCheckIsTutorial) const {
    const int solutionMoves = modelLevel ? static_cast<int>(modelLevel->solutions.size()) : 0;
    const AdsSDK* ads = AdsSDK::ads.Get();
    return LoadSaveManager::GetInstance().currentVideos() < maxVideoDays && countRestarting > needRestartingForHint &&
           countByHint < solutionMoves && ads != nullptr && ads->isNetworkRewardedVideo() &&
           (!isCheckIsTutorial || !modelLevel->levelInfo.isTutorial);
}

void GameController::HintButton() {
    PlayClick();
    if (UIBuyHint* p = uiBuyHint.Get()) {
        // A hint shows two more moves of the solution, fewer when the solution ends first.
        const int total = modelLevel ? static_cast<int>(modelLevel->solutions.size()) : 0;
        // With 4 of 5 moves already shown, min(6, 5) - 4 leaves 1 and the singular text is used;
        // with 2 shown it is 2.
        const int shown = std::min(countByHint + 2, total) - countByHint;
        // After showing: the label's own key fills it when the panel first wakes.
        p->gameObject().SetActive(true);
        if (Engine::Text* m = p->message.Get())
            m->text = Quillmoor::Utils::LocalizedStringHelper::Instance().LocalizedString(
                shown == 1 ? "Hint.MessageOne" : "Hint.Message", "");
    }
    PauseClick();
}

void GameController::BuyHintClick() {
    ActionBuyHint();
    if (UIBuyHint* p = uiBuyHint.Get()) p->gameObject().SetActive(false);
}

// Turning the offer down undoes the pause that HintButton began.
void GameController::NoBuyHintClick() {
    PlayClick();
    if (UIBuyHint* p = uiBuyHint.Get()) p->gameObject().SetActive(false);
    ContinueClick();
}

// Grants the hint in one of three ways: a search from the present board, the solution's next moves
// straight away, or a restart that plays the solution from its start.
void GameController::ActionBuyHint() {
    if (Analitycs* a = Analitycs::analitycs.Get()) a->LogEvent("Event", "Event", "hint_" + std::to_string(numberLevel));
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    // Counted before the button is refreshed on either path, so the hint that reaches the limit
    // also hides the button.
    store.SetCurrentVideos(store.currentVideos() + 1);
    const int c = countByHint;
    // This path leaves countByHint alone, since no further moves of the reference solution are
    // given out.
    if (!isNeedHint && modelLevel && !modelLevel->levelInfo.isTutorial) {
        // Off the reference: a search from the board as it stands, before any restart.
        StartHintSearch();
        if (GameObject* b = buyHint.Get()) b->SetActive(IsBuyHintActivity(false));
        return;
    }
    countByHint = c + 2;
    // The player stands exactly where the shown moves ended, so no restart is needed: with 2 shown
    // and 2 made, the limit rises to 4 and play goes on. At any other move the level starts over.
    if (c == currentMove && isNeedHint) {
        StartSettleLoop();
    } else {
        // Must be set before the call, because OffLightRestart reads it, and without a loading
        // view that happens at once.
        isHintRestart = true;
        RestartButton();
    }
    if (GameObject* b = buyHint.Get()) b->SetActive(IsBuyHintActivity(false));
}
