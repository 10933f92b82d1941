// A full-screen image that fades in to darken the screen and block touches, or out to let them
// through again.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace Engine {
class Image;
}

class AnimationLight : public Engine::Component {
public:
    enum class EDirectionLight { On = 0, Off = 1 };
    using CompleteLight = std::function<void()>;

    std::vector<CompleteLight> OnComplete;
    float time = 0.3f;
    Engine::Ease curve = Engine::Ease::Linear;

    void TurnLight(EDirectionLight type);

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Image> image;
};
