// Keys, read defaults and write rules of the saved progress, on top of the preference store.
#include "game/progress/LoadSaveManager.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/PreferenceStore.h"

namespace {

// The function lives inside a static local, so it exists from the first call on, whatever the
// order in which other statics are set up. It stays empty until a source is set.
std::function<int()>& StartLevelSource() {
    static std::function<int()> source;
    return source;
}

// These strings are the save format: renaming one makes existing saves read as if the value had
// never been stored. The level and endless keys are repeated in the reset list of
// PlayerSettings.cpp and must change there too.
constexpr const char* kMaxOpenLevel = "maxOpenLevel";
constexpr const char* kLastOpenLevel = "lastOpenLevel";
constexpr const char* kIsEndless = "isEndless";
constexpr const char* kEndlessLevel = "endlessLevel";
constexpr const char* kNumberEndlessLevel = "numberEndlessLevel";
constexpr const char* kCompletedLevelsEndlessMode = "completedLevelsEndlessMode";
constexpr const char* kStartLevelEndlessMode = "startLevelEndlessMode";
constexpr const char* kIdMapEndlessMode = "idMapEndlessMode";
constexpr const char* kIsSounds = "isSounds";
constexpr const char* kIsRateUs = "isRateUs";
constexpr const char* kLastRateUs = "lastRateUs";
constexpr const char* kCurrentVideos = "currentVideos";
constexpr const char* kLastTimeVideo = "lastTimeVideo";
constexpr const char* kCountRestart = "countRestart";
constexpr const char* kCountLose = "countLose";
constexpr const char* kIsTutorialHint = "isTutorialHint";

}  // namespace

LoadSaveManager& LoadSaveManager::GetInstance() {
    static LoadSaveManager instance;
    return instance;
}

Engine::PreferenceStore& LoadSaveManager::Prefs() {
    // A store has to be in place in the current runtime before any getter or setter is used, as
    // all of them come through here.
    Engine::PreferenceStore* prefs = Engine::Runtime::Current().prefs;
    assert(prefs != nullptr && "the runtime has no preference store");
    return *prefs;
}

void LoadSaveManager::SetStartLevelForEndlessModeSource(std::function<int()> source) {
    // A later call replaces the earlier source, and an empty function brings back the built-in
    // start level.
    StartLevelSource() = std::move(source);
}

int LoadSaveManager::maxOpenLevel() const {
    const int stored = Prefs().GetInt(kMaxOpenLevel);
    return stored >= 1 ? stored : 1;
}

void LoadSaveManager::SetMaxOpenLevel(int value) {
    // Compared with the getter, which never goes below 1, so a call with 1 writes nothing even on
    // a new save.
    if (value > maxOpenLevel()) Prefs().SetInt(kMaxOpenLevel, value);
}

int LoadSaveManager::lastOpenLevel() const {
    const int stored = Prefs().GetInt(kLastOpenLevel);
    if (stored < 1) return 0;
    // Level numbers become positions: 1 reads as 0, 57 as 56, and 241 or more as 240. The setter
    // does not shift, so writing this result back would move the player one level down each time.
    return stored - 1 < CountLevels ? stored - 1 : CountLevels;
}

void LoadSaveManager::SetLastOpenLevel(int numberLevel) { Prefs().SetInt(kLastOpenLevel, numberLevel); }

// ResetProgress finds the star entries by this prefix, so the two must stay the same.
std::string LoadSaveManager::StarsKey(int numberLevel) { return "starsLevel_" + std::to_string(numberLevel); }

void LoadSaveManager::SetStarsLevel(int numberLevel, int countStars) {
    const std::string key = StarsKey(numberLevel);
    // Keeps the best result: with 3 stored, a replay that earns 2 leaves the entry alone.
    if (countStars > Prefs().GetInt(key)) Prefs().SetInt(key, countStars);
}

int LoadSaveManager::GetStarsLevel(int numberLevel) const { return Prefs().GetInt(StarsKey(numberLevel)); }

int LoadSaveManager::isEndless() const { return Prefs().GetInt(kIsEndless); }
void LoadSaveManager::SetIsEndless(int value) { Prefs().SetInt(kIsEndless, value); }

int LoadSaveManager::EndlessLevel() const { return Prefs().GetInt(kEndlessLevel, -1); }
void LoadSaveManager::SetEndlessLevel(int value) { Prefs().SetInt(kEndlessLevel, value); }

