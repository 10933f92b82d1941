// Tap-tap play on the game screen, for players who find a drag hard and for mouse players: a tap
// on a block picks it, a tap on a neighbouring cell then moves it there exactly as the swipe
// would, and a tap on the picked block again lets it go.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class SpriteRenderer;
}

class TapMoves : public Engine::Component {
public:
    // Drawn above the blocks, below the keyboard cursor.
    static constexpr int sortingOrder = 29000;
    // A release this far from its press (a share of a cell) is still a tap.
    static constexpr float tapSlop = 0.25f;

    // The picked block's grid cell, or none.
    std::optional<std::pair<int, int>> picked;
    // A move waits for the board to come to rest (the tap's own release starts a settle).
    bool pending() const { return pendingMove_.has_value(); }

    // A tap at a screen point, as the pointer gives it.
    void Tap(Engine::Vec2 screen);

protected:
    void Start() override;
    void Update() override;

private:
    struct PendingMove {
        int x, y, dx, dy;
    };
    std::optional<std::pair<int, int>> CellAt(Engine::Vec2 screen) const;
    void Place();

    Engine::Ref<Engine::SpriteRenderer> mark_;
    std::optional<Engine::Vec2> press_;
    std::optional<PendingMove> pendingMove_;
};
