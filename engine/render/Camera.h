// The orthographic camera that maps world units to screen pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the visible height in world units
    Color backgroundColor = Color::Black();
    bool isMain = true;

    // Width over height of the screen this camera draws to.
    float aspect() const;
    float pixelHeight() const;
    float pixelWidth() const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // A world rectangle in screen pixels (lower-left origin).
    Rect WorldToScreenRect(Rect world) const;
    // Pixels per world unit on the current screen.
    float PixelsPerUnit() const;

    // The newest active main camera, or none.
    static Camera* main();
    // The main camera of that world: the one kept by the world while it is enabled, else the
    // newest enabled camera marked main. Cheap: renderers ask every frame.
    static Camera* MainOf(World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
