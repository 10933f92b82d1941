// Keys and defaults of the player's settings, and which keys a reset of progress forgets.
#include "game/progress/PlayerSettings.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"
#include "game/localisation/SystemLanguage.h"

namespace {

Engine::PreferenceStore& Prefs() {
    Engine::PreferenceStore* prefs = Engine::Runtime::Current().prefs;
    assert(prefs != nullptr && "the runtime has no preference store");
    return *prefs;
}

int ReadVolume(const char* key) {
    // Without a stored value the volume is at its maximum, not silent.
    const int stored = Prefs().GetInt(key, PlayerSettings::MaxVolume);
    // A stored -5 reads as 0. Only the result is corrected, not the store, so the warning comes
    // back on each read until a setter writes a valid value.
    const int clamped = std::clamp(stored, 0, PlayerSettings::MaxVolume);
    if (clamped != stored)
        Engine::Log::Warning(std::string("settings: ") + key + " holds " + std::to_string(stored) + ", read as " +
                             std::to_string(clamped));
    return clamped;
}

// Unlocks, stars and the endless run; what a reset of progress forgets.
constexpr const char* kProgressKeys[] = {"maxOpenLevel",          "lastOpenLevel",      "isEndless",
                                         "endlessLevel",          "numberEndlessLevel", "completedLevelsEndlessMode",
                                         "startLevelEndlessMode", "idMapEndlessMode"};

}  // namespace

int PlayerSettings::MusicVolume() { return ReadVolume(kMusicVolume); }
// Clamped before writing, so a value set here never triggers the warning in ReadVolume.
void PlayerSettings::SetMusicVolume(int value) { Prefs().SetInt(kMusicVolume, std::clamp(value, 0, MaxVolume)); }
int PlayerSettings::EffectsVolume() { return ReadVolume(kEffectsVolume); }
void PlayerSettings::SetEffectsVolume(int value) { Prefs().SetInt(kEffectsVolume, std::clamp(value, 0, MaxVolume)); }

bool PlayerSettings::ReducedMotion() {
    // Pieces of the screens are also built in tests without a store; they move as by default.
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    // The two null tests must come first, because Prefs() asserts that a store exists.
    return rt != nullptr && rt->prefs != nullptr && Prefs().GetInt(kReducedMotion) == 1;
}
void PlayerSettings::SetReducedMotion(bool on) { Prefs().SetInt(kReducedMotion, on ? 1 : 0); }

// Halves the time instead of dropping it, so 0.2 seconds becomes 0.1 and tweens still run and
// complete.
float PlayerSettings::MotionTime(float seconds) { return ReducedMotion() ? seconds * 0.5f : seconds; }

std::string PlayerSettings::Language() {
    std::string name = Prefs().GetString(kLanguage);
    // An empty name is the normal "follow the system" state and returns without a warning.
    if (name.empty()) return name;
    const auto all = Quillmoor::Utils::SystemLanguage::AllNames();
    // The match is exact, including upper and lower case. SetLanguage stores a name unchecked, so
    // this is where an unknown one is turned into the empty name.
    if (std::find(all.begin(), all.end(), name) == all.end()) {
        Engine::Log::Warning("settings: language holds \"" + name + "\", which is no language; using the system's");
        return {};
    }
    return name;
}
void PlayerSettings::SetLanguage(const std::string& name) { Prefs().SetString(kLanguage, name); }

bool PlayerSettings::FullScreen() { return Prefs().GetInt(kFullScreen) == 1; }
void PlayerSettings::SetFullScreen(bool on) { Prefs().SetInt(kFullScreen, on ? 1 : 0); }

// Volumes, language, motion and screen mode are not in the list and survive, as do the counters
// and saved times of LoadSaveManager.
void PlayerSettings::ResetProgress() {
    Engine::PreferenceStore& prefs = Prefs();
    for (const char* key : kProgressKeys) prefs.DeleteKey(key);
    // There is one star entry per level, so they are found by name. Searching backwards from
    // position 0 can only match at the start of the key, which makes it a prefix test:
    // "starsLevel_12" matches.
    for (const auto& [key, value] : prefs.All())
        if (key.rfind("starsLevel_", 0) == 0) prefs.DeleteKey(key);
    Engine::Log::Info("settings: progress reset");
}
