// Timed calls of a component method by name. A call whose component is gone is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Component;
using Micros = long long;

class InvokeScheduler {
public:
    void Schedule(Component& owner, std::string method, Micros due, Micros repeat, long long frame);
    void Cancel(const Component& owner);
    void Cancel(const Component& owner, std::string_view method);
    bool IsPending(const Component& owner, std::string_view method) const;
    bool IsPending(const Component& owner) const;
    // Runs the calls that are due, earliest first; calls are first due in the frame after they
    // were made.
    void Step(Micros now, long long frame);
    std::size_t Count() const { return calls_.size(); }

private:
    struct Call {
        Ref<Component> owner;
        const Component* ownerPtr;
        std::string method;
        Micros due;
        Micros repeat;
        long long frame;
        long long serial;
        bool cancelled = false;
    };
    std::vector<Call> calls_;
    long long serial_ = 0;
};

}  // namespace Engine
