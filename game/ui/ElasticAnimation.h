// An endless, slow breathing stretch of an element's scale, wider than tall at its peak; it
// starts by itself and stops when the component goes.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace Quillmoor::Models::Animations {

class ElasticAnimation : public Engine::Component {
public:
    void PlayAnimation();

protected:
    void Start() override { PlayAnimation(); }
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::Sequence> _sequence;
};

}  // namespace Quillmoor::Models::Animations