int LoadSaveManager::NumberEndlessLevel() const {
    const int stored = Prefs().GetInt(kNumberEndlessLevel);
    if (stored >= 1) return stored;
    // The first call fetches the source and the second runs it. Its answer is not stored, so until
    // a positive number is saved each read asks again and follows a source that changes.
    return StartLevelSource() ? StartLevelSource()() : DefaultStartLevelForEndlessMode;
}
void LoadSaveManager::SetNumberEndlessLevel(int value) { Prefs().SetInt(kNumberEndlessLevel, value); }

int LoadSaveManager::CompletedLevelsEndlessMode() const {
    const int stored = Prefs().GetInt(kCompletedLevelsEndlessMode);
    return stored >= 1 ? stored : 0;
}
void LoadSaveManager::SetCompletedLevelsEndlessMode(int value) { Prefs().SetInt(kCompletedLevelsEndlessMode, value); }

int LoadSaveManager::StartLevelEndlessMode() const { return Prefs().GetInt(kStartLevelEndlessMode); }
void LoadSaveManager::SetStartLevelEndlessMode(int value) { Prefs().SetInt(kStartLevelEndlessMode, value); }

int LoadSaveManager::IdMapEndlessMode() const {
    const int stored = Prefs().GetInt(kIdMapEndlessMode);
    return stored >= 1 ? stored : 8;
}
void LoadSaveManager::SetIdMapEndlessMode(int value) { Prefs().SetInt(kIdMapEndlessMode, value); }

int LoadSaveManager::isSounds() const { return Prefs().GetInt(kIsSounds); }
void LoadSaveManager::SetIsSounds(int value) { Prefs().SetInt(kIsSounds, value); }

int LoadSaveManager::isRateUs() const { return Prefs().GetInt(kIsRateUs); }
void LoadSaveManager::SetIsRateUs(int value) { Prefs().SetInt(kIsRateUs, value); }

// Tick counts are 64-bit, wider than the int used for the other numbers here, so times are kept as
// text. The setters do not check that text; a bad one shows up when ReadTicks parses it.
std::string LoadSaveManager::lastRateUs() const { return Prefs().GetString(kLastRateUs); }
void LoadSaveManager::SetLastRateUs(std::string_view ticks) { Prefs().SetString(kLastRateUs, ticks); }

int LoadSaveManager::currentVideos() const { return Prefs().GetInt(kCurrentVideos); }
void LoadSaveManager::SetCurrentVideos(int value) { Prefs().SetInt(kCurrentVideos, value); }

std::string LoadSaveManager::lastTimeVideo() const { return Prefs().GetString(kLastTimeVideo); }
void LoadSaveManager::SetLastTimeVideo(std::string_view ticks) { Prefs().SetString(kLastTimeVideo, ticks); }

// This counter and the ones like it are overwritten, not added to: to count up, a caller has to
// read, add one and write back.
int LoadSaveManager::countRestart() const { return Prefs().GetInt(kCountRestart); }
void LoadSaveManager::SetCountRestart(int value) { Prefs().SetInt(kCountRestart, value); }

int LoadSaveManager::countLose() const { return Prefs().GetInt(kCountLose); }
void LoadSaveManager::SetCountLose(int value) { Prefs().SetInt(kCountLose, value); }

int LoadSaveManager::isTutorialHint() const { return Prefs().GetInt(kIsTutorialHint); }
void LoadSaveManager::SetIsTutorialHint(int value) { Prefs().SetInt(kIsTutorialHint, value); }

// The result 0 can mean a real 0 or unreadable text, and a caller cannot tell which; the warning
// is the only sign. The stored text is left as it was.
std::int64_t LoadSaveManager::ReadTicks(std::string_view key) const {
    const std::string text = Prefs().GetString(key);
    if (auto ticks = Engine::LocalClock::ParseTicks(text)) return *ticks;
    Engine::Log::Warning("saved time \"" + std::string(key) + "\" is not a tick count (\"" + text + "\"); read as 0");
    return 0;
}

std::int64_t LoadSaveManager::lastRateUsTicks() const { return ReadTicks(kLastRateUs); }
std::int64_t LoadSaveManager::lastTimeVideoTicks() const { return ReadTicks(kLastTimeVideo); }
