// The map's pictures and their pins, read from "Sprites/Map/pins": one piece per pack, stacked top
// to bottom, each with its level pins in level order (piece units, y down from its top).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

struct MapPieceLayout {
    std::string sprite;  // "Sprites/Map/Piece1"
    std::vector<Engine::Vec2> pins;
};

struct MapLayout {
    Engine::Vec2 pieceSize = {1080, 3840};
    std::vector<MapPieceLayout> pieces;
};

// Room above the first piece for the map's top bar (260 units) and a little air, canvas units.
constexpr float kMapTopMargin = 300;

// The layout of the built-in map; an empty one, with an error line naming the fault, when the
// resource is missing or damaged.
MapLayout LoadMapLayout();

// Places the pieces under the scroll view's content, top to bottom, each with a pin rectangle
// ("Pin") per entry; returns the pieces in order.
// `topMargin` leaves room above the first piece, so that level 1 is not under the top bar.
std::vector<Engine::GameObject*> BuildMapPieces(const MapLayout& layout, Engine::Transform* content,
                                                float topMargin = 0);
