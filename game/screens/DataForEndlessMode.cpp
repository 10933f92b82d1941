/*
 * Holds one set of endless-mode settings and lends its start number to the progress store. Ensure
 * creates the holder and fills in GameSettings; Awake claims Instance and registers the source,
 * which looks Instance up at each call and so sees settings assigned after Awake.
 */
#include "game/screens/DataForEndlessMode.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/progress/LoadSaveManager.h"

using namespace Engine;

SettingsEndlessMode DataForEndlessMode::GameSettings() {
    SettingsEndlessMode s;
    constexpr int packs = 8, perPack = 30;
    // Ranges are inclusive and count from 1: pack 0 covers 1 to 30, pack 7 covers 211 to 240.
    for (int pack = 0; pack < packs; ++pack)
        s.indexBorders.push_back(
            {pack * perPack + 1, (pack + 1) * perPack, Sprite{"Sprites/Map/Piece" + std::to_string(pack + 1), {1, 1}}});
    return s;
}

DataForEndlessMode& DataForEndlessMode::Ensure() {
    if (DataForEndlessMode* d = Instance.Get()) return *d;
    auto& go = GameObject::Create("DataForEndlessMode");
    auto& data = go.AddComponent<DataForEndlessMode>();
    data.settingsEndlessMode = GameSettings();
    return data;
}

void DataForEndlessMode::Awake() {
    gameObject().DontDestroyOnLoad();
    if (Instance) {
        world().Destroy(&gameObject());
        return;
    }
    Instance = Ref<DataForEndlessMode>(this);
    // The progress store reads the start number from here while nothing positive is stored.
    LoadSaveManager::SetStartLevelForEndlessModeSource([] {
        const DataForEndlessMode* d = Instance.Get();
        return d != nullptr ? d->settingsEndlessMode.startLevelForEndlessMode
                            : LoadSaveManager::DefaultStartLevelForEndlessMode;
    });
}

void DataForEndlessMode::OnDestroy() {
    // A duplicate that removes itself must leave the first holder's source in place.
    if (Instance.Get() == this) LoadSaveManager::SetStartLevelForEndlessModeSource({});
}
