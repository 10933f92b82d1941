// Frame-stepped routines as C++20 coroutines. A routine suspends on one wait at a time:
//   co_await WaitForSeconds{0.2f};   co_await NextFrame{};   co_await WaitForEndOfFrame{};
//   co_await WaitUntil{[&] { return done; }};
// The world's scheduler resumes it (see World.cpp for when in the frame each wait is checked).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

using RoutineId = long long;

// None is what a routine holds before its first wait and while it runs.
enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

// Written by the awaited object as the routine suspends, then read by the scheduler. `seconds`
// counts only for Seconds and `until` only for Until.
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    std::function<bool()> until;
};

// Owns one coroutine frame. It can be moved but not copied, so the frame is destroyed once.
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The body does not start when the routine is created, but at the first Resume.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The frame outlives the end of the body, so Done() and the stored error can still be
        // read; Reset destroys it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Kept here so that the exception does not leave Resume; the scheduler picks it up
        // afterwards.
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    // The source is left empty, otherwise both destructors would destroy the same frame.
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    // Needs a valid routine, as does Resume; neither checks the handle.
    const WaitRequest& Wait() const { return handle_.promise().wait; }
    void Resume() {
        // The old wait is cleared first, which also releases its condition and whatever that
        // captured.
        handle_.promise().wait = {};
        handle_.resume();
    }
    void Reset() {
        // Destroying a suspended frame runs the destructors of its live locals. It must not happen
        // while the routine is running.
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

namespace detail {
template <class Fill>
struct WaitAwaiter {
    explicit WaitAwaiter(Fill f) : fill(std::move(f)) {}
    Fill fill;
    // Even a wait of 0 seconds suspends, so control goes back to the scheduler.
    bool await_ready() const noexcept { return false; }
    // Taking Routine::Handle lets these waits reach the promise directly, and limits them to
    // coroutines that return Routine.
    void await_suspend(Routine::Handle h) { fill(h.promise().wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds {
    float seconds;
    auto operator co_await() const {
        float s = seconds;
        return detail::WaitAwaiter{[s](WaitRequest& w) {
            w.kind = WaitKind::Seconds;
            w.seconds = s;
        }};
    }
};

struct NextFrame {
    auto operator co_await() const {
        return detail::WaitAwaiter{[](WaitRequest& w) { w.kind = WaitKind::NextFrame; }};
    }
};

struct WaitForEndOfFrame {
    auto operator co_await() const {
        return detail::WaitAwaiter{[](WaitRequest& w) { w.kind = WaitKind::EndOfFrame; }};
    }
};

struct WaitUntil {
    std::function<bool()> condition;
    auto operator co_await() const {
        // The condition is copied into the request, so it does not depend on this object. Anything
        // the condition captures by reference must still outlive the wait.
        auto c = condition;
        return detail::WaitAwaiter{[c](WaitRequest& w) {
            w.kind = WaitKind::Until;
            w.until = c;
        }};
    }
};

}  // namespace Engine
