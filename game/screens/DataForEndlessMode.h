// The endless-mode settings and their holder, which lives for the whole run: the first holder
// registers itself and a copy brought by a later scene removes itself.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

// One pack's level range on the map and its small picture.
struct LevelsInfo {
    int startIndex = 0;
    int endIndex = 0;
    Engine::Sprite shortMap;
};

struct SettingsEndlessMode {
    int numberOfLevels = 5;
    int startLevelForEndlessMode = 241;
    int maxNumberLevels = 9999;
    std::vector<LevelsInfo> indexBorders;
};

class DataForEndlessMode : public Engine::Component {
public:
    static inline Engine::Ref<DataForEndlessMode> Instance;

    SettingsEndlessMode settingsEndlessMode;

    // The game's settings: the 8 packs of 30 built-in levels, each with its part of the map.
    static SettingsEndlessMode GameSettings();
    // Makes the holder with the game's settings unless one is alive.
    static DataForEndlessMode& Ensure();

protected:
    void Awake() override;
    void OnDestroy() override;
};
