// Animator controllers as data: parameters, states, transitions and clips, read from JSON
// resources ("Animators/<name>") so that animations are edited as files, not code.
// The format is described in engine/anim/README.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct Vec3Key {
    float time = 0;
    Vec3 value;
};

struct FloatKey {
    float time = 0;
    float value = 0;
};

// A sprite frame: the picture resource shown from this time on (step, never blended).
struct FrameKey {
    float time = 0;
    std::string sprite;
};

// Calls the named method on every component of the animated object that defines it.
struct AnimationEvent {
    float time = 0;
    std::string method;
};

// Tracks are absolute values of the animated object; a clip without a track leaves that
// property alone. Keys are sorted by time; values between keys are linear.
struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; the end of a pass
    std::vector<Vec3Key> position;  // local position
    std::vector<Vec3Key> scale;  // local scale
    std::vector<FloatKey> alpha;  // SpriteRenderer colour alpha
    std::vector<FrameKey> frames;  // SpriteRenderer sprite resource
    std::vector<AnimationEvent> events;  // sorted by time

    Vec3 PositionAt(float t) const;
    Vec3 ScaleAt(float t) const;
    float AlphaAt(float t) const;
    // Empty when the clip has no frame track.
    const std::string& FrameAt(float t) const;
    // True when an event with this method sits at the clip's end.
    bool EndsWith(std::string_view method) const;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into clips
    bool loop = false;  // a pass that ends starts again (unless an exit transition leaves)
    bool ignoreAnyState = false;  // transitions from "any" do not leave this state
};

struct AnimatorCondition {
    int parameter = -1;  // index into bools
    bool value = true;
};

struct AnimatorTransition {
    int from = -1;  // state index, or -1 for any state
    int to = -1;
    int trigger = -1;  // index into triggers, or -1
    bool exitTime = false;  // taken when the clip's pass ends
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorBool {
    std::string name;
    bool defaultValue = false;
};

class AnimatorController {
public:
    std::string name;  // the resource name, for log lines
    std::vector<std::string> triggers;
    std::vector<AnimatorBool> bools;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in file order
    std::vector<AnimationClip> clips;
    int defaultState = 0;

    int FindState(std::string_view state) const;  // -1 when none
    int FindTrigger(std::string_view trigger) const;
    int FindBool(std::string_view parameter) const;
    const AnimationClip& ClipOf(int state) const {
        return clips[static_cast<std::size_t>(states[static_cast<std::size_t>(state)].clip)];
    }
};

// Reads a controller from JSON text; none and `error` set ("<resource>: <place>: <reason>")
// when the data is bad.
std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view json, std::string_view resourceName,
                                                                  std::string* error = nullptr);

// Loads "Animators/<name>" from the current runtime's resources (JSON), cached per assets
// folder; none and one error line naming the resource and place on bad or missing data.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name);
// Forgets every loaded controller (tests that swap files).
void ClearAnimatorControllerCache();

}  // namespace Engine
