// A mask's clip area is simply its own rectangle.
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"

namespace Engine {

bool RectMask::ClipRect(Rect& canvasRect) const {
    if (!transform().IsRect()) return false;
    canvasRect = gameObject().rectTransform().CanvasRect();
    return true;
}

}  // namespace Engine
