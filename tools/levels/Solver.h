// Exhaustive shortest-solution search over still boards: iterative deepening with a
// transposition table keyed by the board or its mirror image, and a lower bound that loses no
// solution, so "no shorter solution" is a proof and every minimal sequence is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Board.h"

namespace Quillmoor::Levels {

using namespace Quillmoor::Model;

constexpr int kMaxSearchMoves = 100;

struct SolveOptions {
    // Stop with `aborted` once this many boards were evaluated (0: no limit).
    std::uint64_t maxStates = 0;
};

struct SolveResult {
    bool aborted = false;  // limit hit or board too large; nothing is proven
    std::string error;  // why it was aborted
    int minMoves = -1;  // -1: no solution within the limit
    std::uint64_t solutionsAtMin = 0;  // distinct exchange sequences of minMoves that clear the board
    std::uint64_t states = 0;  // boards evaluated, over all deepening rounds
    std::vector<Move> solution;  // one shortest solution
};

// The start board is settled first, as the game does before the first move. Two swipes that
// make the same exchange (A onto B, B onto A) count as one move in `solutionsAtMin`, and a
// swipe between two equal blocks, which changes nothing, is never part of a shortest solution.
SolveResult Solve(const Board& start, int maxMoves, const SolveOptions& options = {});

// A lower bound on the moves still needed; -1 when the board can never be cleared (a kind with
// one or two blocks left). Blocks change column only through moves, one column per block per
// move, so every kind must spend at least the moves that line up its cheapest three blocks.
int LowerBound(const Board& board);

// Every distinct exchange possible on a still board, one swipe each.
std::vector<Move> CandidateMoves(const Board& board);

}  // namespace Quillmoor::Levels
