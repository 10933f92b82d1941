// The hint from the board as it stands: the shortest clear within the moves left, searched on the
// board model by iterative deepening, with a table of boards already shown not to clear in time
// and a lower bound that never cuts a clear away. The search keeps to a budget of boards and of
// table memory; running out of it says so instead of guessing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Board.h"

struct HintBudget {
    // Boards made by a move and settled, over every deepening round.
    std::uint64_t maxStates = 150000;
    // Entries of the table of boards that cannot clear in time (24 bytes each).
    std::size_t tableEntries = std::size_t{1} << 18;
};

struct HintResult {
    enum class Outcome {
        Found,  // `moves` clears the board, and no shorter sequence does
        NoClear,  // no sequence of at most the moves allowed clears the board: proven
        OutOfBudget,  // the budget ran out first (or the search was cancelled); nothing is proven
    };
    Outcome outcome = Outcome::OutOfBudget;
    std::vector<Quillmoor::Model::Move> moves;
    std::uint64_t states = 0;
    std::size_t tableBytes = 0;
};

// `start` must be still (as the board is whenever the player may move). `cancel`, when given, is
// polled and ends the search as out of budget once it reads true.
HintResult FindShortestClear(const Quillmoor::Model::Board& start, int maxMoves, const HintBudget& budget = {},
                             const std::atomic<bool>* cancel = nullptr);

// A lower bound on the moves a clear still takes; -1 when the board can never be cleared (a kind
// with one or two blocks left). A move shifts at most two blocks by one column, of two kinds,
// and a kind's first run needs its three cheapest blocks brought into three neighbouring columns.
int ClearLowerBound(const Quillmoor::Model::Board& board);

// The kinds with one or two blocks left: they can never line up.
std::vector<Quillmoor::Model::Element> StrandedKinds(const Quillmoor::Model::Board& board);
