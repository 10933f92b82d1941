// The four swipe directions, their names in level files and scripts, their grid steps, and a
// move: one swipe of the block at a playable cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Model {

// None is a release without direction, or a level's direction text that names none of the four:
// it has no step and no move with it is ever accepted.
enum class Direction : std::uint8_t { Left, Right, Up, Down, None };

struct Step {
    int dx = 0;
    int dy = 0;
    bool operator==(const Step&) const = default;
};

// "left", "right", "up", "down"; "none" for None.
const std::string& DirectionName(Direction d);
// Exactly the four lower-case names; anything else is nothing.
std::optional<Direction> ParseDirection(std::string_view text);
// Grid steps: y grows upward.
Step StepOf(Direction d);
// The direction of a unit step; None for (0, 0) and anything else.
Direction DirectionOf(int dx, int dy);
Direction Mirrored(Direction d);

// A swipe of the block at playable (x, y); the border columns are x = -1 and x = size.x.
struct Move {
    int x = 0;
    int y = 0;
    Direction dir = Direction::Right;
    bool operator==(const Move&) const = default;
};

}  // namespace Quillmoor::Model
