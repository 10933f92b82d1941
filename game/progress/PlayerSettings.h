// The player's own settings beside the progress: volumes, reduced motion, language, full screen,
// and the reset of progress. Like the progress store it keeps no copy; every read goes to the
// preference store, each setting under a key of its own with a default when never written.
#pragma once

#include <string>

class PlayerSettings {
public:
    static constexpr const char* kMusicVolume = "musicVolume";
    static constexpr const char* kEffectsVolume = "effectsVolume";
    static constexpr const char* kReducedMotion = "reducedMotion";
    static constexpr const char* kLanguage = "language";
    static constexpr const char* kFullScreen = "fullScreen";
    static constexpr int MaxVolume = 100;

    // 0 to 100, 100 when never written; a stored value outside the range is clamped with a warning.
    static int MusicVolume();
    static void SetMusicVolume(int value);
    static int EffectsVolume();
    static void SetEffectsVolume(int value);

    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    // Scales a board move or fall: shorter while reduced motion is on.
    static float MotionTime(float seconds);

    // A language name of the string-table index ("German"); empty: the system's. A stored name
    // the index does not know reads as empty, with a warning.
    static std::string Language();
    static void SetLanguage(const std::string& name);

    static bool FullScreen();
    static void SetFullScreen(bool on);

    // Forgets unlocked levels, stars and the endless run; settings, the sound switch, the rating
    // answer and the daily hint allowance stay.
    static void ResetProgress();
};
