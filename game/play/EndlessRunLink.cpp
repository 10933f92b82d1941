// Where the game screen meets an endless run: the run's holder says whether one is played and
// keeps its count; the endless settings give the run's length and the label's cap.
#include "engine/core/Math.h"
#include "game/play/GameController.h"
#include "game/play/UIGameView.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/FinishEndlessMode.h"

bool GameController::IsEndlessRun() const {
    const FinishEndlessMode* finish = FinishEndlessMode::controller.Get();
    return finish != nullptr && finish->isEndless;
}

bool GameController::CountEndlessWin() {
    FinishEndlessMode* finish = FinishEndlessMode::controller.Get();
    if (finish == nullptr) return false;
    const DataForEndlessMode* data = DataForEndlessMode::Instance.Get();
    const SettingsEndlessMode settings = data != nullptr ? data->settingsEndlessMode : SettingsEndlessMode{};
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    ++finish->completedLevels;
    store.SetCompletedLevelsEndlessMode(Engine::SaturatingAdd(store.CompletedLevelsEndlessMode(), 1));
    if (store.NumberEndlessLevel() <= settings.maxNumberLevels)
        store.SetNumberEndlessLevel(Engine::SaturatingAdd(store.NumberEndlessLevel(), 1));
    if (finish->completedLevels == settings.numberOfLevels) {
        store.SetCompletedLevelsEndlessMode(0);
        return true;
    }
    return false;
}

int GameController::EndlessMaxNumberLevels() const {
    const DataForEndlessMode* data = DataForEndlessMode::Instance.Get();
    return data != nullptr ? data->settingsEndlessMode.maxNumberLevels : UIGameView::defaultMaxNumberLevels;
}
