// The animated background effect of a screen: one live copy of the template for the background
// in use, replaced when the background changes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class World;
}  // namespace Engine

namespace Quillmoor::Controllers {

class BackgroundEffectsController : public Engine::Component {
public:
    // Template names, indexed by background id.
    std::vector<std::string> backgroundsEffects;

    // Reduced motion shows none; the id is kept for when it is switched off again.
    void SetActiveBackground(int backgroundId);
    // Shows or takes away the effect after the reduced-motion setting changed.
    void ApplyMotionSetting();
    Engine::GameObject* liveEffect() const { return _backgroundEffect.Get(); }

    // The game's effects: "BackgroundEffect_Pack1" .. "Pack8" (ids 0 to 7), then the title's (8).
    static std::vector<std::string> GameEffects();
    static constexpr int TitleEffectId = 8;
    static void RegisterTemplates(Engine::World& world);

protected:
    void OnDestroy() override;

private:
    Engine::Ref<Engine::GameObject> _backgroundEffect;
    int activeId_ = -1;
};

}  // namespace Quillmoor::Controllers

using Quillmoor::Controllers::BackgroundEffectsController;
