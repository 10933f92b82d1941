/*
 * Tests a screen position against an axis-aligned box in the main camera's world, and fills in the
 * sorting values that rank this hit among others.
 */
#include "engine/render/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

Rect Collider2D::WorldRect() const {
    const Vec3 p = transform().position();
    const Vec3 s = transform().lossyScale();
    const float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
    // The offset follows the sign of the scale, the size does not: at p.x 0 with size 2, offset 1
    // and scale -1, the box spans -2 to 0.
    return {p.x + offset.x * s.x - w / 2, p.y + offset.y * s.y - h / 2, w, h};
}

bool Collider2D::Raycast(Vec2 screenPosition, RaycastHit& hit) const {
    Camera* cam = Camera::main();
    if (cam == nullptr) return false;
    const Vec3 w = cam->ScreenToWorldPoint(screenPosition);
    if (!WorldRect().Contains({w.x, w.y})) return false;
    hit.layer = 1;
    const auto* sr = gameObject().GetComponent<SpriteRenderer>();
    hit.order = sr != nullptr ? sr->sortingOrder : 0;
    hit.depth = gameObject().creationSerial();
    return true;
}

}  // namespace Engine
