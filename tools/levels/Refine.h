// The `refine` step: takes a level set, keeps every level that meets the set's rules and makes
// new ones, with fixed seeds, where it does not: greedy play wins, a copy of another board, a
// silhouette used too often, too few traps or set-up moves from level 91 on, too few tall
// boards, and the tutorials one idea each. Then each pack is put in order of measured
// difficulty with its breathers at fixed places.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"
#include "tools/levels/Players.h"

namespace Quillmoor::Levels {

// Where the refine step puts a pack's levels (tutorials left out): in order of measured
// difficulty, with the second and third easiest moved a third and two thirds of the way in as
// breathers. One index into the inputs per place; `breathers` marks the places that hold one.
std::vector<std::size_t> PackOrder(const std::vector<PlayerMeasures>& players, const std::vector<std::uint64_t>& states,
                                   std::vector<bool>* breathers = nullptr);

// What the refine step chooses a new board on: the curate score plus traps, set-up, deep
// cascades, a kind kept for last and the border column, less the greedy chance.
double Worth(const Candidate& c, const PlayerMeasures& p);

// A set read from `dir`, every level checked (its proof) and measured by the players, in the
// order of the files. False, with the first fault told to `log`, when a file fails its check,
// or, with `wholeSet`, when the set is not levels 1 to 240.
bool MeasureSet(const std::filesystem::path& dir, int jobs, bool wholeSet,
                const std::function<void(const std::string&)>& log, std::vector<CheckResult>& results,
                std::vector<PlayerMeasures>& measured);

bool Refine(const std::filesystem::path& inDir, const std::filesystem::path& outDir, int jobs,
            const std::string& reportFile, const std::function<void(const std::string&)>& log);

// The refine step's last part alone: the packs from `firstPack` on put in order of measured
// difficulty with their breathers, in place. `moved` gets one line per level that changed number.
bool OrderPacks(const std::filesystem::path& dir, int firstPack, int jobs, std::vector<std::string>& moved,
                const std::function<void(const std::string&)>& log);

}  // namespace Quillmoor::Levels
