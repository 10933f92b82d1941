// Something that limits where its descendants are seen and hit (a scroll view's viewport, a mask).
#pragma once

#include "engine/core/Math.h"

namespace Engine {

class UiClipper {
public:
    virtual ~UiClipper() = default;
    // The visible area in canvas coordinates; false when this clipper is off.
    virtual bool ClipRect(Rect& canvasRect) const = 0;
};

}  // namespace Engine
