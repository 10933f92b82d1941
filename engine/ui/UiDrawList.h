// The UI part of a frame for renderers: every visible graphic of every active canvas, canvases
// behind the world first, then by sorting order, each in hierarchy order.
#pragma once

#include <vector>

#include "engine/ui/UiDrawItem.h"

namespace Engine {

class World;

std::vector<UiDrawItem> CollectUiDrawList(World& world);
// The same into a list kept from frame to frame (cleared first).
void CollectUiDrawList(World& world, std::vector<UiDrawItem>& out);

}  // namespace Engine
