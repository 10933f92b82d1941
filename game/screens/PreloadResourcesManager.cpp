/*
 * Keeps a single holder alive across scene changes and picks a level's background by the pack its
 * model names, using the last sprite once the level reaches the level count.
 */
#include "game/screens/PreloadResourcesManager.h"

#include "engine/core/World.h"
#include "game/board/Parcer.h"
#include "game/progress/LoadSaveManager.h"

using namespace Engine;

void PreloadResourcesManager::Awake() {
    gameObject().DontDestroyOnLoad();
    // The search finds this object too, so a count above one means another holder exists and this
    // one goes.
    if (world().FindObjectsOfType<PreloadResourcesManager>(true).size() > 1) world().Destroy(&gameObject());
}

Sprite PreloadResourcesManager::GetCurrentBackgroundSprite(int lastOpenLevel) const {
    int level = lastOpenLevel;
    if (level == -1) level = LoadSaveManager::GetInstance().lastOpenLevel() + 1;
    if (backgroundSprites.empty()) return {};
    if (level < Parcer::CountLevels) {
        auto model = Parcer::Instance().LoadModels(level);
        if (!model) return {};
        // Pack ids start at 1, so pack 3 reads entry 2; an id outside the list gives an empty
        // sprite.
        const int index = model->levelInfo.pack_id - 1;
        if (index < 0 || index >= static_cast<int>(backgroundSprites.size())) return {};
        return backgroundSprites[static_cast<std::size_t>(index)];
    }
    return backgroundSprites.back();
}

std::vector<Sprite> PreloadResourcesManager::GameBackgroundSprites() {
    std::vector<Sprite> sprites;
    for (int pack = 1; pack <= 8; ++pack)
        sprites.push_back({"Sprites/Backgrounds/Pack" + std::to_string(pack), {10.8f, 19.2f}});
    return sprites;
}
