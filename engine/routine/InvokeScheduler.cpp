/*
 * Keeps a list of named calls with their due times and runs those that have come due on each Step.
 * Cancelling marks a call instead of erasing it, so a called method may cancel or schedule calls
 * while Step is working. Marked calls and those whose component is gone are erased at the start
 * and end of Step.
 */
#include "engine/routine/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace Engine {

void InvokeScheduler::Schedule(Component& owner, std::string method, Micros due, Micros repeat, long long frame) {
    calls_.push_back({Ref<Component>(&owner), &owner, std::move(method), due, repeat, frame, ++serial_});
}

void InvokeScheduler::Cancel(const Component& owner) {
    for (auto& c : calls_)
        if (c.ownerPtr == &owner) c.cancelled = true;
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view method) {
    for (auto& c : calls_)
        if (c.ownerPtr == &owner && c.method == method) c.cancelled = true;
}

bool InvokeScheduler::IsPending(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.ownerPtr == &owner && c.method == method; });
}

bool InvokeScheduler::IsPending(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.ownerPtr == &owner; });
}

void InvokeScheduler::Step(Micros now, long long frame) {
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });
    std::vector<Call> due;
    for (auto& c : calls_)
        if (c.frame < frame && c.due <= now) due.push_back(c);
    // Calls due at the same time run in the order they were scheduled.
    std::sort(due.begin(), due.end(),
              [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.serial < b.serial; });
    for (const Call& d : due) {
        // Looked up again by serial, since an earlier call in this loop may have cancelled it or
        // moved the list's storage.
        auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.serial == d.serial; });
        if (it == calls_.end() || it->cancelled || !it->owner) continue;
        Component* owner = it->owner.Get();
        // Copied because the call below may schedule another and reallocate calls_, which would
        // leave `it` dangling. The entry is also updated before the call, so the method can cancel
        // its own repeat or schedule itself anew.
        std::string method = it->method;
        if (it->repeat > 0) {
            // Added to the old due time, not to now, so late frames do not shift the rhythm: due
            // 100, repeat 50, run at 180 gives 150 next. A call that has fallen behind catches up
            // by one run per frame.
            it->due += it->repeat;
            it->frame = frame;
        } else {
            it->cancelled = true;
        }
        owner->CallMethod(method);
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });
}

}  // namespace Engine
