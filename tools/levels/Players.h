// Simulated players and what a level asks of the one who solves it. The players' chances are
// exact, summed over every random choice they can make, not sampled.
#pragma once

#include <cstdint>
#include <string>

#include "tools/levels/LevelFile.h"

namespace Quillmoor::Levels {

// How a simulated player picks among the distinct exchanges on offer.
enum class Policy {
    Random,  // any exchange, all alike
    AnyClear,  // any exchange that clears something; none on offer: any exchange
    LargestClear,  // an exchange that clears the most blocks; none on offer: any exchange
};

// A way of playing a shortest solution: per idea, whether some shortest solution uses it and
// whether every one has to.
struct Idea {
    bool used = false;
    bool needed = false;
};

struct PlayerMeasures {
    bool aborted = false;  // the state limit was hit; the measures are incomplete
    std::string error;
    int moves = 0;  // m, the three-star limit
    int firstMoves = 0;  // distinct first exchanges on offer
    int firstMovesThreeStar = 0;  // of those, the ones after which three stars are still possible
    int temptingClears = 0;  // first exchanges that clear something
    int losingClears = 0;  // of those, the ones after which no win within m + 2 is left
    double anyClearStars = 0, anyClearWin = 0;  // three stars; a win within m + 2
    double largestClearStars = 0, largestClearWin = 0;
    double randomStars = 0;
    // Over the shortest solutions: the fewest exchanges before the first clear, and the fewest
    // exchanges that clear nothing at all.
    int setupBeforeClear = 0;
    int setupMoves = 0;
    Idea border;  // a block moved into or out of a border column
    Idea borderBack;  // a block parked in a border column brought back onto the board
    Idea vertical;  // an exchange of two stacked blocks
    Idea slide;  // a block moved sideways into an empty cell
    Idea longRun;  // one wave takes four or more blocks of a kind: a run of four or five, or crossing runs
    int cascadeNeeded = 0;  // the deepest settle that every shortest solution goes through
    int cascadeMost = 0;  // the deepest settle of any shortest solution
    // A kind a first exchange could clear but that every shortest solution clears only with its
    // last exchange; -1: none.
    int keptForLast = -1;
    std::uint64_t states = 0;
    // The start board's colour pattern (Patterns.h), filled in by MeasureAll: "" for none, and
    // for a misleading board the pattern it shows.
    std::string pattern;
    std::string patternShown;

    double GreedyStars() const { return anyClearStars > largestClearStars ? anyClearStars : largestClearStars; }
    // A trap, or a clear on offer that every shortest solution must pass up for a set-up move.
    bool TrapOrSetup() const { return losingClears > 0 || (setupBeforeClear > 0 && temptingClears > 0); }
    // Of the first exchanges on offer, the share after which three stars are still possible.
    double KeepShare() const { return firstMoves ? static_cast<double>(firstMovesThreeStar) / firstMoves : 0; }
};

// How hard a level is, as packs are ordered by it: the random player's odds against three
// stars, a trap or a set-up move, a greedy player who fails, and `states`, the boards the proof
// of the minimum searched.
double Difficulty(const PlayerMeasures& p, std::uint64_t states);

// The chance that a player of the given policy clears `start` within `moves` exchanges.
double ClearChance(const Board& start, int moves, Policy policy);

// Everything above for a level whose shortest solution has `moves` exchanges. `maxStates`
// bounds the boards evaluated (0: no bound). Without `wins` the chances of a win within m + 2,
// by far the most costly part, are left at 0.
PlayerMeasures MeasurePlayers(const Board& start, int moves, std::uint64_t maxStates = 0, bool wins = true);

}  // namespace Quillmoor::Levels
