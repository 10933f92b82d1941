// Puts an object and its children in a later drawing pass of their canvas: a layer-1 object is
// drawn after everything of layer 0, a layer-2 one after layer 1, each in hierarchy order. Things
// that must stay on top of later siblings of their parents (the pins laid out on map pieces that
// the next piece would cover) need it. The pointer goes to the topmost drawn graphic, as before.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class DrawLayer : public Component {
public:
    int layer = 1;
};

}  // namespace Engine
