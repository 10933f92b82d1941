// How a level starts on the game screen, and what the screen does every frame.
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/core/World.h"
#include "engine/platform/LocalClock.h"
#include "engine/ui/Image.h"
#include "game/play/Consts.h"
#include "game/play/GameController.h"
#include "game/screens/UIPlayerSettings.h"
#include "game/play/UIGameView.h"
#include "game/play/UIRateUs.h"
#include "game/play/UISettings.h"
#include "game/play/UIWin.h"
#include "game/play/UILose.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/LoadingController.h"
#include "game/screens/PreloadResourcesManager.h"
#include "game/services/Analitycs.h"

using namespace Engine;

namespace {
// Null counts as not shown, so callers can pass the result of Ref::Get() straight in.
bool Shown(const Component* c) { return c != nullptr && c->gameObject().activeSelf(); }
bool Shown(const GameObject* go) { return go != nullptr && go->activeSelf(); }
}  // namespace

// The board is built first, under the loading view, and play begins from the callback handed to
// the fade. Without a loading controller the callback runs at once, so both ways end in
// OnGameStarted.
void GameController::Start() {
    Init();
    // The callback holds a Ref and looks it up again when it runs, because the screen may be gone
    // before the fade ends.
    Ref<GameController> self(this);
    auto started = [self] {
        if (GameController* gc = self.Get()) gc->OnGameStarted();
    };
    if (LoadingController* lc = loadingController.Get())
        lc->FadeOutLoadingView(started, true);
    else
        started();
}

void GameController::Init() {
    instance = Ref<GameController>(this);
    levelStarted_ = false;
    ClearUndo();
    if (Analitycs* a = Analitycs::analitycs.Get()) a->LogScreen("Level_" + std::to_string(numberLevel));

    // Without a model there is no board to play: nothing is stored, the player goes back.
    auto model = Parcer::Instance().modelJson();
    if (!model) {
        ShowLevelMissing();
        return;
    }
    levelMissing_ = false;

    LoadSaveManager& store = LoadSaveManager::GetInstance();
    const std::int64_t now = LocalClock::NowTicks();
    const std::int64_t lastVideo = store.lastTimeVideoTicks();
    // The daily video count goes back to zero once a full TicksPerDay has passed since the stored
    // time, counted from that moment and not from midnight. A stored time ahead of the clock, as
    // after the clock was set back, resets nothing.
    if (lastVideo < now && SaturatingSub(now, lastVideo) >= LocalClock::TicksPerDay) {
        store.SetLastTimeVideo(std::to_string(now));
        store.SetCurrentVideos(0);
    }
    const std::int64_t lastRate = store.lastRateUsTicks();
    // This only records that the prompt is due; OnGameStarted decides whether to show it, after
    // checking the store and the saved answer.
    if (numberLevel >= Quillmoor::Consts::MinLevelNumberForRateUsDialog && lastRate < now &&
        SaturatingSub(now, lastRate) >= LocalClock::TicksPerDay)
        isRateUs = true;

    modelLevel = model;
    UIGameView* view = gameView.Get();
    if (view != nullptr) {
        view->optimalCount = static_cast<int>(modelLevel->solutions.size());
        view->maxNumberLevels = EndlessMaxNumberLevels();
        view->tutorial = modelLevel->levelInfo.isTutorial;
    }

    // The hint button must be set before the tutorial hint below, whose condition reads whether
    // the button is shown.
    if (GameObject* b = buyHint.Get()) b->SetActive(IsBuyHintActivity(true));
    if (GameObject* t = uiTutorialHint.Get())
        t->SetActive(store.isTutorialHint() == 0 && countRestarting >= needTutorialHint && Shown(buyHint.Get()));

    store.SetLastOpenLevel(numberLevel);
    if (IsEndlessRun()) {
        store.SetIsEndless(1);
        if (view != nullptr) view->UpdateLevelNumber(store.NumberEndlessLevel());
    } else if (view != nullptr) {
        view->UpdateLevelNumber(numberLevel);
    }
    if (view != nullptr) view->UpdateMoves(currentMove);
    if (UISettings* s = uiSettings.Get()) s->UpdateSound();

    if (Image* bg = imageBackground.Get())
        if (PreloadResourcesManager* preload = PreloadResourcesManager::Instance()) {
            const Sprite sprite = preload->GetCurrentBackgroundSprite(numberLevel);
            // An empty sprite leaves the picture that is already on the background.
            if (!sprite.empty()) bg->sprite = sprite;
        }
    // Pack ids count from 1 and the effects from 0, so pack 1 selects effect 0.
    if (BackgroundEffectsController* fx = backgroundEffectsController.Get())
        fx->SetActiveBackground(modelLevel->levelInfo.pack_id - 1);

    CreateBlocks(*modelLevel, false);
    // Input stays closed after the build, and OnGameStarted does not open it itself.
    isInputAll = false;
}

