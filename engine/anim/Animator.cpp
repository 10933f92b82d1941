// The animator's frame: immediate transitions first, then time advances through as many pass
// ends as the step covers, writing the pose before the events of each stretch are sent.
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

namespace {
// Pass ends handled in one frame at most: bounds a long step through short loops or a chain of
// clips without length.
constexpr int kMaxPassEnds = 64;
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    if (c == nullptr) {
        ClearController();
        return;
    }
    controller_ = std::move(c);
    triggers_.assign(controller_->triggers.size(), false);
    bools_.clear();
    for (const AnimatorBool& b : controller_->bools) bools_.push_back(b.defaultValue);
    Enter(controller_->defaultState);
}

void Animator::ClearController() {
    controller_.reset();
    state_ = -1;
    time_ = 0;
    nextEvent_ = 0;
    ended_ = false;
    triggers_.clear();
    bools_.clear();
    ++generation_;
}

void Animator::SetTrigger(std::string_view name) {
    if (!controller_) return;
    const int t = controller_->FindTrigger(name);
    if (t < 0) {
        Log::Warning("animator on " + gameObject().name() + ": " + controller_->name + " has no trigger " +
                     std::string(name));
        return;
    }
    triggers_[static_cast<std::size_t>(t)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (!controller_) return;
    if (const int t = controller_->FindTrigger(name); t >= 0) triggers_[static_cast<std::size_t>(t)] = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    if (!controller_) return false;
    const int t = controller_->FindTrigger(name);
    return t >= 0 && triggers_[static_cast<std::size_t>(t)];
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!controller_) return;
    const int b = controller_->FindBool(name);
    if (b < 0) {
        Log::Warning("animator on " + gameObject().name() + ": " + controller_->name + " has no bool " +
                     std::string(name));
        return;
    }
    bools_[static_cast<std::size_t>(b)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    if (!controller_) return false;
    const int b = controller_->FindBool(name);
    return b >= 0 && bools_[static_cast<std::size_t>(b)];
}

void Animator::Play(std::string_view state) {
    if (!controller_) {
        Log::Error("animator on " + gameObject().name() + ": no controller to play " + std::string(state));
        return;
    }
    const int s = controller_->FindState(state);
    if (s < 0) {
        Log::Error("animator on " + gameObject().name() + ": " + controller_->name + " has no state " +
                   std::string(state));
        return;
    }
    Enter(s);
}

std::string Animator::currentState() const {
    return controller_ && state_ >= 0 ? controller_->states[static_cast<std::size_t>(state_)].name : std::string();
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    nextEvent_ = 0;
    ended_ = false;
    held_ = false;
    ++generation_;
    spriteRenderer_.Reset();
    // The first pose shows at once, so a reused object never keeps the look of its last clip.
    if (isActiveAndEnabled()) ApplyPose();
}

void Animator::ApplyPose() {
    const AnimationClip& clip = controller_->ClipOf(state_);
    Transform& t = transform();
    if (!clip.position.empty()) t.localPosition = clip.PositionAt(time_);
    if (!clip.scale.empty()) t.localScale = clip.ScaleAt(time_);
    if (clip.alpha.empty() && clip.frames.empty()) return;
    // Looked up once per entered state at most: this runs for every block in every frame.
    if (!spriteRenderer_) spriteRenderer_ = Ref<SpriteRenderer>(gameObject().GetComponent<SpriteRenderer>());
    SpriteRenderer* sr = spriteRenderer_.Get();
    if (sr == nullptr) return;
    if (!clip.alpha.empty()) sr->color.a = clip.AlphaAt(time_);
    if (!clip.frames.empty()) {
        const std::string& frame = clip.FrameAt(time_);
        if (sr->sprite.resource != frame) sr->sprite.resource = frame;
    }
}

bool Animator::FireEvents() {
    if (const auto& events = controller_->ClipOf(state_).events;
        nextEvent_ >= events.size() || events[nextEvent_].time > time_)
        return true;
    const unsigned generation = generation_;
    const auto keep = controller_;  // an event may clear the controller while we walk its clip
    const auto& events = keep->ClipOf(state_).events;
    while (nextEvent_ < events.size() && events[nextEvent_].time <= time_) {
        // Counted before the call, so an event that re-enters the animator is not sent twice.
        const AnimationEvent& e = events[nextEvent_++];
        if (!gameObject().SendMessage(e.method))
            Log::Warning("animation event " + e.method + " of " + keep->name + " on " + gameObject().name() +
                         ": no receiver");
        if (generation_ != generation || !isActiveAndEnabled()) return false;
    }
    return true;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (t.trigger >= 0 && !triggers_[static_cast<std::size_t>(t.trigger)]) return false;
    for (const AnimatorCondition& c : t.conditions)
        if (bools_[static_cast<std::size_t>(c.parameter)] != c.value) return false;
    return true;
}

int Animator::FindImmediateTransition() const {
    const auto& ts = controller_->transitions;
    const AnimatorState& current = controller_->states[static_cast<std::size_t>(state_)];
    // From any state first, then from the current one, each in file order.
    if (!current.ignoreAnyState)
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const AnimatorTransition& t = ts[i];
            if (t.from != -1 || t.exitTime || !ConditionsHold(t)) continue;
            // A condition alone would restart its target every frame.
            if (t.trigger < 0 && t.to == state_) continue;
            return static_cast<int>(i);
        }
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const AnimatorTransition& t = ts[i];
        if (t.from == state_ && !t.exitTime && ConditionsHold(t)) return static_cast<int>(i);
    }
    return -1;
}

int Animator::FindExitTransition() const {
    const auto& ts = controller_->transitions;
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const AnimatorTransition& t = ts[i];
        if (t.from == state_ && t.exitTime && ConditionsHold(t)) return static_cast<int>(i);
    }
    return -1;
}

void Animator::Update() {
    if (!controller_ || state_ < 0) return;
    if (const int i = FindImmediateTransition(); i >= 0) {
        const AnimatorTransition& t = controller_->transitions[static_cast<std::size_t>(i)];
        if (t.trigger >= 0) triggers_[static_cast<std::size_t>(t.trigger)] = false;
        Enter(t.to);
    }
    float remaining = world().deltaTime();
    for (int passEnds = 0; passEnds < kMaxPassEnds && !ended_; ++passEnds) {
        const AnimatorState& state = controller_->states[static_cast<std::size_t>(state_)];
        if (holdLoops && state.loop) {
            // Posed once, then left alone: the frame's draw list stays as it was.
            if (!held_ || time_ != 0) {
                time_ = 0;
                nextEvent_ = 0;
                ApplyPose();
                held_ = true;
            }
            return;
        }
        const float length = controller_->ClipOf(state_).length;
        if (time_ + remaining < length) {
            time_ += remaining;
            ApplyPose();
            FireEvents();
            return;
        }
        remaining -= length - time_;
        time_ = length;
        ApplyPose();
        if (!FireEvents()) return;
        if (const int i = FindExitTransition(); i >= 0) {
            const AnimatorTransition& t = controller_->transitions[static_cast<std::size_t>(i)];
            if (t.trigger >= 0) triggers_[static_cast<std::size_t>(t.trigger)] = false;
            Enter(t.to);
        } else if (state.loop) {
            time_ = 0;
            nextEvent_ = 0;
        } else {
            ended_ = true;  // holds its last pose
        }
    }
}

}  // namespace Engine
