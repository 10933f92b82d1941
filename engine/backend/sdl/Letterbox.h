// The game's portrait 9:16 area inside a window of any shape: centred, as large as fits, the
// rest left black; and the mapping of window points to the game's screen pixels through it.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace Engine {

struct Letterbox {
    // The game's area in drawable pixels (top-left origin, as the window's).
    int x = 0, y = 0, width = 0, height = 0;
    // Drawable pixels per window point (2 on a HiDPI screen that reports points).
    float pixelsPerPoint = 1;

    static constexpr int aspectWidth = 9;
    static constexpr int aspectHeight = 16;

    static Letterbox Fit(int drawableWidth, int drawableHeight, float pixelsPerPoint = 1) {
        Letterbox b;
        b.pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
        if (drawableWidth <= 0 || drawableHeight <= 0) return b;
        // Wider than 9:16: bars left and right; else bars above and below.
        if (static_cast<long long>(drawableWidth) * aspectHeight >
            static_cast<long long>(drawableHeight) * aspectWidth) {
            b.height = drawableHeight;
            b.width = std::max(
                1, static_cast<int>(std::lround(static_cast<double>(drawableHeight) * aspectWidth / aspectHeight)));
        } else {
            b.width = drawableWidth;
            b.height = std::max(
                1, static_cast<int>(std::lround(static_cast<double>(drawableWidth) * aspectHeight / aspectWidth)));
        }
        b.x = (drawableWidth - b.width) / 2;
        b.y = (drawableHeight - b.height) / 2;
        return b;
    }

    // A window point (top-left origin, in points) as the game's screen pixels (lower-left
    // origin). Points in the bars map outside the screen, so a drag that leaves it keeps going.
    Vec2 WindowToScreen(float windowX, float windowY) const {
        const float px = windowX * pixelsPerPoint - static_cast<float>(x);
        const float py = windowY * pixelsPerPoint - static_cast<float>(y);
        return {px, static_cast<float>(height) - py};
    }
};

}  // namespace Engine
