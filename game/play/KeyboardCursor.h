// Keyboard play on the game screen: arrow keys move a visible cursor over the board's cells,
// Space or Enter picks the block under it, and an arrow then swipes that block through the same
// pointer handlers a finger uses, so the move rules cannot tell the two apart.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

class Block;
class GameController;

class KeyboardCursor : public Engine::Component {
public:
    // The cell under the cursor, in grid columns (border columns included) and rows.
    int cellX = 0;
    int cellY = 0;
    // Shown from the first key press until the pointer is used again.
    bool shown = false;
    // The block picked with Space or Enter, waiting for an arrow.
    bool picked = false;

    // Drawn above every block.
    static constexpr int sortingOrder = 30000;
    // The cursor's outline picture, a cell in size; while the art has none, four thin bars of a
    // bright bar picture stand in for it.
    static constexpr const char* outlineSprite = "Sprites/UI/KeyboardCursor";
    static constexpr const char* edgeSprite = "Sprites/UI/ProgressFill";
    Engine::Color color = {1, 1, 1, 0.9f};
    Engine::Color pickedColor = {1, 0.82f, 0.2f, 1};

    // The block the cursor stands on, or none.
    Block* BlockUnder() const;

protected:
    void Start() override;
    void Update() override;

private:
    void Move(int dx, int dy);
    void Swipe(Block& block, int dx, int dy);
    void Place();

    Engine::Ref<Engine::SpriteRenderer> edges_[4];
    bool hasOutline_ = false;
};

// Puts the cursor on the game screen of this controller unless one is there already; returns it.
// The scene that builds the game screen may call it; the app calls it after every scene load.
KeyboardCursor& AddKeyboardCursor(GameController& controller);
