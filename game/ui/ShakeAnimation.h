// A short sideways shake that ends exactly where it started: the answer to a press or a swipe
// that the game refuses, so that it does not look like a press that went unnoticed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Quillmoor::Models::Animations {

class ShakeAnimation : public Engine::Component {
public:
    float amplitude = 0.08f;  // in the object's local units: world units on the board, canvas units in the UI
    float duration = 0.3f;

    // Starts over from the resting place when a shake is already running.
    void Shake();
    bool IsShaking() const { return elapsed_ >= 0; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    float Current() const;
    void Place(float offset);
    void Stop();
    float elapsed_ = -1;
    float placed_ = 0;  // the x this shake last put there
    Engine::Vec3 restLocal_;
    Engine::Vec2 restAnchored_;
};

}  // namespace Quillmoor::Models::Animations
