// An endless scale pulse of a UI element (the pointer to the hint button, the map's current level).
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class AnimationHeart : public Engine::Component {
public:
    float timeAnimation = 1;
    float scaleAnimation = 1.1f;
    Engine::LoopType loopType = Engine::LoopType::Yoyo;
    Engine::Ease ease = Engine::Ease::OutBounce;
    // Scene data: pulse whenever the object is shown (the pointer to the hint button).
    bool playOnEnable = false;

    void SetAnimation(float time, float scale, Engine::LoopType loopTypeLocale, Engine::Ease easeLocae);
    void PlayAnimation();
    void ClearAnimation();

protected:
    void OnEnable() override {
        if (playOnEnable) PlayAnimation();
    }
    void OnDisable() override {
        if (playOnEnable) ClearAnimation();
    }
    void OnDestroy() override { ClearAnimation(); }

private:
    Engine::Transform* _rectTransform = nullptr;
    Engine::TweenPtr _tween;
};
