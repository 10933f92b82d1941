/*
 * Draws or resumes a run of neighbouring level buttons and plays them one after another.
 * ActivateButton opens the panel and calls LoadLevels, which turns the stored start position into
 * massButtons; Click then uses the won count in FinishEndlessMode as an index into that list.
 * Start clears a finished run and draws the next. A stored start position of 0 means that a new
 * run has to be drawn.
 */
#include "game/screens/EndlessMode.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/FinishEndlessMode.h"
#include "game/screens/LevelButton.h"
#include "game/screens/MapNotice.h"
#include "game/ui/ShakeAnimation.h"

using namespace Engine;

namespace {
// Falls back to the built-in settings when no holder is alive, so the panel also works without
// one.
SettingsEndlessMode Settings() {
    if (const DataForEndlessMode* d = DataForEndlessMode::Instance.Get()) return d->settingsEndlessMode;
    return DataForEndlessMode::GameSettings();
}
}  // namespace

void EndlessMode::Awake() {
    if (!controller)
        controller = Ref<EndlessMode>(this);
    else
        world().Destroy(&gameObject());
    numbersLevel = Settings().startLevelForEndlessMode;
}

void EndlessMode::Start() {
    // The check below relies on FinishEndlessMode having read its stored count already. Coming
    // back to the map also ends the state of being in a run.
    FinishEndlessMode* finish = FinishEndlessMode::controller.Get();
    const SettingsEndlessMode settings = Settings();
    if (finish != nullptr) {
        finish->isEndless = false;
        // A finished run, or a stored count beyond the run's length that could never be played.
        if (finish->completedLevels >= settings.numberOfLevels) {
            // Storing 0 makes LoadLevels draw a new run instead of resuming the finished one.
            LoadSaveManager::GetInstance().SetStartLevelEndlessMode(0);
            finish->completedLevels = 0;
            massButtons.clear();
            LoadLevels();
        }
    }
    // Written last, because LoadLevels may have just refreshed numbersLevel. 9998 is shown as it
    // is, 9999 and above as "9999+".
    if (Text* t = numberLevelsText.Get())
        t->text = numbersLevel < settings.maxNumberLevels ? std::to_string(numbersLevel)
                                                          : std::to_string(settings.maxNumberLevels) + "+";
}

void EndlessMode::ActivateButton() {
    if (Button* b = butStart.Get()) {
        b->interactable = true;
        b->SetEnabled(true);
        if (Image* img = b->gameObject().GetComponent<Image>()) img->sprite = {OpenSprite, {1, 1}};
    }
    if (GameObject* l = lockedLabel.Get()) l->SetActive(false);
    if (Image* l = lamp1.Get()) l->gameObject().SetActive(true);
    if (Image* l = lamp2.Get()) l->gameObject().SetActive(true);
    LoadLevels();
}

void EndlessMode::LoadLevels() {
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    const SettingsEndlessMode settings = Settings();
    numbersLevel = store.NumberEndlessLevel();
    const std::vector<LevelButton*> buttons = world().FindObjectsOfType<LevelButton>();
    const int count = static_cast<int>(buttons.size());
    massButtons.clear();
    int start = store.StartLevelEndlessMode();
    Log::Info("StartLevel = " + std::to_string(start));
    // A run needs its window inside the map; the map holds 240 buttons, so only damaged stored
    // positions or a map of fewer than 27 buttons can miss.
    const int runLength = std::max(1, settings.numberOfLevels);
    // With 240 buttons and a run of 5 the highest start that fits is 235.
    if (start != 0 && (start < 0 || start > count - runLength)) {
        Log::Warning("EndlessMode: stored start position " + std::to_string(start) + " lies outside the map of " +
                     std::to_string(count) + " levels; drawing a new run");
        start = 0;
    }
    if (start == 0) {
        if (count < 27) {
            Log::Error("EndlessMode: the map holds " + std::to_string(count) + " level buttons, too few for a run");
            return;
        }
        // The section of the previous run; the draw looks for a first button outside it, so that
        // runs move around the map.
        const int m = store.IdMapEndlessMode();
        int f = 0;
        // A small map may hold nothing but section m in its window; the draw then settles.
        for (int tries = 0; tries < 1000; ++tries) {
            f = Random::Shared().Range(0, count - 26);
            if (MapId(buttons[static_cast<std::size_t>(f)]->numberLevel) != m) break;
        }
        // Keeps the run inside one pack by starting after a pack's last level if the window holds
        // one. With f = 50 and that level at i = 2, g becomes 3 and the run starts at button 53.
        // Without such a level g stays 0.
        int g = 0;
        for (int i = 0; i < runLength && f + i < count; ++i) {
            const int n = buttons[static_cast<std::size_t>(f + i)]->numberLevel;
            for (const LevelsInfo& info : settings.indexBorders)
                if (info.endIndex == n) g = i + 1;
        }
        start = f + g;
        // The start and its section are stored together: the start lets a later visit resume this
        // run, the section steers the next draw.
        store.SetStartLevelEndlessMode(start);
        store.SetIdMapEndlessMode(MapId(buttons[static_cast<std::size_t>(start)]->numberLevel));
    }
    for (int i = 0; i < runLength && start + i < count; ++i)
        massButtons.emplace_back(buttons[static_cast<std::size_t>(start + i)]);
    // Click plays from the front, so the run goes from the far end of the window back to start:
    // for start 100 and five levels the order is 104, 103, 102, 101, 100.
    std::reverse(massButtons.begin(), massButtons.end());
    const LevelButton* lowest = massButtons.empty() ? nullptr : massButtons.front().Get();
    if (lowest == nullptr) return;
    // The pack picture follows the first level to be played; level 95 falls in 91 to 120, the
    // fourth pack.
    for (const LevelsInfo& info : settings.indexBorders)
        if (info.startIndex <= lowest->numberLevel && lowest->numberLevel <= info.endIndex) {
            if (Image* img = shortMap.Get()) img->sprite = info.shortMap;
            break;
        }
}

void EndlessMode::OnPointerClick(const PointerEventData&) {
    Button* b = butStart.Get();
    // An enabled button is left to its own click; the refusal is for the locked state.
    if (b == nullptr || b->enabled()) return;
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Refuse);
    if (auto* shake = b->gameObject().GetComponent<Quillmoor::Models::Animations::ShakeAnimation>()) shake->Shake();
    if (auto* notice = world().FindObjectOfType<Quillmoor::Controllers::MapNotice>())
        notice->Show(Quillmoor::Utils::LocalizedStringHelper::Instance().LocalizedString("Endless.Locked", ""));
}

void EndlessMode::Click() {
    FinishEndlessMode* finish = FinishEndlessMode::controller.Get();
    if (finish == nullptr) return;
    // Before the panel is armed there is no run to play.
    if (finish->completedLevels < 0 || finish->completedLevels >= static_cast<int>(massButtons.size())) {
        Log::Warning("EndlessMode: no run to play (" + std::to_string(massButtons.size()) + " levels, " +
                     std::to_string(finish->completedLevels) + " won)");
        return;
    }
    // With two levels won this is entry 2, the third level of the run.
    LevelButton* c = massButtons[static_cast<std::size_t>(finish->completedLevels)].Get();
    if (c == nullptr) return;
    // Both flags are set before PlayLevelClick, so they are in place for whatever the click
    // starts.
    finish->isEndless = true;
    c->_isOpen = true;
    c->PlayLevelClick();
}
