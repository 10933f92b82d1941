/*
 * Forwards a component's routines and timed calls to its world's schedulers, passing the component
 * along so they can be stopped or cancelled by owner, and settles enabling and calls by name here.
 * Methods are looked up first among those defined on the component, then in the table of its kind.
 * Apart from the checks for a null object in the enabling code, everything that reaches the world
 * needs the component to be attached already.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !IsDestroying() && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake, or while the object is inactive, only the flag changes and no handler runs.
    if (!awoken_ || gameObject_ == nullptr || !gameObject_->activeInHierarchy()) return;
    if (enabled && !enabledCalled_) {
        // Set before the handler runs, so an OnEnable that disables its own component still gets
        // the matching OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineId Component::StartCoroutine(Routine routine) {
    // enabled_ is not asked: a disabled component on an active object can still start a routine. A
    // refusal returns 0.
    if (!gameObject_->activeInHierarchy() || IsDestroying()) {
        Log::Warning("a routine cannot start on the inactive object " + gameObject_->name());
        return 0;
    }
    World& w = world();
    return w.routines().Start(*this, std::move(routine), w.nowMicros(), w.frameCount());
}

void Component::StopCoroutine(RoutineId id) { world().routines().Stop(id); }
void Component::StopAllCoroutines() { world().routines().StopAll(*this); }

void Component::Invoke(std::string_view method, float delaySeconds) {
    World& w = world();
    w.invokes().Schedule(*this, std::string(method), w.nowMicros() + ToMicros(std::max(0.f, delaySeconds)), 0,
                         w.frameCount());
}

void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    World& w = world();
    w.invokes().Schedule(*this, std::string(method), w.nowMicros() + ToMicros(std::max(0.f, delaySeconds)),
                         std::max<Micros>(1, ToMicros(repeatSeconds)), w.frameCount());
}

void Component::CancelInvoke() { world().invokes().Cancel(*this); }
void Component::CancelInvoke(std::string_view method) { world().invokes().Cancel(*this, method); }
bool Component::IsInvoking(std::string_view method) const {
    return gameObject_->world().invokes().IsPending(*this, method);
}

void Component::DefineMethod(std::string name, std::function<void()> method) {
    // A name already defined is replaced in place, so each name is held once.
    for (auto& [n, m] : methods_)
        if (n == name) {
            m = std::move(method);
            return;
        }
    if (methods_.empty()) methods_.reserve(8);
    methods_.emplace_back(std::move(name), std::move(method));
}

bool Component::HasMethod(std::string_view method) const {
    if (std::any_of(methods_.begin(), methods_.end(), [&](const auto& m) { return m.first == method; })) return true;
    // Stops at the nameless entry that ends the table; a kind without a table skips the loop.
    for (const KindMethod* k = kindMethods_; k != nullptr && !k->name.empty(); ++k)
        if (k->name == method) return true;
    return false;
}

bool Component::CallMethod(std::string_view method) {
    for (auto& [n, m] : methods_)
        if (n == method) {
            auto call = m;  // the method may redefine itself
            call();
            return true;
        }
    for (const KindMethod* k = kindMethods_; k != nullptr && !k->name.empty(); ++k)
        if (k->name == method) {
            k->call(*this);
            return true;
        }
    Log::Error("no method " + std::string(method) + " on " + gameObject_->name());
    return false;
}

// Reached when a kind has no override, or when an override calls it, which clears the flag too.
void Component::Update() { updates_ = false; }

}  // namespace Engine
