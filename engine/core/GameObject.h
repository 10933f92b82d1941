// A named object in a scene: a transform, any number of components, an active flag.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;
class World;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name, bool rect);
    ~GameObject() override;

    // Creates an object in the world's active scene (or under `parent`, in its scene).
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    static GameObject& CreateUI(std::string name, Transform* parent = nullptr);
    // The first active object with this name, newest first; none when there is none.
    static GameObject* Find(std::string_view name);

    Transform& transform() const { return *transform_; }
    // The rect transform of a UI object; asserts the object is one.
    RectTransform& rectTransform() const;
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date on every activation and re-parenting: it is asked for every component
    // every frame.
    bool activeInHierarchy() const { return hierarchyActive_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (auto [at, end] = OfKind<T>(); at != end; ++at)
            if (at->component != nullptr && !at->component->IsDestroying()) return static_cast<T*>(at->cast);
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto [at, end] = OfKind<T>(); at != end; ++at)
            if (at->component != nullptr && !at->component->IsDestroying()) out.push_back(static_cast<T*>(at->cast));
        return out;
    }

    // Depth first, this object included, in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g != nullptr;
             g = g->transform_->parent() ? &g->transform_->parent()->gameObject() : nullptr)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A component as a T, or none. Where T sits in a component depends only on the component's
    // own kind, so each kind is cast once (per thread) and then only offset: a failed cast walks
    // the whole class tree, and a pooled block asks four components that are not blocks.
    template <class T>
    static void* CastTo(Component* c) {
        struct Known {
            const std::type_info* type;
            std::ptrdiff_t offset;
            bool is;
        };
        // Never destroyed: a component may still be looked at while the thread's own objects go.
        thread_local std::vector<Known>* known = new std::vector<Known>;
        const std::type_info* type = &typeid(*c);
        for (const Known& k : *known)
            if (k.type == type) return k.is ? static_cast<void*>(reinterpret_cast<char*>(c) + k.offset) : nullptr;
        T* t = dynamic_cast<T*>(c);
        void* as = t;
        known->push_back({type, t != nullptr ? static_cast<char*>(as) - reinterpret_cast<char*>(c) : 0, t != nullptr});
        return as;
    }

    // Calls the named method on every component of this object that defines it.
    bool SendMessage(std::string_view method);

    // Survive scene loads (root objects; a child is moved to the root first).
    void DontDestroyOnLoad();
    bool survivesSceneLoad() const;

    long long creationSerial() const { return serial_; }

private:
    friend class World;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);
    // The components of one kind, each with its pointer as that kind: the UI asks for the same
    // few kinds of every object in every frame, and casting each component every time is most
    // of a frame's cost. Forgotten whenever the object's components change.
    // One flat list for all kinds, each kind's entries side by side; a kind with none has one
    // entry without a component. One allocation per object, not one per kind.
    struct KindEntry {
        const std::type_info* type;
        Component* component;
        void* cast;
    };
    template <class T>
    std::pair<const KindEntry*, const KindEntry*> OfKind() const {
        // By address: within one program each kind has one type_info (a second one would only
        // make a second list).
        const std::type_info* type = &typeid(T);
        const KindEntry* const first = kinds_.data();
        const KindEntry* const last = first + kinds_.size();
        for (const KindEntry* at = first; at != last; ++at)
            if (at->type == type) {
                const KindEntry* end = at;
                while (end != last && end->type == type) ++end;
                return {at, end};
            }
        if (kinds_.empty()) kinds_.reserve(4);
        const std::size_t start = kinds_.size();
        for (const auto& c : components_)
            if (void* t = CastTo<T>(c.get())) kinds_.push_back({type, c.get(), t});
        if (kinds_.size() == start) kinds_.push_back({type, nullptr, nullptr});
        return {kinds_.data() + start, kinds_.data() + kinds_.size()};
    }
    void ForgetKinds() { kinds_.clear(); }
    void SetSceneRecursive(Scene* scene);
    void RefreshHierarchyActive();

    World* world_;
    Scene* scene_ = nullptr;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<KindEntry> kinds_;
    bool activeSelf_ = true;
    bool hierarchyActive_ = true;
    bool persistent_ = false;
    long long serial_ = 0;
};

}  // namespace Engine
