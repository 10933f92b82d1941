// Boards a player reaches off the reference solution: the level's settled start, then random
// accepted moves of which the first is not the reference's. The hint from the board as it stands
// is tried and measured on these.
#pragma once

#include <random>

#include "model/Board.h"
#include "model/LevelReader.h"

namespace Quillmoor::Model {

struct OffReference {
    Board board;
    int movesMade = 0;  // 0 when no move could be made
};

// Up to `moves` moves (fewer where the board clears or no move is accepted).
OffReference WalkOffReference(const Level& level, int moves, std::mt19937& random);

}  // namespace Quillmoor::Model
