// The colour pattern a start board shows, if any: a mirror image of itself, one small
// arrangement repeated, or a pattern one exchange short of whole whose completion is a trap.
#pragma once

#include <cstdint>
#include <string>

#include "tools/levels/LevelFile.h"

namespace Quillmoor::Levels {

enum class Pattern {
    None,
    // Column x mirrors column W-1-x cell by cell, up to a swap of kinds: one kind on the left
    // may stand for another on the right, the same swap everywhere (no swap: an exact mirror).
    Mirror,
    // One rectangular arrangement of at least four blocks, holding two kinds or more and some
    // kind twice, repeated on the grid of its own size from the bottom row (three copies, or two
    // of six blocks and more), each copy in colours of its own, together holding two thirds of
    // the blocks or more.
    Motif,
    // Not a pattern itself, but one exchange of two neighbouring blocks makes it a mirror or a
    // motif; some such exchange clears something, and every one that clears leaves no win
    // within m + 2 (a trap, as the simulated players count it).
    Misleading,
};

std::string PatternName(Pattern p);  // "", "mirror", "motif", "misleading"
bool ParsePattern(const std::string& name, Pattern& out);

// Smallest boards that count: fewer blocks show no pattern anyone would notice.
constexpr int kMinPatternBlocks = 6;

bool IsMirror(const Board& board);
// `detail`, when given, names the arrangement: "2x2 x3" (columns x rows, copies).
bool IsMotif(const Board& board, std::string* detail = nullptr);

struct PatternInfo {
    Pattern pattern = Pattern::None;
    Pattern shown = Pattern::None;  // what a misleading board looks like: mirror or motif
    // A motif's tile ("2x2 x3": columns x rows, copies); for a misleading board also the
    // exchange that completes it ("after 1,0 up").
    std::string detail;
};

// The start board's pattern for a level of `moves` moves. Telling a trap needs a search of up to
// m + 1 moves after the completion; `maxStates` bounds it, and a search cut short is no trap.
PatternInfo ClassifyPattern(const Board& start, int moves, std::uint64_t maxStates = 2000000);

}  // namespace Quillmoor::Levels
