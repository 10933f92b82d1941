/*
 * Maintains the parent and child links between transforms and derives world positions and canvas
 * rectangles from them. Nothing derived is cached: each query walks up the parents, so a changed
 * local value takes effect at the next call. SetParent edits the links before it updates the scene
 * and active state of the game object, which depend on the new place in the tree. The rectangle
 * code sizes itself from the parent rectangle and maps the result into canvas space.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

void Transform::SetParent(Transform* parent) {
    // Setting the same parent again leaves the sibling order as it is.
    if (parent == parent_) return;
    // Starts at the new parent itself, so parenting to oneself is caught too. A cycle would make
    // the recursive walks below endless. The check exists only where assert is enabled.
    for (Transform* p = parent; p != nullptr; p = p->parent_)
        assert(p != this && "a transform cannot become its own descendant");
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    World& world = gameObject_->world();
    // A child takes its parent's scene; a root goes to the persistent or the active scene by its
    // own flag.
    Scene* scene = parent_ != nullptr         ? parent_->gameObject().scene()
                   : gameObject_->persistent_ ? &world.persistentScene()
                                              : &world.activeScene();
    gameObject_->SetSceneRecursive(scene);
    gameObject_->RefreshHierarchyActive();
}

int Transform::GetSiblingIndex() const {
    // Roots have no sibling list here, so they report 0 and the two reordering calls leave them
    // alone.
    if (parent_ == nullptr) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (parent_ == nullptr) return;
    // Erase must come before the insertion, since it removes every matching entry.
    std::erase(parent_->children_, this);
    parent_->children_.push_back(this);
}

void Transform::SetAsFirstSibling() {
    if (parent_ == nullptr) return;
    std::erase(parent_->children_, this);
    parent_->children_.insert(parent_->children_.begin(), this);
}

// Searches direct children only, and the first match in sibling order wins.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

Vec3 Transform::position() const {
    if (parent_ == nullptr) return localPosition;
    // With the parent at x 10 and scale 2, a local x of 3 lands at 16. The transform's own scale
    // does not move it.
    return parent_->position() + localPosition.Scaled(parent_->lossyScale());
}

void Transform::SetPosition(Vec3 world) {
    if (parent_ == nullptr) {
        localPosition = world;
        return;
    }
    const Vec3 s = parent_->lossyScale();
    const Vec3 d = world - parent_->position();
    // The inverse of position(): for that same parent, a world x of 16 gives (16 - 10) / 2 = 3. A
    // zero scale cannot be divided by, so x and y become 0 and z keeps the plain difference.
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : d.z};
}

Vec3 Transform::lossyScale() const {
    if (parent_ == nullptr) return localScale;
    return parent_->lossyScale().Scaled(localScale);
}

Vec2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 delta = v - offsetMin();
    sizeDelta = sizeDelta - delta;
    // Moves the pivot by its share of the change so that the opposite corner stays put. With size
    // 100, pivot 0.5 and position 0, moving the minimum from -50 to -70 gives size 120 and
    // position -10, and the maximum is still 50.
    anchoredPosition = anchoredPosition + Vec2{delta.x * (1 - pivot.x), delta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 delta = v - offsetMax();
    sizeDelta = sizeDelta + delta;
    anchoredPosition = anchoredPosition + Vec2{delta.x * pivot.x, delta.y * pivot.y};
}

Vec2 RectTransform::ParentSize() const {
    if (const Transform* p = parent(); p != nullptr && p->IsRect()) {
        const Rect r = static_cast<const RectTransform*>(p)->rect();
        return {r.width, r.height};
    }
    // Without a rectangle as parent the size is zero, so the anchors add nothing and rect() is
    // sizeDelta alone.
    return {};
}

Rect RectTransform::rect() const {
    const Vec2 ps = ParentSize();
    // Anchors 0 and 1 stretch with the parent: a width of 400 and a sizeDelta of -20 give 380.
    // Equal anchors leave just sizeDelta.
    const float w = ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    const float h = ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Rect RectTransform::CanvasRect() const {
    Rect local, canvas;
    Rects(local, canvas);
    return canvas;
}

void RectTransform::Rects(Rect& local, Rect& canvas) const {
    const Transform* up = parent();
    const auto* p = up != nullptr && up->IsRect() ? static_cast<const RectTransform*>(up) : nullptr;
    if (p == nullptr) {
        local = rect();
        // The root rectangle is the canvas itself, with its lower-left corner at the origin.
        canvas = {0, 0, local.width * localScale.x, local.height * localScale.y};
        return;
    }
    Rect pr, parentCanvas;
    // The parent's two rectangles come first, since everything below is measured against them.
    p->Rects(pr, parentCanvas);
    const float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    const float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    local = {-pivot.x * w, -pivot.y * h, w, h};
    // Map this rectangle's pivot into the parent's own space, then into canvas space.
    const Vec2 anchorRef = {pr.x + pr.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
                            pr.y + pr.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
    const Vec2 pivotInParent = anchorRef + anchoredPosition;
    // Canvas units per parent unit, read off the parent's two widths. An empty parent has no such
    // ratio, so its accumulated scale stands in.
    const float psx = pr.width != 0 ? parentCanvas.width / pr.width : p->lossyScale().x;
    const float psy = pr.height != 0 ? parentCanvas.height / pr.height : p->lossyScale().y;
    const Vec2 pivotCanvas = {parentCanvas.x + (pivotInParent.x - pr.x) * psx,
                              parentCanvas.y + (pivotInParent.y - pr.y) * psy};
    const float sx = psx * localScale.x, sy = psy * localScale.y;
    // If the parent spans -200 to 200 locally and 0 to 800 on the canvas, psx is 2. A pivot at 100
    // maps to 600, and a centred width of 50 at scale 1 then starts at 550 and is 100 wide.
    canvas = {pivotCanvas.x + local.x * sx, pivotCanvas.y + local.y * sy, local.width * sx, local.height * sy};
}

}  // namespace Engine
