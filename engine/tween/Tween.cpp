/*
 * Moves values and timelines forward in whole microseconds. The manager hands each frame's dt to
 * the tweens that are due, and Tween::Step spends it on the delay first, then loop by loop,
 * calling Advance for each stretch. Advance writes the eased value or, in a sequence, passes the
 * overlapping time to the children. Placing a tween in a sequence sets inSequence_, so the manager
 * drops it and the sequence steps it instead. The builders in Tweens wrap a getter and setter and
 * register the result with the current world's manager.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max<Micros>(0, ToMicros(seconds));
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero becomes a single run; a negative count never meets the loops_ >= 0 test in Step and so
    // runs endlessly.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::SetTarget(const std::shared_ptr<ObjectHandle>& target) {
    target_ = target;
    // Kept apart from target_, since an expired weak_ptr looks the same as one never set.
    hasTarget_ = target != nullptr;
    return *this;
}

bool Tween::TargetAlive() const {
    auto handle = target_.lock();
    return handle && handle->object != nullptr;
}

void Tween::Finish() {
    // Set before the callback runs, so a Kill from inside it returns at once.
    complete_ = true;
    active_ = false;
    if (onComplete_) {
        auto callback = onComplete_;  // the callback may start tweens or kill this one
        callback();
    }
}

// Completing jumps to the end of the current loop and skips any remaining ones, without running
// onStepComplete_.
void Tween::Kill(bool complete) {
    if (!active_) return;
    if (complete) {
        // Killed before its first step or during the delay, the tween has not captured its start
        // value yet, and Advance needs it.
        if (!started_) {
            started_ = true;
            OnStart();
        }
        const Micros pos = elapsed_ - static_cast<Micros>(loopsDone_) * duration_;
        Advance(std::max<Micros>(0, pos), duration_);
        Finish();
        return;
    }
    active_ = false;
}

void Tween::Rewind() {
    elapsed_ = 0;
    waited_ = 0;
    loopsDone_ = 0;
    active_ = true;
    complete_ = false;
    // loopsDone_ is already 0 here, so a Yoyo tween writes its start value whichever way it was
    // last running.
    if (started_) Advance(0, 0);
}

bool Tween::Step(Micros dt) {
    if (!active_) return false;
    if (hasTarget_ && !TargetAlive()) {
        active_ = false;
        return false;
    }
    if (waited_ < delay_) {
        const Micros need = delay_ - waited_;
        if (dt < need) {
            waited_ += dt;
            return true;
        }
        waited_ = delay_;
        // Time beyond the delay is not lost: with 100 of the delay left and a dt of 250, the tween
        // itself moves by 150.
        dt -= need;
    }
    if (!started_) {
        started_ = true;
        OnStart();
    }
    // Without this exit an endless tween of no length would spin in the loop below, as each pass
    // would use up no time.
    if (duration_ <= 0) {
        Advance(0, 0);
        loopsDone_ = loops_ < 0 ? 1 : loops_;
        Finish();
        return false;
    }
    // One dt may span several loops. With a duration of 1000, elapsed_ at 900 and a dt of 250, the
    // first pass advances 900 to 1000 and the second 0 to 150. A step callback that kills the
    // tween ends the loop through active_.
    while (active_) {
        const Micros pos = elapsed_ - static_cast<Micros>(loopsDone_) * duration_;
        const Micros room = duration_ - pos;
        if (dt < room) {
            elapsed_ += dt;
            Advance(pos, pos + dt);
            return true;
        }
        elapsed_ += room;
        dt -= room;
        Advance(pos, duration_);
        // Counted only after Advance, which reads the parity of loopsDone_ to choose the Yoyo
        // direction.
        ++loopsDone_;
        if (onStepComplete_) {
            auto callback = onStepComplete_;
            callback();
        }
        if (loops_ >= 0 && loopsDone_ >= loops_) {
            Finish();
            return false;
        }
        Restart();
        if (dt == 0) return active_;
    }
    return false;
}

void Sequence::Place(Micros start, const TweenPtr& tween) {
    tween->inSequence_ = true;
    items_.push_back({start, tween, {}, false});
    lastStart_ = start;
    // A tween inserted inside the timeline leaves the length alone: at 100 with length 200, a
    // sequence of 500 stays 500. An endless child counts as one loop.
    duration_ = std::max(duration_, start + tween->TotalLength());
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    Place(duration_, tween);
    return *this;
}
Sequence& Sequence::Join(const TweenPtr& tween) {
    // lastStart_ moves only when a tween is placed, so a Join after an interval or callback still
    // lines up with the tween before it.
    Place(lastStart_, tween);
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    Place(ToMicros(atSeconds), tween);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += std::max<Micros>(0, ToMicros(seconds));
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    items_.push_back({duration_, nullptr, std::move(callback), false});
    return *this;
}

// Items are visited in the order they were added, not by start time.
void Sequence::Advance(Micros from, Micros to) {
    for (auto& item : items_) {
        if (item.start > to) continue;
        if (!item.tween) {
            if (!item.fired) {
                item.fired = true;
                if (item.callback) item.callback();
            }
            continue;
        }
        const Micros end = item.start + item.tween->TotalLength();
        if (!item.tween->IsActive() || from > end) continue;
        const Micros childFrom = std::max(from, item.start);
        const Micros childTo = std::min(to, end);
        // The child gets only the overlap, and its length includes its own delay. For a child
        // spanning 300 to 500, a move from 250 to 400 gives it 100, and one from 400 to 600 gives
        // it the last 100.
        item.tween->Step(childTo - childFrom);
    }
}

void Sequence::Restart() {
    // Goes backwards so that, where children share a property, the earliest one writes last. If A
    // ran 0 to 5 and B 5 to 9, B restores 5 and then A restores 0.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween) it->tween->Rewind();
        it->fired = false;
    }
}

TweenPtr TweenManager::Add(TweenPtr tween) {
    tween->createdFrame_ = frame_;
    tweens_.push_back(tween);
    return tween;
}

// Fill the sequence before its next step: while empty it has no duration and would finish at once.
std::shared_ptr<Sequence> TweenManager::NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    Add(sequence);
    return sequence;
}

void TweenManager::Step(Micros dt, long long frame) {
    frame_ = frame;
    // Callbacks may add tweens or kill others during the loop, so it walks a copy, which also
    // keeps each tween alive. The flags are tested at each tween's turn, so one killed earlier in
    // the frame is skipped.
    auto snapshot = tweens_;
    for (auto& tween : snapshot) {
        if (tween->inSequence_ || !tween->active_ || tween->createdFrame_ >= frame) continue;
        tween->Step(dt);
    }
    std::erase_if(tweens_, [](const TweenPtr& t) { return t->inSequence_ || !t->active_; });
}

int TweenManager::KillTweensOf(const std::shared_ptr<ObjectHandle>& target, bool complete) {
    int n = 0;
    auto snapshot = tweens_;
    for (auto& tween : snapshot) {
        if (tween->active_ && tween->hasTarget_ && tween->target_.lock() == target) {
            tween->Kill(complete);
            ++n;
        }
    }
    return n;
}

// Runs no completion callbacks. Clearing active_ also stops tweens still held elsewhere, such as
// in the copy Step is walking.
void TweenManager::KillAll() {
    for (auto& tween : tweens_) tween->active_ = false;
    tweens_.clear();
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return t->active_ && !t->inSequence_; }));
}

std::size_t TweenManager::EndingCount() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) {
        return t->active_ && !t->inSequence_ && t->loops_ >= 0;
    }));
}

namespace Tweens {

TweenManager& Manager() { return Runtime::Current().world->tweens(); }

namespace {
template <class T>
TweenPtr Start(Object* target, std::function<T()> get, std::function<void(const T&)> set, T end, float seconds) {
    auto tween = std::make_shared<Tweener<T>>(std::move(get), std::move(set), end, seconds);
    // Without a target the tween runs until it finishes or is killed.
    if (target != nullptr) tween->SetTarget(target->Handle());
    return Manager().Add(tween);
}
}  // namespace

TweenPtr Float(Object* target, std::function<float()> get, std::function<void(const float&)> set, float end,
               float seconds) {
    return Start<float>(target, std::move(get), std::move(set), end, seconds);
}

TweenPtr ColorTo(Object* target, std::function<Color()> get, std::function<void(const Color&)> set, Color end,
                 float seconds) {
    return Start<Color>(target, std::move(get), std::move(set), end, seconds);
}

TweenPtr LocalMove(Transform& t, Vec3 end, float seconds) {
    // The lambdas keep a raw pointer; the target passed along lets Step end the tween before
    // calling them once the object is destroyed.
    Transform* p = &t;
    return Start<Vec3>(
        &t.gameObject(), [p] { return p->localPosition; }, [p](const Vec3& v) { p->localPosition = v; }, end, seconds);
}

// Touches x alone, so it can run beside LocalMoveY without either overwriting the other.
TweenPtr LocalMoveX(Transform& t, float end, float seconds) {
    Transform* p = &t;
    return Start<float>(
        &t.gameObject(), [p] { return p->localPosition.x; }, [p](const float& v) { p->localPosition.x = v; }, end,
        seconds);
}

TweenPtr LocalMoveY(Transform& t, float end, float seconds) {
    Transform* p = &t;
    return Start<float>(
        &t.gameObject(), [p] { return p->localPosition.y; }, [p](const float& v) { p->localPosition.y = v; }, end,
        seconds);
}

TweenPtr Move(Transform& t, Vec3 end, float seconds) {
    Transform* p = &t;
    return Start<Vec3>(
        &t.gameObject(), [p] { return p->position(); }, [p](const Vec3& v) { p->SetPosition(v); }, end, seconds);
}

TweenPtr Scale(Transform& t, Vec3 end, float seconds) {
    Transform* p = &t;
    return Start<Vec3>(
        &t.gameObject(), [p] { return p->localScale; }, [p](const Vec3& v) { p->localScale = v; }, end, seconds);
}

TweenPtr Scale(Transform& t, float end, float seconds) { return Scale(t, Vec3{end, end, end}, seconds); }

TweenPtr AnchorPos(Transform& t, Vec2 end, float seconds) {
    auto* rect = dynamic_cast<RectTransform*>(&t);
    // On a plain Transform the tween changes nothing but still takes its time and runs its
    // callbacks, so a sequence around it keeps its timing.
    if (rect == nullptr)
        return Start<Vec2>(
            &t.gameObject(), [] { return Vec2{}; }, [](const Vec2&) {}, end, seconds);
    return Start<Vec2>(
        &t.gameObject(), [rect] { return rect->anchoredPosition; },
        [rect](const Vec2& v) { rect->anchoredPosition = v; }, end, seconds);
}

std::shared_ptr<Sequence> NewSequence() { return Manager().NewSequence(); }

// Returns how many tweens were killed, 0 for a null target.
int Kill(Object* target, bool complete) { return target ? Manager().KillTweensOf(target->Handle(), complete) : 0; }

}  // namespace Tweens

}  // namespace Engine
