// The `stats` step: a table per pack and a chart of difficulty over the level numbers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/levels/Checker.h"

namespace Quillmoor::Levels {

// Markdown: one summary table over the packs, then one row per level with its reason.
std::string StatsMarkdown(const std::vector<CheckResult>& results);
// SVG line chart: boards searched (log scale) and moves, by level number.
std::string DifficultySvg(const std::vector<CheckResult>& results);
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace Quillmoor::Levels
