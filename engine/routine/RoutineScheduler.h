// Runs the frame-stepped routines of one world. Each routine belongs to a component and dies
// with it (and when its object is deactivated).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace Engine {

class Component;
using Micros = long long;

class RoutineScheduler {
public:
    RoutineId Start(Component& owner, Routine routine, Micros now, long long frame);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    // Resumes routines whose wait (seconds, next frame, condition) is over. Waits are first
    // checked in the frame after the routine suspended.
    void Step(Micros now, long long frame);
    // Resumes routines that wait for the end of a frame (suspended before this call began).
    void StepEndOfFrame(Micros now, long long frame);
    std::size_t Count() const;
    std::size_t CountOf(const Component& owner) const;

private:
    struct Entry {
        RoutineId id;
        Ref<Component> owner;
        const Component* ownerPtr;
        Routine routine;
        long long suspendFrame = 0;
        long long suspendSerial = 0;
        Micros due = 0;
        bool running = false;
        bool stopped = false;
    };
    void Resume(Entry& e, Micros now, long long frame);
    void Suspended(Entry& e, Micros now, long long frame);
    void Sweep();
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    long long serial_ = 0;
    int stepping_ = 0;  // entries stay in place while a step walks them
};

}  // namespace Engine
