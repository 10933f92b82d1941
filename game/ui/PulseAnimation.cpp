// One swell and return on the tweens; the return is made when the swell completes.
#include "game/ui/PulseAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/progress/PlayerSettings.h"

namespace Quillmoor::Models::Animations {

void PulseAnimation::PlayPulseAnimation() {
    if (PlayerSettings::ReducedMotion()) return;
    Engine::Ref<Engine::GameObject> owner(&gameObject());
    const float duration = animationDuration;
    Engine::Tweens::Scale(transform(), Engine::Vec3::One() * maxScaleFactor, duration)
        ->SetEase(Engine::Ease::OutCubic)
        .OnComplete([owner, duration] {
            if (Engine::GameObject* go = owner.Get())
                Engine::Tweens::Scale(go->transform(), Engine::Vec3::One(), duration)->SetEase(Engine::Ease::OutCubic);
        });
}

}  // namespace Quillmoor::Models::Animations
