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

namespace Quillmoor::Levels {

bool Refine(const std::filesystem::path& inDir, const std::filesystem::path& outDir, int jobs,
            const std::string& reportFile, const std::function<void(const std::string&)>& log);

// The refine step's last part alone: the packs from `firstPack` on put in order of measured
// difficulty with their breathers, in place. `moved` gets one line per level that changed number.
bool OrderPacks(const std::filesystem::path& dir, int firstPack, int jobs, std::vector<std::string>& moved,
                const std::function<void(const std::string&)>& log);

}  // namespace Quillmoor::Levels
