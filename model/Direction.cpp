/*
 * Turns directions into names, grid steps and mirror images, and names and steps back into
 * directions. Names are tied to directions by position: the table follows the order of the
 * enumerators, so one cannot be reordered without the other.
 */
#include "model/Direction.h"

#include <array>

namespace Quillmoor::Model {

namespace {
const std::array<std::string, 5> kNames = {"left", "right", "up", "down", "none"};
}

const std::string& DirectionName(Direction d) {
    const auto i = static_cast<std::size_t>(d);
    // A value past the table reads as "none" instead of indexing out of bounds.
    return kNames[i < kNames.size() ? i : kNames.size() - 1];
}

std::optional<Direction> ParseDirection(std::string_view text) {
    // Stops before index 4, so the text "none" gives nullopt, not Direction::None.
    for (std::size_t i = 0; i < 4; ++i)
        if (text == kNames[i]) return static_cast<Direction>(i);
    return std::nullopt;
}

Step StepOf(Direction d) {
    switch (d) {
        case Direction::Left:
            return {-1, 0};
        case Direction::Right:
            return {1, 0};
        case Direction::Up:
            return {0, 1};
        case Direction::Down:
            return {0, -1};
        case Direction::None:
            break;
    }
    return {0, 0};
}

Direction DirectionOf(int dx, int dy) {
    if (dy == 0 && dx == -1) return Direction::Left;
    if (dy == 0 && dx == 1) return Direction::Right;
    if (dx == 0 && dy == 1) return Direction::Up;
    if (dx == 0 && dy == -1) return Direction::Down;
    return Direction::None;
}

Direction Mirrored(Direction d) {
    if (d == Direction::Left) return Direction::Right;
    if (d == Direction::Right) return Direction::Left;
    return d;
}

}  // namespace Quillmoor::Model
