// Tweens: a value driven from its start to an end over a duration, with delay, easing, loops and
// completion callbacks; sequences chain them. Tweens are stepped by the world once per frame, from
// the frame after they are made; a tween whose target object is destroyed dies quietly.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Transform;
class TweenManager;

enum class LoopType { Restart, Yoyo };

using Micros = long long;
inline Micros ToMicros(double seconds) { return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5)); }

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // loops: -1 for endless; each loop is one run of the duration.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    // The tween dies with this object.
    Tween& SetTarget(const std::shared_ptr<ObjectHandle>& target);

    // Stops the tween; with complete it first jumps to its end and runs OnComplete.
    void Kill(bool complete = false);
    bool IsActive() const { return active_; }
    bool IsComplete() const { return complete_; }
    float Duration() const { return static_cast<float>(duration_) / 1e6f; }
    float Elapsed() const { return static_cast<float>(elapsed_) / 1e6f; }

    // Moves time on by dt; false once the tween is finished.
    bool Step(Micros dt);

protected:
    friend class Sequence;
    friend class TweenManager;
    // Moves the value from one position to another within one loop (in micros from its start).
    virtual void Advance(Micros from, Micros to) = 0;
    virtual void OnStart() {}
    // A new loop begins from the start.
    virtual void Restart() {}
    // Back to the state before the first step, keeping captured starts (sequences rewind children).
    void Rewind();
    Micros TotalLength() const { return delay_ + duration_ * (loops_ < 0 ? 1 : loops_); }
    virtual bool TargetAlive() const;
    void Finish();

    Micros duration_ = 0;
    Micros delay_ = 0;
    Micros elapsed_ = 0;  // time since the end of the delay, over all loops
    Micros waited_ = 0;  // time spent in the delay
    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    int loopsDone_ = 0;
    bool started_ = false;
    bool active_ = true;
    bool complete_ = false;
    bool inSequence_ = false;
    long long createdFrame_ = -1;
    std::function<void()> onComplete_;
    std::function<void()> onStepComplete_;
    std::weak_ptr<ObjectHandle> target_;
    bool hasTarget_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

// A value tween between a start captured when it starts and a fixed end.
template <class T>
class Tweener : public Tween {
public:
    Tweener(std::function<T()> getter, std::function<void(const T&)> setter, T end, float seconds)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {
        duration_ = ToMicros(seconds);
    }
    // Start from this value instead of the current one.
    Tweener& From(T start) {
        start_ = start;
        fixedStart_ = true;
        return *this;
    }

protected:
    void OnStart() override {
        if (!fixedStart_) start_ = getter_();
    }
    void Advance(Micros, Micros to) override {
        float t = duration_ > 0 ? static_cast<float>(static_cast<double>(to) / static_cast<double>(duration_)) : 1.f;
        if (loopType_ == LoopType::Yoyo && loopsDone_ % 2 == 1) t = 1 - t;
        setter_(Mix(start_, end_, Evaluate(ease_, t)));
    }

private:
    static float Mix(float a, float b, float t) { return Lerp(a, b, t); }
    static Vec2 Mix(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
    static Vec3 Mix(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
    static Color Mix(Color a, Color b, float t) {
        return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
    }
    std::function<T()> getter_;
    std::function<void(const T&)> setter_;
    T start_{};
    T end_;
    bool fixedStart_ = false;
};

// Children placed on a timeline; the sequence's duration is the end of its last child.
class Sequence : public Tween {
public:
    Sequence() { ease_ = Ease::Linear; }
    Sequence& Append(const TweenPtr& tween);
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float atSeconds, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

protected:
    void Advance(Micros from, Micros to) override;
    void Restart() override;

private:
    struct Item {
        Micros start;
        TweenPtr tween;  // none for callbacks
        std::function<void()> callback;
        bool fired = false;
    };
    void Place(Micros start, const TweenPtr& tween);
    std::vector<Item> items_;
    Micros lastStart_ = 0;
};

// Owns the running tweens of one world.
class TweenManager {
public:
    // Starts a tween: it takes its first step in the next frame.
    TweenPtr Add(TweenPtr tween);
    std::shared_ptr<Sequence> NewSequence();
    void Step(Micros dt, long long frame);
    void SetFrame(long long frame) { frame_ = frame; }
    // Kills the tweens that target this object.
    int KillTweensOf(const std::shared_ptr<ObjectHandle>& target, bool complete = false);
    void KillAll();
    std::size_t ActiveCount() const;
    // Running tweens that end (not endless loops): something on screen is on its way somewhere.
    std::size_t EndingCount() const;

private:
    std::vector<TweenPtr> tweens_;
    long long frame_ = 0;
};

// Builders of the common tweens, started on the current world's manager.
namespace Tweens {
TweenPtr Float(Object* target, std::function<float()> get, std::function<void(const float&)> set, float end,
               float seconds);
TweenPtr ColorTo(Object* target, std::function<Color()> get, std::function<void(const Color&)> set, Color end,
                 float seconds);
TweenPtr LocalMove(Transform& transform, Vec3 end, float seconds);
TweenPtr LocalMoveX(Transform& transform, float end, float seconds);
TweenPtr LocalMoveY(Transform& transform, float end, float seconds);
TweenPtr Move(Transform& transform, Vec3 end, float seconds);
TweenPtr Scale(Transform& transform, Vec3 end, float seconds);
TweenPtr Scale(Transform& transform, float end, float seconds);
// The anchored position of a UI rectangle.
TweenPtr AnchorPos(Transform& rectTransform, Vec2 end, float seconds);
std::shared_ptr<Sequence> NewSequence();
int Kill(Object* target, bool complete = false);
TweenManager& Manager();
}  // namespace Tweens

}  // namespace Engine
