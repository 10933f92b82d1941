// The map's large pictures made before the map opens: its backdrop and the pieces about the pin
// it will be centred on, asked of the renderer a moment after the title has come up. The renderer
// makes them on a thread of its own, so that opening the map reads them instead of rasterising
// them all in one frame. (A game screen does not ask: the map makes its pieces while its overlay
// still covers it, and a walk through many levels would make every pack's piece for nothing.)
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class World;
}

class MapPicturesAhead : public Engine::Component {
public:
    // Seconds after the screen's start: its own first frames come first.
    float delay = 0.5f;

    // The map's backdrop and the pieces the map shows when centred on level `level`'s pin (the
    // one the pin is on, and a neighbour the screen reaches into; past the last pin, the last
    // piece), asked of the world's renderer. The component asks for the store's last opened level.
    static void Ask(Engine::World& world, int level);
    // The pieces of a map whose view spans [top, bottom] (canvas units down the content), and a
    // screen either side: what scrolling shows next. `asked` holds one flag per piece, set for
    // each piece asked, so that each is asked once. Returns the pieces asked now.
    static std::vector<std::size_t> AskAhead(Engine::World& world,
                                             const std::vector<Engine::Ref<Engine::GameObject>>& pieces, float top,
                                             float bottom, std::vector<bool>& asked);

protected:
    void Update() override;

private:
    float waited_ = 0;
    bool asked_ = false;
};
