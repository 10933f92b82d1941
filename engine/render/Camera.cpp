/*
 * Converts between world units and screen pixels by scaling around the camera's position, and
 * finds the main camera of a world. Enabling a camera marked main stores it in the world,
 * disabling that camera clears the entry, and MainOf tries the entry before it searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

float Camera::pixelHeight() const { return static_cast<float>(world().screen.height); }
float Camera::pixelWidth() const { return static_cast<float>(world().screen.width); }
float Camera::aspect() const { return pixelHeight() > 0 ? pixelWidth() / pixelHeight() : 1.f; }
// orthographicSize is half the height, hence the doubling: size 5 on a screen 1000 pixels high
// gives 1000 / 10 = 100. It must not be 0.
float Camera::PixelsPerUnit() const { return pixelHeight() / (2 * orthographicSize); }

Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
    const Vec3 c = transform().position();
    const float ppu = PixelsPerUnit();
    return {(w.x - c.x) * ppu + pixelWidth() / 2, (w.y - c.y) * ppu + pixelHeight() / 2};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
    const Vec3 c = transform().position();
    const float ppu = PixelsPerUnit();
    return {(s.x - pixelWidth() / 2) / ppu + c.x, (s.y - pixelHeight() / 2) / ppu + c.y, 0};
}

Rect Camera::WorldToScreenRect(Rect w) const {
    const Vec2 a = WorldToScreenPoint({w.x, w.y, 0});
    const float ppu = PixelsPerUnit();
    return {a.x, a.y, w.width * ppu, w.height * ppu};
}

void Camera::OnEnable() {
    if (isMain) world().mainCamera = Ref<Component>(this);
}

void Camera::OnDisable() {
    // A camera enabled later may have taken the entry; it must survive this one being disabled.
    if (world().mainCamera.Get() == this) world().mainCamera.Reset();
}

Camera* Camera::main() { return MainOf(CurrentWorld()); }

Camera* Camera::MainOf(World& w) {
    // isMain is a public field and can change after OnEnable, so the stored camera is checked
    // again.
    if (auto* cam = dynamic_cast<Camera*>(w.mainCamera.Get());
        cam != nullptr && cam->isActiveAndEnabled() && cam->isMain)
        return cam;
    for (Camera* cam : w.FindObjectsOfType<Camera>())
        if (cam->isMain && cam->enabled()) {
            // Stored so that the next call finds it without a search.
            w.mainCamera = Ref<Component>(cam);
            return cam;
        }
    return nullptr;
}

}  // namespace Engine
