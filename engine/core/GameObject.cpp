/*
 * Keeps an object's active state and scene in step with its place in the transform tree, and
 * passes creation, lookup and attaching to the world. A change of either runs down through the
 * children, each object storing its own result so that reading it needs no walk up the tree.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Runtime.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(World& world, std::string name, bool rect) : world_(&world) {
    name_ = std::move(name);
    if (rect)
        transform_ = std::make_unique<RectTransform>(*this);
    else
        transform_ = std::make_unique<Transform>(*this);
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return CurrentWorld().CreateObject(std::move(name), parent, false);
}

GameObject& GameObject::CreateUI(std::string name, Transform* parent) {
    return CurrentWorld().CreateObject(std::move(name), parent, true);
}

GameObject* GameObject::Find(std::string_view name) { return CurrentWorld().FindObject(name); }

RectTransform& GameObject::rectTransform() const {
    assert(transform_->IsRect() && "not a UI object");
    return static_cast<RectTransform&>(*transform_);
}

// Parents go before children, since each object reads its parent's stored flag. A child with
// activeSelf_ true under an inactive parent comes out inactive.
void GameObject::RefreshHierarchyActive() {
    const Transform* p = transform_->parent();
    const bool was = hierarchyActive_;
    hierarchyActive_ = activeSelf_ && (p == nullptr || p->gameObject().hierarchyActive_);
    if (hierarchyActive_ && !was)
        for (auto& c : components_)
            if (c->parked_ || c->parkedStart_) world_->Unpark(*c);
    for (Transform* c : transform_->children()) c->gameObject().RefreshHierarchyActive();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool parentActive = transform_->parent() == nullptr || transform_->parent()->gameObject().activeInHierarchy();
    activeSelf_ = active;
    // The whole subtree's flags are settled before the world is told. Under an inactive parent
    // nothing changes in the hierarchy, so the world is not called.
    RefreshHierarchyActive();
    if (parentActive) world_->SetHierarchyActive(*this, active);
}

void GameObject::Attach(std::unique_ptr<Component> component) { world_->Attach(*this, std::move(component)); }

bool GameObject::SendMessage(std::string_view method) {
    bool any = false;
    // By index, as a called method may add components and move the vector's storage.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Asked first because CallMethod logs an error for a name it cannot find.
        if (!c->IsDestroying() && c->HasMethod(method)) {
            c->CallMethod(method);
            any = true;
        }
    }
    return any;
}

void GameObject::DontDestroyOnLoad() {
    // Detached first, so that no object in the persistent scene hangs under a parent from another.
    if (transform_->parent() != nullptr) transform_->SetParent(nullptr);
    persistent_ = true;
    SetSceneRecursive(&world_->persistentScene());
}

bool GameObject::survivesSceneLoad() const { return scene_ != nullptr && scene_->persistent(); }

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* c : transform_->children()) c->gameObject().SetSceneRecursive(scene);
}

}  // namespace Engine
