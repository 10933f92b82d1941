// The set's rules over the players' measures; see SetRules.h.
#include "tools/levels/SetRules.h"

#include <algorithm>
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
    int border = 0, deepCascade = 0, kept = 0, longRun = 0, insight = 0;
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
            deepCascade += p.cascadeNeeded >= 3;
            kept += p.keptForLast >= 0;
            longRun += p.longRun.needed;
            insight += p.moves <= o.insightMoves && p.TrapOrSetup();
        }
    }
    const std::string from = " from level " + std::to_string(o.ideasFrom) + " on";
    for (const auto& [count, idea] :
         {std::pair{border, "need the border column"}, std::pair{deepCascade, "need a cascade of three waves or more"},
          std::pair{kept, "keep a kind for last"}, std::pair{longRun, "need a run of four or more or crossing runs"}})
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
            if (counts.first < o.minPatterns || counts.second < 1)
                errors.push_back("set: pack " + std::to_string(pack) + " has " + std::to_string(counts.first) +
                                 " levels with a colour pattern, " + std::to_string(counts.second) +
                                 " misleading; at least " + std::to_string(o.minPatterns) + ", one misleading");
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
    if (tall < o.minTall)
        errors.push_back("set: " + std::to_string(tall) + " levels with " + std::to_string(o.tallRows) +
                         " rows or more, at least " + std::to_string(o.minTall));
    return errors;
}

}  // namespace Quillmoor::Levels
