// The looping stretch sequence, and its end with the component.
#include "game/ui/ElasticAnimation.h"

#include "engine/core/GameObject.h"

namespace Quillmoor::Models::Animations {

// One round lasts 3 seconds, 1.5 out to 1.05 by 1.02 and 1.5 back to 1, because appended tweens
// run one after the other.
void ElasticAnimation::PlayAnimation() {
    _sequence = Engine::Tweens::NewSequence();
    auto stretch = Engine::Tweens::Scale(transform(), Engine::Vec3{1.05f, 1.02f, 1}, 1.5f);
    stretch->SetEase(Engine::Ease::InOutQuad);
    auto back = Engine::Tweens::Scale(transform(), Engine::Vec3{1, 1, 1}, 1.5f);
    back->SetEase(Engine::Ease::InOutQuad);
    _sequence->Append(stretch);
    _sequence->Append(back);
    _sequence->SetLoops(-1, Engine::LoopType::Restart);
}

void ElasticAnimation::OnDestroy() {
    // The loop has no end of its own; the pointer is still null if Start never ran.
    if (_sequence && _sequence->IsActive()) _sequence->Kill(false);
}

}  // namespace Quillmoor::Models::Animations
