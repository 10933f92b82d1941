// The persistent holder of the map and background pictures, reached through the scene singleton
// base; the background of a level comes from its pack.
#pragma once

#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "game/screens/Singleton.h"

class PreloadResourcesManager : public Brisklet::Utils::Singleton<PreloadResourcesManager> {
public:
    std::vector<Engine::Sprite> mapSprites;
    // Entry k is the background of pack k + 1; the last one also serves levels 240 and above.
    std::vector<Engine::Sprite> backgroundSprites;

    // -1 stands for the last opened level. Empty when there are no sprites or no model.
    Engine::Sprite GetCurrentBackgroundSprite(int lastOpenLevel) const;

    // The game's own pictures: "Sprites/Backgrounds/Pack1" .. "Pack8" and the map.
    static std::vector<Engine::Sprite> GameBackgroundSprites();

protected:
    void Awake() override;
};
