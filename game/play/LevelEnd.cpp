// The end of a level: win and loss tests after a settle, the next level or the map, and the
// pacing of interstitial requests.
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/play/UIGameView.h"
#include "game/play/UILose.h"
#include "game/play/UIRateUs.h"
#include "game/play/UIWin.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/LoadingController.h"
#include "game/screens/SceneController.h"
#include "game/services/AdsSDK.h"

using namespace Engine;

namespace {
void Play(SoundsController::SoundType type) {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(type);
}
}  // namespace

// A missing block counts as empty, so only a block of a real kind keeps the board from being
// clear.
bool GameController::IsBoardClear() const {
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (const Block* b = arrayObjects.at(xx, yy); b != nullptr && b->type != Block::EBlockType::Empty)
                return false;
    return true;
}

// Nothing is changed until the board proves clear; from there the win is carried out in full, with
// input closed before the panel opens. Returns whether the level was won.
bool GameController::IsWin() {
    if (!IsBoardClear()) return false;
    Play(SoundsController::SoundType::Win);
    isInputAll = false;
    // Without a game view the win is stored and shown with no stars.
    const int countStars = gameView ? gameView->countStars : 0;
    if (UIWin* w = uiWin.Get()) {
        w->UpdateStars(countStars);
        w->gameObject().SetActive(true);
    }
    PopUp(uiWinPanel.Get());
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    // Progress on the map moves only for numbered levels played outside an endless run. Winning
    // level 12 stores its stars, then opens level 13 and makes it the last one opened.
    if (numberLevel <= Parcer::CountLevels && !IsEndlessRun()) {
        // Stars first: each write commits on its own, and a game killed between them must never
        // leave the next level unlocked with this win's stars missing.
        store.SetStarsLevel(numberLevel, countStars);
        store.SetMaxOpenLevel(numberLevel + 1);
        store.SetLastOpenLevel(numberLevel + 1);
    }
    store.SetEndlessLevel(-1);
    // Playing again is offered only while there are stars left to gain.
    if (GameObject* r = buttonRestartWin.Get()) r->SetActive(countStars < 3);
    OpenInterstitial("winloseInterstitial", Random::Shared().Range(0.5f, 0.7f));
    return true;
}

bool GameController::IsLose() {
    if (!modelLevel) return false;
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    store.SetCountLose(Engine::SaturatingAdd(store.countLose(), 1));
    // The player may go one move past the reference solution; the second extra move loses. With a
    // solution of 5 moves, move 6 gives 1 and play goes on, move 7 gives 2 and the level is lost.
    if (currentMove - static_cast<int>(modelLevel->solutions.size()) < 2) return false;
    Play(SoundsController::SoundType::Lose);
    isInputAll = false;
    if (UILose* l = uiLose.Get()) l->gameObject().SetActive(true);
    PopUp(uiLosePanel.Get());
    OpenInterstitial("winloseInterstitial", Random::Shared().Range(0.5f, 0.7f));
    return true;
}

// Each type has its own stored counter of requests passed over, compared with a threshold drawn
// afresh on each call. If the draw is 3, a counter of 2 becomes 3 and nothing is shown, while a
// counter of 3 asks for the ad.
void GameController::OpenInterstitial(const std::string& type, float delay) {
    AdsSDK* ads = AdsSDK::ads.Get();
    PreferenceStore* prefs = Runtime::Current().prefs;
    if (ads == nullptr || prefs == nullptr) return;
    int threshold = 0;
    if (type == "winloseInterstitial")
        threshold = Random::Shared().RangeInclusive(ads->minWinLoseInterstitial, ads->maxWinLoseInterstitial);
    else if (type == "restartInterstitial")
        threshold = Random::Shared().RangeInclusive(ads->minRestartInterstitial, ads->maxRestartInterstitial);
    const int counter = prefs->GetInt(type, 0);
    if (counter < threshold) {
        prefs->SetInt(type, SaturatingAdd(counter, 1));
        return;
    }
    ads->ShowInterstitial(delay);
    // Both counters restart whichever type led to the ad, so a restart soon after a win or loss
    // does not bring another from an old count.
    prefs->SetInt("winloseInterstitial", 0);
    prefs->SetInt("restartInterstitial", 0);
}

void GameController::WinClick() {
    // numberLevel goes up before the fade, so a second click during it would skip a level, from 12
    // to 14. The flag holds further clicks off until the screen is black.
    if (nextLevelPending_) return;
    Play(SoundsController::SoundType::Click);
    Parcer& parcer = Parcer::Instance();
    if (numberLevel <= Parcer::CountLevels) {
        if (numberLevel == Parcer::CountLevels) {
            MainClick();
            return;
        }
        auto next = parcer.LoadModels(numberLevel + 1);
        // Play runs on only within a pack: if the next level belongs to another one, or cannot be
        // loaded, the player goes back to the map.
        if (!next || !modelLevel || next->levelInfo.pack_id != modelLevel->levelInfo.pack_id) {
            MainClick();
            return;
        }
    }
    ++numberLevel;
    // The win is counted only in an endless run, because the second call is not reached otherwise.
    if (IsEndlessRun() && CountEndlessWin()) {
        MainClick();
        return;
    }
    parcer.SetModelJson(parcer.LoadModels(numberLevel));
    nextLevelPending_ = true;
    Ref<GameController> self(this);
    // Runs while the screen is dark, so the old board is never seen being swapped. The fade may
    // outlive the controller, hence the Ref, and a player who has left meanwhile gets no new
    // level.
    auto black = [self] {
        GameController* gc = self.Get();
        if (gc == nullptr) return;
        gc->nextLevelPending_ = false;
        if (gc->leaving_) return;
        gc->ResetLevel();
        gc->Init();
        gc->OnGameStarted();
    };
    auto done = [self] {
        GameController* gc = self.Get();
        if (gc == nullptr || gc->leaving_) return;
        // A rating prompt opened by the new level's start keeps the board closed until answered.
        const UIRateUs* prompt = gc->uiRateUs.Get();
        if (prompt == nullptr || !prompt->gameObject().activeSelf()) isInputAll = true;
    };
    if (LoadingController* lc = loadingController.Get()) {
        lc->FlickAnimation(black, done);
    } else {
        black();
        done();
    }
}

void GameController::MainClick() {
    // Set first, so that callbacks of a fade already under way see it and neither build a level
    // nor reopen input.
    leaving_ = true;
    ReturnBlocks();
    // Nothing of the level may settle, win or lose once the player has left it.
    StopSettleLoop();
    HideHint();
    isInputAll = false;
    // Captures nothing of the controller, so it can run at the end of the fade whatever has become
    // of this object.
    auto leave = [] {
        GameController::instance.Reset();
        SceneController::Instance().LoadMapScene();
    };
    if (LoadingController* lc = loadingController.Get())
        lc->FadeInLoadingView(leave, true);
    else
        leave();
}
