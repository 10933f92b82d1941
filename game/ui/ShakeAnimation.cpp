// Frame-stepped on the world's clock, so a test's virtual clock drives it like everything else.
#include "game/ui/ShakeAnimation.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Quillmoor::Models::Animations {

void ShakeAnimation::Shake() {
    if (!IsShaking()) {
        restLocal_ = transform().localPosition;
        if (transform().IsRect()) restAnchored_ = gameObject().rectTransform().anchoredPosition;
    }
    elapsed_ = 0;
    placed_ = Current();
}

void ShakeAnimation::Update() {
    if (!IsShaking()) return;
    // Something else moved the object (a move that followed at once): the shake gives way and
    // puts nothing back.
    if (Current() != placed_) {
        elapsed_ = -1;
        return;
    }
    elapsed_ += world().deltaTime();
    if (elapsed_ >= duration || duration <= 0) {
        Stop();
        return;
    }
    const float t = elapsed_ / duration;
    // Three swings that die away.
    Place(amplitude * std::sin(t * 6.2831853f * 3) * (1 - t));
}

void ShakeAnimation::OnDisable() { Stop(); }

float ShakeAnimation::Current() const {
    return transform().IsRect() ? gameObject().rectTransform().anchoredPosition.x : transform().localPosition.x;
}

void ShakeAnimation::Place(float offset) {
    if (transform().IsRect())
        gameObject().rectTransform().anchoredPosition = {restAnchored_.x + offset, restAnchored_.y};
    else
        transform().localPosition = {restLocal_.x + offset, restLocal_.y, restLocal_.z};
    placed_ = Current();
}

void ShakeAnimation::Stop() {
    if (!IsShaking()) return;
    if (Current() == placed_) Place(0);
    elapsed_ = -1;
}

}  // namespace Quillmoor::Models::Animations
