// Position, scale and parenting of a GameObject. UI objects carry a RectTransform, which adds
// the anchored rectangle that canvases lay out.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    virtual ~Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    Vec3 localPosition = {};
    Vec3 localScale = Vec3::One();

    Transform* parent() const { return parent_; }
    // Keeps the local placement (as a re-parent that does not preserve world position).
    void SetParent(Transform* parent);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Find(std::string_view childName) const;

    // World placement: positions compose through parents' scales (there is no rotation).
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;

    virtual bool IsRect() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// The UI rectangle: anchors and pivot as fractions of the parent rectangle, offsets in canvas
// units, as UI layouts are usually described.
class RectTransform : public Transform {
public:
    using Transform::Transform;
    bool IsRect() const override { return true; }

    Vec2 anchorMin = {0.5f, 0.5f};
    Vec2 anchorMax = {0.5f, 0.5f};
    Vec2 pivot = {0.5f, 0.5f};
    Vec2 anchoredPosition = {};
    Vec2 sizeDelta = {100, 100};

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The rectangle in this object's own space (pivot at the origin), from the parent's size.
    Rect rect() const;
    // The parent rectangle's size, or the canvas size at the root.
    Vec2 ParentSize() const;
    // The corners in the coordinates of the root canvas (lower-left origin), scales included.
    Rect CanvasRect() const;

private:
    // rect() and CanvasRect() in one walk up the parents: the UI asks for every graphic in
    // every frame, and asking the parents again at each step costs the square of the depth.
    void Rects(Rect& local, Rect& canvas) const;
};

}  // namespace Engine
