// The `check` step: format, still start board, reference solution replayed to a clear board at
// its last move, optimality proven by search, and no two levels with the same puzzle (mirrored, shifted or recoloured).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/levels/LevelFile.h"

namespace Quillmoor::Levels {

struct CheckResult {
    std::string file;  // display name, "Levels/Level_7"
    std::vector<std::string> errors;  // each names the file and the place
    bool parsed = false;
    int moves = 0;  // reference solution length
    bool clears = false;  // the reference solution clears exactly at its last move
    bool optimal = false;  // no shorter sequence clears the board
    int minMoves = -1;
    std::uint64_t solutionsAtMin = 0;
    std::uint64_t states = 0;
    double ms = 0;
    Level level;
    bool Ok() const { return errors.empty(); }
};

// Replays moves; returns an empty string on success, else what went wrong ("move 3 ... refused").
std::string ReplaySolution(const Level& level, bool& clearsAtLast);

CheckResult CheckLevel(const std::filesystem::path& file);

// Checks every file with `jobs` threads, then flags equal boards (also mirrored) across files.
// `progress` is called after each level, from any thread, one call at a time.
std::vector<CheckResult> CheckAll(const std::vector<std::filesystem::path>& files, int jobs,
                                  const std::function<void(const CheckResult&, std::size_t done)>& progress = {});

constexpr int kPacks = 8;

// Equal text means the same puzzle as a player sees it: a board, its mirror image, the board
// shifted sideways and the board in other colours (elements swapped for others) read alike.
std::string BoardIdentity(const Board& board);
// How a duplicate differs from the board it copies: "" for the same, " (mirrored)", ...
std::string DuplicateKind(const Board& board, const Board& other);

std::string ResultJson(const CheckResult& r);

}  // namespace Quillmoor::Levels
