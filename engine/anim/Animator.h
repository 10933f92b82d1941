// Plays an animator controller on its object: trigger and exit-time transitions, clip tracks
// written into the transform and sprite renderer, and end events sent as method calls.
// Evaluated once per frame in Update; a disabled animator is frozen (no evaluation, no events).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

class Animator : public Component {
public:
    // Enters the default state (parameters back to their defaults, no trigger pending).
    void SetController(std::shared_ptr<const AnimatorController> c);
    // Removes it; the object keeps its last transform values.
    void ClearController();
    bool hasController() const { return controller_ != nullptr; }
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // A set trigger stays pending until a transition takes it or it is reset. Unknown names
    // are ignored with a warning.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Enters a state at once, its clip from the start; an unknown state logs an error.
    void Play(std::string_view state);
    // Empty without a controller.
    std::string currentState() const;
    // Seconds into the current pass of the current state's clip.
    float stateTime() const { return time_; }

    // A looping state holds the first pose of its clip instead of playing it (reduced motion:
    // a block at rest neither breathes nor blinks). Transitions and other states play as usual.
    bool holdLoops = false;

protected:
    void Update() override;

private:
    void Enter(int state);
    void ApplyPose();
    // Sends the events of this pass not yet sent, up to time_; false when an event changed
    // the animator (new state, controller, disabled) and the rest of this frame is to be dropped.
    bool FireEvents();
    int FindImmediateTransition() const;
    int FindExitTransition() const;
    bool ConditionsHold(const AnimatorTransition& t) const;

    std::shared_ptr<const AnimatorController> controller_;
    int state_ = -1;
    float time_ = 0;
    std::size_t nextEvent_ = 0;  // events of this pass before this index have been sent
    bool held_ = false;  // the held first pose of a looping state is applied
    bool ended_ = false;  // a pass of a non-looping state ended with nowhere to go
    unsigned generation_ = 0;  // changes whenever the state is entered or the controller changes
    std::vector<bool> triggers_;
    std::vector<bool> bools_;
    Ref<SpriteRenderer> spriteRenderer_;  // the one alpha and frame tracks write to
};

}  // namespace Engine
