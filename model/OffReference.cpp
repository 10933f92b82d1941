/*
 * Plays random accepted moves from a level's settled start, keeping the first one off the
 * reference solution.
 */
#include "model/OffReference.h"

#include <algorithm>

namespace Quillmoor::Model {

OffReference WalkOffReference(const Level& level, int moves, std::mt19937& random) {
    OffReference out{FromLevel(level.sizeX, level.sizeY, level.blocks), 0};
    Settle(out.board);
    for (; out.movesMade < moves && !IsClear(out.board); ++out.movesMade) {
        std::vector<Move> accepted = AcceptedMoves(out.board);
        if (out.movesMade == 0 && !level.solution.empty()) std::erase(accepted, level.solution.front());
        // Also reached when the reference's first move was the only one accepted, which leaves
        // movesMade at 0.
        if (accepted.empty()) break;
        ApplyMove(out.board, accepted[random() % accepted.size()]);
    }
    return out;
}

}  // namespace Quillmoor::Model
