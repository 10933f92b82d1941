// Clips the graphics below its object to its own rectangle, for drawing and for the pointer.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiClipper.h"

namespace Engine {

class RectMask : public Component, public UiClipper {
public:
    bool ClipRect(Rect& canvasRect) const override;
};

}  // namespace Engine
