/*
 * Turns a typed number into either an opened level button or a new endless level number. FindLevel
 * has to collect the map's level buttons first, as ReadNumberLevel only logs the text while that
 * list is empty. The text is then parsed and compared with the start of endless mode to choose the
 * case. Entries that cannot be used go to Refuse, which leaves the panel open for another try;
 * accepted ones toggle it shut.
 */
#include "game/screens/TestingPanel.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/LevelButton.h"
#include "game/screens/MapController.h"

using namespace Engine;

bool TestingPanel::Offered() {
#ifndef NDEBUG
    return true;
#else
    const Runtime* rt = Runtime::TryCurrent();
    return rt != nullptr && rt->app != nullptr && rt->app->testPanelEnabled;
#endif
}

void TestingPanel::Awake() {
    // The first panel keeps the shared reference; a later one destroys its own object.
    if (controller) {
        world().Destroy(&gameObject());
        return;
    }
    controller = Ref<TestingPanel>(this);
}

void TestingPanel::ActiveTestingPanel() {
    if (GameObject* p = panel.Get()) p->SetActive(!p->activeSelf());
    // Clears an old refusal on every toggle, so it is not there at the next opening.
    if (Text* m = messageText.Get()) m->text.clear();
}

void TestingPanel::FindLevel() {
    const GameObject* b = buttonTest.Get();
    if (b == nullptr || !b->activeSelf()) return;
    massBut.clear();
    for (LevelButton* level : world().FindObjectsOfType<LevelButton>()) massBut.emplace_back(level);
}

void TestingPanel::Refuse(const std::string& key, const std::string& parameter, const std::string& logText) {
    Log::Warning("TestingPanel: " + logText + "; nothing changed");
    auto& strings = Quillmoor::Utils::LocalizedStringHelper::Instance();
    if (Text* m = messageText.Get()) m->text = strings.Format(strings.LocalizedString(key, key), parameter);
}

void TestingPanel::ReadNumberLevel() {
    const std::string text = inputField ? inputField->text() : std::string();
    Log::Info("InputNumber:" + text);
    // Without the test button the panel collects no buttons and does nothing.
    if (massBut.empty()) return;
    int n = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading plus sign, so "+7" is read from the 7.
    if (!text.empty() && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, n);
    // Digits that overflow int are still a number: "99999999999" is reported as a missing level,
    // "12a" as not a number.
    if (!text.empty() && error == std::errc::result_out_of_range && end == last) {
        Refuse("TestPanel.Error.NoSuchLevel", text, "there is no level " + text);
        return;
    }
    if (text.empty() || error != std::errc{} || end != last) {
        Refuse("TestPanel.Error.NotNumber", text, "\"" + text + "\" is not a whole number");
        return;
    }
    const DataForEndlessMode* data = DataForEndlessMode::Instance.Get();
    const int endlessStart = data != nullptr ? data->settingsEndlessMode.startLevelForEndlessMode
                                             : LoadSaveManager::DefaultStartLevelForEndlessMode;
    const int count = static_cast<int>(massBut.size());
    if (n < endlessStart) {
        if (n < 1 || n > count) {
            Refuse("TestPanel.Error.NoSuchLevel", std::to_string(n),
                   "there is no level " + std::to_string(n) + " on a map of " + std::to_string(count));
            return;
        }
        // On a map of 50 buttons level 50 is at index 0 and level 3 at index 47.
        LevelButton* b = massBut[static_cast<std::size_t>(count - n)].Get();
        if (b == nullptr) return;
        Log::Info("Index: " + std::to_string(b->numberLevel));
        b->SetIsOpen(true);
        ActiveTestingPanel();
        return;
    }
    // The number is stored before MainClick runs, and the panel is toggled shut between the two.
    LoadSaveManager::GetInstance().SetNumberEndlessLevel(n);
    ActiveTestingPanel();
    if (MapController* map = MapController::map.Get()) map->MainClick();
}
