// A behaviour attached to a GameObject, with the lifecycle every screen element relies on:
// Awake when created (after its scene or template is built), OnEnable, Start before its first
// frame, Update every frame, OnDisable, OnDestroy.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Frame-stepped routines run until they end, are stopped, or this component's object is
    // deactivated or destroyed. The routine runs at once up to its first wait.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Timed calls of a method of this component by name (see DefineMethod).
    void Invoke(std::string_view method, float delaySeconds);
    void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Calls the named method now; false (and an error line) when this component has none.
    bool CallMethod(std::string_view method);
    bool HasMethod(std::string_view method) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Kinds without an Update of their own are dropped from the frame's updates the first time.
    virtual void Update();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Once, when the application is about to quit (World::ApplicationQuit).
    virtual void OnApplicationQuit() {}

    // Makes a method callable by name: by timed calls and by animation events.
    void DefineMethod(std::string name, std::function<void()> method);
    // Methods every component of a kind has, named once for the kind in a static table that ends
    // with an entry without a name, rather than stored in each component (the pool makes a
    // hundred blocks). Those made with DefineMethod come first.
    struct KindMethod {
        std::string_view name;
        void (*call)(Component&);
    };
    void DefineMethods(const KindMethod* table) { kindMethods_ = table; }

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool updates_ = true;  // false once the plain Update was reached
    bool parked_ = false;  // off the world's update list while its object is inactive
    bool parkedStart_ = false;  // the same for the list of those still to start
    long long serial_ = 0;
    long long awakeOrder_ = 0;
    std::vector<std::pair<std::string, std::function<void()>>> methods_;
    const KindMethod* kindMethods_ = nullptr;
};

}  // namespace Engine
