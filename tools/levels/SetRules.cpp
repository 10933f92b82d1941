// The set's rules over the players' measures; see SetRules.h.
#include "tools/levels/SetRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace Quillmoor::Levels {

namespace {

std::string Two(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string Three(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Difficulty is a sum of logarithms; two levels this close are alike.
constexpr double kSame = 1e-9;

// Packs in order by their own measure: out of the refine step's order within the pack, and
// a pack whose median difficulty is below the one before.
void OrderErrors(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players,
                 const SetRuleOptions& o, std::vector<std::string>& errors) {
    std::map<int, std::vector<std::pair<int, std::size_t>>> packs;
    for (std::size_t i = 0; i < results.size() && i < players.size(); ++i) {
        const CheckResult& r = results[i];
        if (!r.parsed || players[i].aborted || r.level.isTutorial || r.level.levelId < 1) continue;
        packs[(r.level.levelId - 1) / o.packSize + 1].push_back({r.level.levelId, i});
    }
    double before = -1e300;
    int beforePack = 0;
    for (auto& [pack, list] : packs) {
        std::sort(list.begin(), list.end());
        std::vector<double> d;
        for (const auto& [level, i] : list) d.push_back(Difficulty(players[i], results[i].states));
        std::vector<double> sorted = d;
        std::sort(sorted.begin(), sorted.end());
        const std::vector<std::size_t> ranks = PackPlaces(d.size());
        for (std::size_t k = 0; k < d.size(); ++k)
            if (std::abs(d[k] - sorted[ranks[k]]) > kSame) {
                const bool breather = IsBreather(ranks[k], d.size());
                errors.push_back(results[list[k].second].file + ": difficulty " + Two(d[k]) + " out of order in pack " +
                                 std::to_string(pack) + ": its place asks for " + (breather ? "a breather of " : "") +
                                 Two(sorted[ranks[k]]) +
                                 " (easiest first, the second and third easiest a third and two thirds of the way in)");
                break;
            }
        const double median = Median(sorted);
        if (median < before - kSame)
            errors.push_back("set: pack " + std::to_string(pack) + " median difficulty " + Two(median) +
                             " below pack " + std::to_string(beforePack) + "'s " + Two(before));
        before = median;
        beforePack = pack;
    }
}

// The later packs hard by what a first move must see, not only by length.
void KeepShareErrors(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players,
                     const SetRuleOptions& o, std::vector<std::string>& errors) {
    std::map<int, std::vector<double>> packs;
    for (std::size_t i = 0; i < results.size() && i < players.size(); ++i) {
        const CheckResult& r = results[i];
        if (!r.parsed || players[i].aborted || r.level.levelId < 1) continue;
        packs[(r.level.levelId - 1) / o.packSize + 1].push_back(players[i].KeepShare());
    }
    const double first = packs.count(1) ? Median(packs[1]) : 0;
    for (const auto& [pack, shares] : packs) {
        const double median = Median(shares);
        if (o.fallingKeepFromPack > 0 && pack > o.fallingKeepFromPack && packs.count(pack - 1)) {
            const double previous = Median(packs[pack - 1]);
            if (median >= previous - kSame)
                errors.push_back("set: pack " + std::to_string(pack) + " median share of first moves that keep three " +
                                 "stars " + Three(median) + ", not below pack " + std::to_string(pack - 1) + "'s " +
                                 Three(previous));
        }
        if (o.halfKeepFromPack > 0 && pack >= o.halfKeepFromPack && packs.count(1) && median > first / 2 + kSame)
            errors.push_back("set: pack " + std::to_string(pack) +
                             " median share of first moves that keep three stars " + Three(median) +
                             ", above half of pack 1's " + Three(first));
    }
}

constexpr Lesson kLessons[] = {Lesson::Exchange, Lesson::SlideAndFall, Lesson::SingleRun, Lesson::Cascade,
                               Lesson::BorderColumn};

// Whether a level's every shortest solution needs the idea; exchange and a single run are in
// every level, so only the other three can come too early.
bool Needs(const PlayerMeasures& p, Lesson l) {
    switch (l) {
        case Lesson::SlideAndFall:
            return p.slide.needed;
        case Lesson::Cascade:
            return p.cascadeNeeded >= 2;
        case Lesson::BorderColumn:
            return p.border.needed;
        default:
            return false;
    }
}

// What the tutorial of a lesson must show. Ideas taught before may come along; one still to be
// taught is caught by the rule on levels before their tutorial.
std::string LessonFault(const CheckResult& r, const PlayerMeasures& p, Lesson l) {
    switch (l) {
        case Lesson::Exchange:
            if (r.moves != 1) return "takes " + std::to_string(r.moves) + " moves instead of one";
            return p.cascadeMost > 1 ? "clears in more than one wave" : std::string();
        case Lesson::SingleRun:
            // Each clear one run alone, so the next lesson's cascade is new.
            return p.cascadeMost > 1 ? "clears in more than one wave" : std::string();
        case Lesson::SlideAndFall:
            return p.slide.needed ? std::string() : "can be solved without a slide";
        case Lesson::Cascade:
            return p.cascadeNeeded >= 2 ? std::string() : "can be solved without a cascade";
        case Lesson::BorderColumn:
            return p.border.needed ? std::string() : "can be solved without the border column";
    }
    return {};
}

}  // namespace

std::vector<std::size_t> PackPlaces(std::size_t count) {
    std::vector<std::size_t> ranks;
    for (std::size_t r = 0; r < count; ++r)
        if (!IsBreather(r, count)) ranks.push_back(r);
    if (count >= 9) {
        ranks.insert(ranks.begin() + static_cast<std::ptrdiff_t>(count / 3), 1);
        ranks.insert(ranks.begin() + static_cast<std::ptrdiff_t>(count * 2 / 3), 2);
    }
    return ranks;
}

bool IsBreather(std::size_t rank, std::size_t count) { return count >= 9 && (rank == 1 || rank == 2); }

std::string LessonName(Lesson l) {
    switch (l) {
        case Lesson::Exchange:
            return "the exchange";
        case Lesson::SlideAndFall:
            return "slide and fall";
        case Lesson::SingleRun:
            return "a single run";
        case Lesson::Cascade:
            return "the cascade";
        case Lesson::BorderColumn:
            return "the border column";
    }
    return {};
}

std::string Silhouette(const Level& level) {
    const Board b = StartBoard(level);
    std::vector<int> h;
    for (int x = 1; x + 1 < b.width; ++x) {
        int y = 0;
        while (y < b.height && b.At(x, y) != kEmpty) ++y;
        h.push_back(y);
    }
    std::string a, m;
    for (std::size_t i = 0; i < h.size(); ++i) {
        a += std::to_string(h[i]) + (i + 1 < h.size() ? "," : "");
        m += std::to_string(h[h.size() - 1 - i]) + (i + 1 < h.size() ? "," : "");
    }
    return std::min(a, m);
}

std::vector<std::string> SetRuleErrors(const std::vector<CheckResult>& results,
                                       const std::vector<PlayerMeasures>& players, const SetRuleOptions& o) {
    std::vector<std::string> errors;
    std::vector<std::size_t> tutorials;
    std::map<std::string, std::vector<std::size_t>> silhouettes;
    int hard = 0, hardWithTrap = 0, tall = 0;
    int border = 0, parking = 0, deepCascade = 0, kept = 0, longRun = 0, insight = 0;
    std::map<int, std::pair<int, int>> patterns;  // pack: patterned levels, misleading ones
    for (std::size_t i = 0; i < results.size() && i < players.size(); ++i) {
        const CheckResult& r = results[i];
        const PlayerMeasures& p = players[i];
        if (!r.parsed) continue;
        if (p.aborted) {
            errors.push_back(r.file + ": players: " + p.error);
            continue;
        }
        const int level = r.level.levelId;
        if (r.level.isTutorial) tutorials.push_back(i);
        silhouettes[Silhouette(r.level)].push_back(i);
        tall += r.level.sizeY >= o.tallRows;
        if (!r.level.isTutorial) {
            const double limit = level >= o.hardFrom ? o.hardGreedyLimit : o.greedyLimit;
            const bool largest = p.largestClearStars >= p.anyClearStars;
            if (p.GreedyStars() >= limit)
                errors.push_back(r.file + ": players: a greedy player (" + (largest ? "largest clear" : "any clear") +
                                 ") wins three stars " + Two(p.GreedyStars()) + " of the time, limit below " +
                                 Two(limit));
        }
        if (r.level.packId >= o.patternFromPack && r.level.packId <= o.patternToPack) {
            auto& [any, misleading] = patterns[r.level.packId];
            any += !p.pattern.empty() && !r.level.isTutorial;
            misleading += p.pattern == "misleading" && !r.level.isTutorial;
        }
        if (level >= o.hardFrom) {
            ++hard;
            hardWithTrap += p.TrapOrSetup();
        }
        if (level >= o.ideasFrom && !r.level.isTutorial) {
            border += p.border.needed;
            parking += p.borderBack.needed;
            deepCascade += p.cascadeNeeded >= 3;
            kept += p.keptForLast >= 0;
            longRun += p.longRun.needed;
            insight += p.moves <= o.insightMoves && p.TrapOrSetup();
        }
    }
    const std::string from = " from level " + std::to_string(o.ideasFrom) + " on";
    for (const auto& [count, idea] :
         {std::pair{border, "need the border column"},
          std::pair{parking, "park a block in the border column and bring it back"},
          std::pair{deepCascade, "need a cascade of three waves or more"}, std::pair{kept, "keep a kind for last"},
          std::pair{longRun, "need a run of four or more or crossing runs"}})
        if (count < o.minIdeaLevels)
            errors.push_back("set: " + std::to_string(count) + " levels" + from + " " + idea + ", at least " +
                             std::to_string(o.minIdeaLevels));
    if (insight < o.minInsight)
        errors.push_back("set: " + std::to_string(insight) + " levels" + from + " of " +
                         std::to_string(o.insightMoves) +
                         " moves or fewer have a tempting clear that loses or need a set-up move, at least " +
                         std::to_string(o.minInsight));
    if (o.minPatterns > 0)
        for (const auto& [pack, counts] : patterns)
            if (counts.first < o.minPatterns || counts.second < o.minMisleading)
                errors.push_back("set: pack " + std::to_string(pack) + " has " + std::to_string(counts.first) +
                                 " levels with a colour pattern, " + std::to_string(counts.second) +
                                 " misleading; at least " + std::to_string(o.minPatterns) + ", " +
                                 std::to_string(o.minMisleading) + " misleading");
    if (hard > 0 && hardWithTrap < o.hardTrapShare * hard)
        errors.push_back("set: " + std::to_string(hardWithTrap) + " of " + std::to_string(hard) + " levels from " +
                         std::to_string(o.hardFrom) +
                         " on have a tempting clear that loses or need a set-up move, at least " +
                         Two(o.hardTrapShare) + " of them must");

    // Tutorials: one lesson each, in order, and no earlier level needs a lesson still to come.
    if (tutorials.size() != std::size(kLessons)) {
        errors.push_back("set: " + std::to_string(tutorials.size()) + " tutorials, expected " +
                         std::to_string(std::size(kLessons)) +
                         " (exchange; slide and fall; a single run; the cascade; the border column)");
    } else {
        for (std::size_t t = 0; t < tutorials.size(); ++t) {
            const CheckResult& r = results[tutorials[t]];
            const std::string fault = LessonFault(r, players[tutorials[t]], kLessons[t]);
            if (!fault.empty()) errors.push_back(r.file + ": tutorial of " + LessonName(kLessons[t]) + ": " + fault);
            for (std::size_t i = 0; i < results.size() && i < players.size(); ++i) {
                const CheckResult& e = results[i];
                if (!e.parsed || players[i].aborted || e.level.levelId >= r.level.levelId) continue;
                if (Needs(players[i], kLessons[t]))
                    errors.push_back(e.file + ": needs " + LessonName(kLessons[t]) + " before its tutorial " + r.file);
            }
        }
    }
    for (const auto& [shape, list] : silhouettes)
        if (static_cast<int>(list.size()) > o.maxSilhouette) {
            std::string names;
            for (std::size_t i : list) names += (names.empty() ? "" : ", ") + std::to_string(results[i].level.levelId);
            errors.push_back("set: silhouette " + shape + " on " + std::to_string(list.size()) + " levels (" + names +
                             "), at most " + std::to_string(o.maxSilhouette));
        }
    if (o.orderPacks) OrderErrors(results, players, o, errors);
    if (o.fallingKeepFromPack > 0 || o.halfKeepFromPack > 0) KeepShareErrors(results, players, o, errors);
    if (tall < o.minTall)
        errors.push_back("set: " + std::to_string(tall) + " levels with " + std::to_string(o.tallRows) +
                         " rows or more, at least " + std::to_string(o.minTall));
    return errors;
}

}  // namespace Quillmoor::Levels
