// The pause dialog with its sound switch, the rating prompt, and the pop-up every dialog opens with.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalClock.h"
#include "engine/tween/Tween.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/play/UIBuyHint.h"
#include "game/play/UILose.h"
#include "game/play/UIRateUs.h"
#include "game/play/UISettings.h"
#include "game/play/UIWin.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/UIPlayerSettings.h"
#include "game/services/StorePage.h"

using namespace Engine;

namespace {
void PlayClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
}
}  // namespace

void GameController::PopUp(GameObject* panel, std::function<void()> onOpened) {
    ScreenPieces::PopUp(panel, std::move(onOpened));
}

// Switches on the dialog's object, which ContinueClick switches off, then opens its panel the way
// PauseClick does.
void GameController::MenuClick() {
    if (UISettings* s = uiSettings.Get()) s->gameObject().SetActive(true);
    PauseClick();
}

// Input goes off here and stays off until ContinueClick has closed the panel. blockPause is held
// only while the panel opens, and AtRest reports false for that time.
void GameController::PauseClick() {
    PlayClick();
    isInputAll = false;
    blockPause = true;
    // The callback runs later and the controller may be gone by then, so it holds a Ref and tests
    // it instead of capturing `this`.
    Ref<GameController> self(this);
    PopUp(uiSettingsPanel.Get(), [self] {
        if (GameController* gc = self.Get()) gc->blockPause = false;
    });
}

// The dialog's object is switched off and input given back in the callback, not here, so the panel
// can play its closing first.
void GameController::ContinueClick() {
    PlayClick();
    blockPause = true;
    Ref<GameController> self(this);
    auto closed = [self] {
        GameController* gc = self.Get();
        if (gc == nullptr) return;
        gc->blockPause = false;
        if (UISettings* s = gc->uiSettings.Get()) s->gameObject().SetActive(false);
        isInputAll = true;
    };
    ScreenPieces::PopDown(uiSettingsPanel.Get(), closed);
}

void GameController::SoundsClick() {
    PlayClick();
    // The stored setting changes before UpdateSound, so that the switch is refreshed after the new
    // value is in place.
    SoundsController::ToggleStoredSound();
    if (UISettings* s = uiSettings.Get()) s->UpdateSound();
}

// Stores the time of the answer but leaves the IsRateUs flag alone, unlike the other two answers.
void GameController::LaterRateClick() {
    PlayClick();
    LoadSaveManager::GetInstance().SetLastRateUs(LocalClock::NowTickString());
    if (UIRateUs* r = uiRateUs.Get()) r->gameObject().SetActive(false);
    InputOn();
}

// Sets the same flag as RateUsClick, so the stored data does not tell a refusal from a visit to
// the store page.
void GameController::NoRateClick() {
    PlayClick();
    if (UIRateUs* r = uiRateUs.Get()) r->gameObject().SetActive(false);
    LoadSaveManager::GetInstance().SetIsRateUs(1);
    InputOn();
}

void GameController::RateUsClick() {
    PlayClick();
    if (UIRateUs* r = uiRateUs.Get()) r->gameObject().SetActive(false);
    // Set before the address is looked up, so the answer counts even when there is no app or no
    // address to open.
    LoadSaveManager::GetInstance().SetIsRateUs(1);
    if (Application* app = Runtime::Current().app) {
        const std::string address = StorePage::Address(app->identifier);
        if (!address.empty()) app->OpenURL(address);
    }
    InputOn();
}

// Returns the names of open dialogs from bottom to top by sibling index, so the last is the
// topmost: indexes 5 and 2 come out as 2, 5. Equal indexes keep the order in which they were
// considered.
std::vector<std::string> GameController::OpenDialogs() const {
    std::vector<const GameObject*> open;
    auto consider = [&](const GameObject* go) {
        // Tests the object's own switch, not its parents', so a dialog under an inactive parent
        // still counts as open.
        if (go != nullptr && go->activeSelf()) open.push_back(go);
    };
    if (const UIBuyHint* c = uiBuyHint.Get()) consider(&c->gameObject());
    if (const UIWin* c = uiWin.Get()) consider(&c->gameObject());
    if (const UILose* c = uiLose.Get()) consider(&c->gameObject());
    if (const UISettings* c = uiSettings.Get()) consider(&c->gameObject());
    if (const UIPlayerSettings* c = uiPlayerSettings.Get()) {
        consider(&c->gameObject());
        consider(c->resetConfirm.Get());
    }
    if (const UIRateUs* c = uiRateUs.Get()) consider(&c->gameObject());
    consider(uiLevelMissing.Get());
    consider(uiStuckBanner.Get());
    // Later siblings draw on top.
    std::stable_sort(open.begin(), open.end(), [](const GameObject* a, const GameObject* b) {
        return a->transform().GetSiblingIndex() < b->transform().GetSiblingIndex();
    });
    std::vector<std::string> names;
    for (const GameObject* go : open) names.push_back(go->name());
    return names;
}
