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
    // Each pack in the order the refine step gives it (see PackPlaces), and the packs' median
    // difficulty never lower than the pack's before.
    bool orderPacks = false;
    // From this pack on, each pack's median share of first moves that keep three stars is below
    // the pack's before, and from halfKeepFromPack on at most half of pack 1's. 0: not asked.
    int fallingKeepFromPack = 0;
    int halfKeepFromPack = 0;
    int packSize = 30;
    // Designed boards: each pack from patternFromPack to patternToPack holds at least
    // minPatterns levels whose start board shows a colour pattern (Patterns.h), minMisleading of
    // them misleading. 0: not asked.
    int minPatterns = 0;
    int minMisleading = 1;
    int patternFromPack = 2;
    int patternToPack = 4;
};

// The order of a pack of `count` levels: for each place, the rank by Difficulty (0: the easiest)
// of the level that goes there. Easiest first, but the second and third easiest are kept back
// as breathers a third and two thirds of the way in (packs of nine or more).
std::vector<std::size_t> PackPlaces(std::size_t count);
bool IsBreather(std::size_t rank, std::size_t count);

// Levels with a colour pattern each pack from 2 on must hold, and of them the misleading ones.
constexpr int kMinPatternLevels = 10;
constexpr int kMinMisleadingLevels = 2;

// The ideas the tutorials teach, in the order they must come.
enum class Lesson { Exchange, SlideAndFall, SingleRun, Cascade, BorderColumn };
std::string LessonName(Lesson l);

// Column heights of the start board, read from the side that gives the smaller text.
std::string Silhouette(const Level& level);

// One message per broken rule, naming the level file ("Levels/Level_5: ...") or the set.
std::vector<std::string> SetRuleErrors(const std::vector<CheckResult>& results,
                                       const std::vector<PlayerMeasures>& players, const SetRuleOptions& options = {});

}  // namespace Quillmoor::Levels
