// One thing a renderer draws for the UI: a sprite (or a plain rectangle) or one line of text,
// already placed in screen pixels. CollectUiDrawList gives them in drawing order.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Engine {

enum class UiDrawKind { Sprite, Text };

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Sprite;
    std::string objectName;  // for tests and debugging
    bool inFrontOfWorld = true;
    int sortingOrder = 0;
    Rect rect;  // screen pixels, lower-left origin
    bool clipped = false;  // when set, draw only inside clip
    Rect clip;  // screen pixels
    Color color = Color::White();
    // Drawn by the widget that has keyboard focus: a renderer may outline it so the player
    // sees where Enter will act.
    bool focused = false;

    // Sprite: the picture resource (empty: a plain rectangle of `color`) and the part of it
    // shown, in texture fractions with v = 0 at the bottom (a filled image shows a part).
    std::string sprite;
    Rect uv = {0, 0, 1, 1};
    float fillAmount = 1;

    // Text: one line, drawn from the rectangle's left edge, its height one line.
    std::string text;
    float fontPixelSize = 0;
    std::string font;
};

}  // namespace Engine
