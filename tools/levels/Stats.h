// The `stats` step: a table per pack and a chart of difficulty over the level numbers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/levels/Checker.h"
#include "tools/levels/Players.h"

namespace Quillmoor::Levels {

// The simulated players on every parsed level, with `jobs` threads; one entry per result, in
// the same order (unparsed levels get an aborted entry).
// Without `wins` the chances of a win within m + 2 are left out (see MeasurePlayers).
std::vector<PlayerMeasures> MeasureAll(const std::vector<CheckResult>& results, int jobs,
                                       const std::function<void(const CheckResult&, std::size_t done)>& progress = {},
                                       bool wins = true);

// Markdown: one summary table over the packs, then one row per level with its reason.
std::string StatsMarkdown(const std::vector<CheckResult>& results);
// The same, with the players' measures: a per-pack table of their medians and a column each.
std::string StatsMarkdown(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players);
// One JSON object per level: the check's members and the players' measures.
std::string StatsJson(const CheckResult& result, const PlayerMeasures& players);
// SVG line chart: boards searched (log scale) and moves, by level number.
std::string DifficultySvg(const std::vector<CheckResult>& results);
// The chart with the players' measures: greedy three-star chance, first moves that keep three
// stars, traps and set-up, below the moves.
std::string DifficultySvg(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players);
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace Quillmoor::Levels
