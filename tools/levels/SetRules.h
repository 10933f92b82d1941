// What the built-in set as a whole must show, measured with the simulated players: greedy play
// must not earn three stars, the later levels need a set-up move or hide a trap, the tutorials
// teach one idea each in order and nothing before a tutorial needs its idea, and boards are
// not cut from one silhouette.
#pragma once

#include <string>
#include <vector>

#include "tools/levels/Checker.h"
#include "tools/levels/Players.h"

namespace Quillmoor::Levels {

struct SetRuleOptions {
    int hardFrom = 91;  // from this level on the stricter limits hold
    double greedyLimit = 0.5;  // a greedy player's three-star chance that refuses a level
    double hardGreedyLimit = 0.2;
    double hardTrapShare = 0.8;  // levels from hardFrom on with a trap or a set-up move
    int maxSilhouette = 6;  // levels that may share one silhouette
    int minTall = 0;  // levels with at least tallRows rows
    int tallRows = 8;
    // The later packs are built around ideas: from ideasFrom on, each of the border column, a
    // cascade of three waves or more, a kind kept for last and a long or crossing run (four or
    // more blocks of a kind in one wave) is needed by at least minIdeaLevels levels, and at least minInsight short levels (insightMoves or fewer) hide a trap or need a
    // set-up move. 0: not asked.
    int ideasFrom = 121;
    int minIdeaLevels = 0;
    int minInsight = 0;
    int insightMoves = 4;
    // Designed boards: each pack from patternFromPack to patternToPack holds at least
    // minPatterns levels whose start board shows a colour pattern (Patterns.h), one of them
    // misleading. 0: not asked.
    int minPatterns = 0;
    int patternFromPack = 2;
    int patternToPack = 4;
};

// Levels with a colour pattern each pack from 2 on must hold (packs 2 to 4 for now).
constexpr int kMinPatternLevels = 6;

// The ideas the tutorials teach, in the order they must come.
enum class Lesson { Exchange, SlideAndFall, SingleRun, Cascade, BorderColumn };
std::string LessonName(Lesson l);

// Column heights of the start board, read from the side that gives the smaller text.
std::string Silhouette(const Level& level);

// One message per broken rule, naming the level file ("Levels/Level_5: ...") or the set.
std::vector<std::string> SetRuleErrors(const std::vector<CheckResult>& results,
                                       const std::vector<PlayerMeasures>& players, const SetRuleOptions& options = {});

}  // namespace Quillmoor::Levels
