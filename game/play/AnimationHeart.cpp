#include "game/play/AnimationHeart.h"

#include "game/progress/PlayerSettings.h"

#include "engine/core/GameObject.h"

using namespace Engine;

void AnimationHeart::SetAnimation(float time, float scale, LoopType loopTypeLocale, Ease easeLocae) {
    timeAnimation = time;
    scaleAnimation = scale;
    loopType = loopTypeLocale;
    ease = easeLocae;
}

void AnimationHeart::PlayAnimation() {
    ClearAnimation();
    if (_rectTransform == nullptr) _rectTransform = &transform();
    _rectTransform->localScale = Vec3::One();
    // Reduced motion: the pointer stands still.
    if (PlayerSettings::ReducedMotion()) return;
    // The z scale runs to 0 as the pulse has always been set up; a flat UI element shows no depth.
    _tween = Tweens::Scale(*_rectTransform, Vec3{scaleAnimation, scaleAnimation, 0}, timeAnimation);
    _tween->SetLoops(-1, loopType).SetEase(ease);
}

void AnimationHeart::ClearAnimation() {
    if (_tween && _tween->IsActive()) _tween->Kill();
    _tween.reset();
}
