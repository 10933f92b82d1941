// One thing a renderer draws in a frame, placed in screen pixels: a world sprite, or a piece of
// UI that a canvas adds. One list for every backend, so the headless recording and the window
// draw the same frame.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Engine {

enum class DrawKind { Sprite, UiSprite, UiText };

// Where an item sits in the frame: canvases behind the world, the world, canvases in front.
enum class DrawLayer { Behind = -1, World = 0, Front = 1 };

struct DrawItem {
    DrawKind kind = DrawKind::Sprite;
    DrawLayer layer = DrawLayer::World;
    std::string objectName;  // for tests and debugging
    long long creationSerial = 0;  // of the object; ties in sorting order go to the older one
    int sortingOrder = 0;

    // The picture resource ("Sprites/Elements/Fire"); empty for a UI plain rectangle.
    std::string sprite;
    Color color = Color::White();
    bool flipX = false;
    Rect worldRect;  // world units (sprites only)
    Rect screenRect;  // pixels, lower-left origin (empty for sprites when there is no main camera)

    // UI only: clipping, the shown part of the picture (texture fractions, v = 0 at the bottom),
    // and one line of text.
    bool clipped = false;
    Rect clip;
    Rect uv = {0, 0, 1, 1};
    float fillAmount = 1;
    std::string text;
    float fontPixelSize = 0;
    std::string font;

    // Every member: a renderer that compares frames must see any change that can be drawn.
    bool operator==(const DrawItem&) const = default;
};

// Back to a fresh item, its strings keeping their storage: a list refilled every frame with
// much the same names allocates nothing. Every member is set here; a new one must be too.
inline void Recycle(DrawItem& item) {
    const DrawItem fresh{};
    item.kind = fresh.kind;
    item.layer = fresh.layer;
    item.objectName.clear();
    item.creationSerial = fresh.creationSerial;
    item.sortingOrder = fresh.sortingOrder;
    item.sprite.clear();
    item.color = fresh.color;
    item.flipX = fresh.flipX;
    item.worldRect = fresh.worldRect;
    item.screenRect = fresh.screenRect;
    item.clipped = fresh.clipped;
    item.clip = fresh.clip;
    item.uv = fresh.uv;
    item.fillAmount = fresh.fillAmount;
    item.text.clear();
    item.fontPixelSize = fresh.fontPixelSize;
    item.font.clear();
}

}  // namespace Engine
