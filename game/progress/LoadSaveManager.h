// The progress store: the one gateway to everything the game remembers between runs. It keeps
// no copy of any value; every read and write goes straight to the runtime's preference store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class PreferenceStore;
}

class LoadSaveManager {
public:
    // The single process-wide store, created on first use.
    static LoadSaveManager& GetInstance();

    // Highest unlocked level, at least 1; writes only a strictly greater value.
    int maxOpenLevel() const;
    void SetMaxOpenLevel(int value);

    // Reads the zero-based map position of the last opened level (0 to 240); stores level numbers.
    int lastOpenLevel() const;
    void SetLastOpenLevel(int numberLevel);

    // Best stars per level; writes only a strictly greater count.
    void SetStarsLevel(int numberLevel, int countStars);
    int GetStarsLevel(int numberLevel) const;
    static std::string StarsKey(int numberLevel);

    int isEndless() const;
    void SetIsEndless(int value);

    // The built-in level that stands in for numbers above 240; -1 when none was drawn.
    int EndlessLevel() const;
    void SetEndlessLevel(int value);

    // Running endless label; the endless-mode start level until a positive value is stored.
    int NumberEndlessLevel() const;
    void SetNumberEndlessLevel(int value);

    int CompletedLevelsEndlessMode() const;
    void SetCompletedLevelsEndlessMode(int value);

    int StartLevelEndlessMode() const;
    void SetStartLevelEndlessMode(int value);

    // Map section of the current endless run, 8 until a positive value is stored.
    int IdMapEndlessMode() const;
    void SetIdMapEndlessMode(int value);

    // 0: music and effects on (default); 1: both muted.
    int isSounds() const;
    void SetIsSounds(int value);

    int isRateUs() const;
    void SetIsRateUs(int value);

    // Tick strings; empty means never.
    std::string lastRateUs() const;
    void SetLastRateUs(std::string_view ticks);

    int currentVideos() const;
    void SetCurrentVideos(int value);

    std::string lastTimeVideo() const;
    void SetLastTimeVideo(std::string_view ticks);

    int countRestart() const;
    void SetCountRestart(int value);

    int countLose() const;
    void SetCountLose(int value);

    int isTutorialHint() const;
    void SetIsTutorialHint(int value);

    // The two tick strings as numbers: "" is 0, and a text that is not a decimal integer reads
    // as 0 with a warning naming the key.
    std::int64_t lastRateUsTicks() const;
    std::int64_t lastTimeVideoTicks() const;

    // The endless-mode start level used when no positive "numberEndlessLevel" is stored; the
    // endless-mode settings supply it once they exist, 241 until then.
    static constexpr int DefaultStartLevelForEndlessMode = 241;
    static void SetStartLevelForEndlessModeSource(std::function<int()> source);

    static constexpr int CountLevels = 240;

private:
    LoadSaveManager() = default;
    static Engine::PreferenceStore& Prefs();
    std::int64_t ReadTicks(std::string_view key) const;
};