// Puts the screen in a state where nothing can be played: input is closed, the message shows and a
// timer takes the player away. The level counts as started, so nobody waiting on levelStarted()
// waits for a board that will not come.
void GameController::ShowLevelMissing() {
    levelMissing_ = true;
    levelStarted_ = true;
    // Dropping the old model makes code that tests modelLevel first, such as StartHintSearch and
    // OnRest, return early.
    modelLevel.reset();
    isInputAll = false;
    Log::Error("GameScreen: level " + std::to_string(numberLevel) + " could not be loaded; back to the map");
    if (GameObject* m = uiLevelMissing.Get()) m->SetActive(true);
    // The name must match the one registered in the constructor, which maps it to MainClick.
    Invoke("LeaveMissingLevel", levelMissingSeconds);
}

void GameController::OnGameStarted() {
    levelStarted_ = true;
    if (levelMissing_) return;
    // The prompt sends the player to a phone store; a platform without one never offers it.
    const Runtime* rt = Runtime::TryCurrent();
    // Without a runtime or an app to ask, a store is assumed to exist.
    const bool hasStore = rt == nullptr || rt->app == nullptr || rt->app->hasAppStore;
    // On this path the settle loop is not started and input stays closed while the prompt is open.
    // InputOn does both together.
    if (hasStore && isRateUs && LoadSaveManager::GetInstance().isRateUs() == 0) {
        isInputAll = false;
        if (UIRateUs* r = uiRateUs.Get()) r->gameObject().SetActive(true);
        PopUp(uiRateUsPanel.Get());
        return;
    }
    StartSettleLoop();
}

void GameController::InputOn() {
    isInputAll = true;
    StartSettleLoop();
}

void GameController::HideTutorialHint() {
    if (GameObject* t = uiTutorialHint.Get()) t->SetActive(false);
}

// Input is handled in a fixed order: pad buttons, then move tracking and the calm report, then
// undo keys, then Escape. Everything after the Escape test runs only in a frame where that key
// went down, so per-frame work belongs above it.
void GameController::Update() {
    // Any release, of the mouse or of a finger (fingers have ids from 1).
    if (world().pointerReleased() && Shown(uiTutorialHint.Get())) HideTutorialHint();
    // A pad's Start pauses and resumes play; X asks for a hint wherever the hint button is offered.
    if (world().padButtonDown(PadButton::Start)) {
        // Start closes the settings if they are shown, and opens them only when no other dialog is
        // open, so it cannot stack the pause dialog on a win or lose dialog.
        if (Shown(uiSettings.Get()))
            ContinueClick();
        else if (OpenDialogs().empty() && !blockPause && !levelMissing_)
            MenuClick();
    }
    if (world().padButtonDown(PadButton::X) && isInputAll && OpenDialogs().empty() && Shown(buyHint.Get()))
        HintButton();
    // Tracking comes before the calm report because it judges a new rest, and being at rest
    // requires a judged board.
    TrackMoves();
    SayWhetherCalm();
    // Ctrl may go down in the frame before the Z and up again in the Z's own frame.
    if (world().keyDown(Key::U) || world().keyDown(Key::Backspace) || world().padButtonDown(PadButton::Y) ||
        (world().keyDown(Key::Z) &&
         (world().keyHeld(Key::Control) || world().keyDown(Key::Control) || world().keyUp(Key::Control))))
        UndoClick();
    if (!world().keyDown(Key::Escape)) return;
    // One press closes one dialog. The player settings are opened from the pause dialog, so they
    // are tested before it; the other way round, Escape would resume play with them still open.
    if (Shown(uiRateUs.Get()))
        LaterRateClick();
    else if (Shown(uiWin.Get()) || Shown(uiLose.Get()))
        MainClick();
    else if (UIPlayerSettings* ps = uiPlayerSettings.Get(); ps != nullptr && ps->IsOpen())
        ps->Back();
    else if (Shown(uiSettings.Get()))
        ContinueClick();
    else if (!blockPause && !levelMissing_)
        MenuClick();
}
