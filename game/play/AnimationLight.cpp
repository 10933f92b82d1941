/*
 * Fades the object's image to opaque or out past clear, and sets whether it catches touches.
 * TurnLight does nothing until Awake has found the Image; a new call kills the image's earlier
 * tweens, and a completed fade calls the OnComplete subscribers.
 */
#include "game/play/AnimationLight.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

using namespace Engine;

void AnimationLight::Awake() { image = Ref<Image>(gameObject().GetComponent<Image>()); }

void AnimationLight::TurnLight(EDirectionLight type) {
    Image* img = image.Get();
    if (img == nullptr) return;
    Tweens::Kill(img);
    const bool catches = type == EDirectionLight::Off;
    img->raycastTarget = catches;
    // Towards -1 rather than 0: on a linear curve the image is clear half-way through.
    const float end = catches ? 1.f : -1.f;
    Ref<AnimationLight> self(this);
    Tweens::Float(
        img, [img] { return img->color.a; }, [img](const float& a) { img->color.a = a; }, end, time)
        ->SetEase(curve)
        .OnComplete([self, catches] {
            AnimationLight* light = self.Get();
            if (light == nullptr) return;
            // A copy, so a subscriber may change OnComplete during the loop.
            const auto subscribers = light->OnComplete;
            for (const auto& s : subscribers)
                if (s) s();
            if (Image* i = light->image.Get()) i->raycastTarget = catches;
        });
}
