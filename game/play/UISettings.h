// The pause dialog; its sound switch shows the player's sound setting.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {
class Image;
}

class UISettings : public Engine::Component {
public:
    // 0: sound on, 1: sound off.
    std::array<Engine::Sprite, 2> sounds;
    Engine::Ref<Engine::Image> soundImage;

    void UpdateSound();
};
