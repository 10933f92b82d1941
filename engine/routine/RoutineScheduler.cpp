/*
 * Drives coroutines from one suspension to the next. Start runs a routine up to its first wait,
 * Step resumes those whose wait is over, and StepEndOfFrame resumes those waiting for the end of
 * the frame. All three go through Resume, which handles errors and completion and records when the
 * routine suspended. Stopping marks an entry, and Sweep frees it once no step is walking the list
 * and the routine is not running.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace Engine {

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, Micros now, long long frame) {
    // 0 is never a real id, since they count up from 1.
    if (!routine.Valid()) return 0;
    // Held by pointer so that its address stays fixed when a running routine starts another and
    // entries_ grows.
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = Ref<Component>(&owner);
    entry->ownerPtr = &owner;
    entry->routine = std::move(routine);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    const RoutineId id = e.id;
    // The routine runs at once, inside Start. If it finishes here, its entry stays marked as
    // stopped until a later Sweep.
    Resume(e, now, frame);
    return id;
}

void RoutineScheduler::Resume(Entry& e, Micros now, long long frame) {
    // Shields the entry from Sweep while its code is on the stack, for instance when the routine
    // stops itself.
    e.running = true;
    e.routine.Resume();
    e.running = false;
    // A failure ends this routine alone: it is logged and the others carry on. Rethrowing is the
    // way to get at the message.
    if (auto error = e.routine.handle().promise().error) {
        e.routine.handle().promise().error = nullptr;
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {}
        Log::Error("routine of " + (e.owner ? e.owner->gameObject().name() : std::string("?")) + " failed: " + what);
        e.stopped = true;
    }
    if (e.routine.Done()) e.stopped = true;
    if (!e.stopped) Suspended(e, now, frame);
}

void RoutineScheduler::Suspended(Entry& e, Micros now, long long frame) {
    e.suspendFrame = frame;
    // Serials order suspensions within a frame, which the frame number cannot do.
    e.suspendSerial = ++serial_;
    const WaitRequest& w = e.routine.Wait();
    // Counted from the step's time, not from the previous due time, so a loop of waits slips a
    // little with each late frame.
    if (w.kind == WaitKind::Seconds) e.due = now + ToMicros(w.seconds);
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->stopped = true;
    Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->ownerPtr == &owner) e->stopped = true;
    Sweep();
}

// A running routine can stop itself; its frame is freed once it has suspended.
void RoutineScheduler::Sweep() {
    // Steps walk raw pointers to entries, so nothing may be freed until the outermost step has
    // finished.
    if (stepping_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->running; });
}

void RoutineScheduler::Step(Micros now, long long frame) {
    ++stepping_;
    // Routines started during this step are added to entries_ but not to the snapshot, so the walk
    // is not disturbed.
    std::vector<Entry*> snapshot;
    snapshot.reserve(entries_.size());
    for (auto& e : entries_) snapshot.push_back(e.get());
    for (Entry* e : snapshot) {
        if (e->stopped || e->running) continue;
        if (!e->owner || e->owner->IsDestroying()) {
            e->stopped = true;
            continue;
        }
        // A routine that suspended in frame 7 is looked at again in frame 8 at the earliest,
        // however short its wait.
        if (e->suspendFrame >= frame) continue;
        const WaitRequest& w = e->routine.Wait();
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                ready = now >= e->due;
                break;
            case WaitKind::Until:
                // An empty condition counts as met, so the routine does not hang.
                ready = !w.until || w.until();
                break;
            // Left for StepEndOfFrame.
            case WaitKind::EndOfFrame:
                ready = false;
                break;
        }
        // Checked again because the condition is outside code and may have stopped this very
        // routine.
        if (ready && !e->stopped) Resume(*e, now, frame);
    }
    --stepping_;
    Sweep();
}

void RoutineScheduler::StepEndOfFrame(Micros now, long long frame) {
    const long long before = serial_;
    ++stepping_;
    std::vector<Entry*> snapshot;
    // There is no frame check here, so a routine that suspended earlier in this frame still
    // resumes at its end. One that waits for the end of the frame again inside the loop is not in
    // the snapshot a second time, and runs at the next call.
    for (auto& e : entries_)
        if (e->routine.Valid() && !e->routine.Done() && e->routine.Wait().kind == WaitKind::EndOfFrame &&
            e->suspendSerial <= before)
            snapshot.push_back(e.get());
    for (Entry* e : snapshot) {
        if (e->stopped || e->running) continue;
        if (!e->owner || e->owner->IsDestroying()) {
            e->stopped = true;
            continue;
        }
        Resume(*e, now, frame);
    }
    --stepping_;
    Sweep();
}

// Stopped entries can linger until a Sweep, so the size of the list would count too many.
std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

std::size_t RoutineScheduler::CountOf(const Component& owner) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [&](const auto& e) { return !e->stopped && e->ownerPtr == &owner; }));
}

}  // namespace Engine
