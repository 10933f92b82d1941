// Designed colour patterns: new boards from fixed seeds in the slots (moves, elements, size) of
// the weakest levels, filtered as the refine step filters its new boards and never weaker than
// the board they replace on the measures the set's rules count.
#include "tools/levels/Designs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"
#include "tools/levels/Patterns.h"
#include "tools/levels/Refine.h"
#include "tools/levels/SetRules.h"
#include "tools/levels/Stats.h"

namespace Quillmoor::Levels {

namespace {

// Measures a whole level set, swaps weak levels of the chosen packs for generated boards with a
// colour pattern, then orders each changed pack again and writes it out with a report. Levels sit
// in a vector indexed by level number. Two tables over the whole set, board identities and
// silhouette counts, keep out copies and over-common outlines; they must be updated with each
// swap, or later swaps are judged against a stale set. Swaps come first, ordering second and file
// writes last, so a failure while measuring leaves the output directory untouched.
constexpr int kLevels = 240;
constexpr int kPackSize = 30;
// Levels from here on face a greedy limit of 0.2 instead of 0.5 and must have a trap or set-up
// move. It is the first level of pack 4: (4 - 1) * 30 + 1 = 91.
constexpr int kHardFrom = 91;
// Slot and round are added as slot * 100 + round, so level 95 in round 2 draws from seed 8009502.
// Rounds must stay below 100, or the seeds of neighbouring slots would overlap.
constexpr std::uint64_t kSeedBase = 8000000;
constexpr int kRounds = 6;
constexpr int kSlotsPerPattern = 8;  // weakest slots tried for one pattern before giving up
constexpr std::uint64_t kMaxStates = 2500000;  // what the proof in CI affords per level
constexpr int kTallRows = 8;  // tall boards are few and counted by the set's rules; they stay

struct Item {
    Level level;
    PlayerMeasures players;
    std::uint64_t states = 0;
    std::string why;  // why it was replaced; empty: kept
    std::string seed;
    std::string pattern;
    std::string detail;
    // Level number in the input set, carried along when the pack is ordered again; 0 marks a
    // generated board.
    int was = 0;
};

std::string Two(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A board without first moves counts as share 0, which avoids a division by zero and ranks it as
// strong on this measure.
double KeepShare(const PlayerMeasures& p) {
    return p.firstMoves ? static_cast<double>(p.firstMovesThreeStar) / p.firstMoves : 0;
}

// Weakest first: no trap and no set-up move, then the greedy chance, then the share of first
// moves that keep three stars, then the smaller search.
bool Weaker(const Item& a, const Item& b) {
    // Each measure is compared exactly and full equality returns false. The sort needs such a
    // strict order; a tolerance could make three levels rank in a circle.
    if (a.players.TrapOrSetup() != b.players.TrapOrSetup()) return !a.players.TrapOrSetup();
    if (a.players.GreedyStars() != b.players.GreedyStars()) return a.players.GreedyStars() > b.players.GreedyStars();
    if (KeepShare(a.players) != KeepShare(b.players)) return KeepShare(a.players) > KeepShare(b.players);
    return a.states < b.states;
}

// The ideas the set's rules count, kept wherever the old board needed them.
bool KeepsIdeas(const PlayerMeasures& old, const PlayerMeasures& p) {
    // Each clause passes when the old board did not need the idea or the new one needs it too.
    // cascadeNeeded counts from 3 up, so an old 4 accepts a new 3, while an old 2 asks for
    // nothing. The trap clause here binds boards of up to four moves.
    return (!old.border.needed || p.border.needed) && (!old.borderBack.needed || p.borderBack.needed) &&
           (!old.longRun.needed || p.longRun.needed) && (old.cascadeNeeded < 3 || p.cascadeNeeded >= 3) &&
           (old.keptForLast < 0 || p.keptForLast >= 0) && (old.moves > 4 || !old.TrapOrSetup() || p.TrapOrSetup());
}

std::string Weakness(const Item& it) {
    std::string s = it.players.TrapOrSetup() ? "" : "no trap or set-up, ";
    return s + "greedy " + Two(it.players.GreedyStars()) + ", keeps 3 stars " +
           std::to_string(it.players.firstMovesThreeStar) + "/" + std::to_string(it.players.firstMoves) + ", " +
           std::to_string(it.states) + " boards";
}

}  // namespace

// Returns false when the set cannot be measured or a file cannot be written, but true when a pack
// stays short of patterns. Pack numbers must lie in 1 to 8, since they index a table of 240
// levels.
bool DesignPatterns(const std::filesystem::path& inDir, const std::filesystem::path& outDir,
                    const DesignOptions& options, const std::function<void(const std::string&)>& log) {
    const int jobs = options.jobs;
    auto say = [&](const std::string& s) {
        if (log) log(s);
    };
    std::string error;
    say("checking and measuring the set it starts from");
    std::vector<CheckResult> results;
    std::vector<PlayerMeasures> measured;
    if (!MeasureSet(inDir, jobs, true, log, results, measured)) return false;
    std::vector<Item> items(kLevels + 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int n = results[i].level.levelId;
        items[n] = {results[i].level, measured[i], results[i].states, {}, {}, measured[i].pattern, {}, n};
        if (!items[n].pattern.empty())
            items[n].detail = ClassifyPattern(StartBoard(results[i].level), results[i].moves).detail;
    }
    std::set<std::string> used;
    std::map<std::string, int> shapes;
    // Filled from the whole set, not just the packs asked for, so a new board cannot copy a level
    // elsewhere.
    for (int n = 1; n <= kLevels; ++n) {
        used.insert(BoardIdentity(StartBoard(items[n].level)));
        ++shapes[Silhouette(items[n].level)];
    }

    std::string rows;
    std::set<int> touched;
    for (int pack = options.firstPack; pack <= options.lastPack; ++pack) {
        const int first = (pack - 1) * kPackSize + 1, last = pack * kPackSize;
        int patterned = 0, misleading = 0;
        std::vector<int> slots;
        for (int n = first; n <= last; ++n) {
            if (items[n].level.isTutorial) continue;
            if (!items[n].pattern.empty()) {
                ++patterned;
                misleading += items[n].pattern == PatternName(Pattern::Misleading);
            } else if (items[n].level.sizeY < kTallRows) {
                slots.push_back(n);
            }
        }
        // A stable sort keeps equally weak levels in number order, so the same input picks the
        // same slots.
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) { return Weaker(items[a], items[b]); });
        std::vector<Pattern> plan;
        // Misleading boards are planned first and also count towards the total. Asked for 5
        // patterns with 2 misleading, a pack holding 2 patterned levels, 1 of them misleading,
        // plans Misleading, then Mirror and Motif: 2 + 3 = 5.
        for (int k = misleading; k < options.misleading; ++k) plan.push_back(Pattern::Misleading);
        for (int k = 0; patterned + static_cast<int>(plan.size()) < options.patterns; ++k)
            plan.push_back(k % 2 ? Pattern::Motif : Pattern::Mirror);
        for (const Pattern want : plan) {
            bool placed = false;
            int tried = 0;
            for (std::size_t s = 0; s < slots.size() && !placed && tried < kSlotsPerPattern; ++s) {
                const int n = slots[s];
                // A filled slot is passed over without using up a try. A slot that failed stays
                // open for the next pattern.
                if (!items[n].why.empty()) continue;
                ++tried;
                Item& it = items[n];
                const int moves = static_cast<int>(it.level.solution.size());
                std::set<int> kinds;
                for (const Placed& p : it.level.blocks) kinds.insert(static_cast<int>(p.type));
                const std::string oldId = BoardIdentity(StartBoard(it.level));
                const std::string oldShape = Silhouette(it.level);
                const double limit = n >= kHardFrom ? 0.2 : 0.5;
                double best = -1e9;
                Item chosen;
                // The first round that yields an acceptable board is the last, though its
                // candidates, up to four, still compete below. Rows grow by one every second
                // round, so a board of 5 rows is tried at 5, 5, 6, 6, 7 and 7.
                for (int round = 0; round < kRounds && !placed; ++round) {
                    GenerateSpec request;
                    request.moves = moves;
                    request.elements.assign(kinds.begin(), kinds.end());
                    request.kinds = static_cast<int>(kinds.size());
                    request.width = it.level.sizeX;
                    request.height = std::min(10, it.level.sizeY + round / 2);
                    request.count = 4;
                    request.seed = kSeedBase + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(round);
                    request.extraBlocks = 2;
                    request.jobs = jobs;
                    request.maxAttempts = options.attempts;
                    request.maxStates = kMaxStates;
                    request.beamWidth = 1000;
                    request.pattern = want;
                    // No more good first moves than the board it replaces: the later packs' share
                    // of them is what makes them hard.
                    request.maxKeepShare = KeepShare(it.players);
                    // The limit is below 1, which makes Generate measure its candidates, so those
                    // measures can be reused below.
                    request.maxGreedy = limit;
                    for (const Candidate& c : Generate(request)) {
                        const Board b = StartBoard(c.level);
                        const std::string shape = Silhouette(c.level);
                        // The old board leaves the set, so its silhouette is not held against the
                        // new one: with six of that shape including the old, 6 - 1 = 5 passes,
                        // while six of another shape is refused. The old board's identity is still
                        // in used, so it cannot replace itself.
                        if (used.count(BoardIdentity(b)) || shapes[shape] - (shape == oldShape) >= 6) continue;
                        if (c.solve.states > kMaxStates) continue;
                        const PlayerMeasures p = c.measured ? c.players : MeasurePlayers(b, moves, 6000000, false);
                        if (p.aborted || p.GreedyStars() >= limit || p.GreedyStars() > it.players.GreedyStars() + 1e-9)
                            continue;
                        // Never weaker where it counts: a level with a trap or set-up keeps one.
                        if ((n >= kHardFrom || it.players.TrapOrSetup()) && !p.TrapOrSetup()) continue;
                        if (!KeepsIdeas(it.players, p) ||
                            Difficulty(p, c.solve.states) < Difficulty(it.players, it.states))
                            continue;
                        const double w = Worth(c, p);
                        // Ties keep the earlier candidate, and candidates arrive in attempt order,
                        // so the choice is repeatable.
                        if (w <= best) continue;
                        best = w;
                        // Starts from the slot's item. The generated level then replaces the old
                        // one whole, so number, pack and tutorial flag have to be set again.
                        chosen = it;
                        chosen.level = c.level;
                        chosen.level.levelId = n;
                        chosen.level.packId = pack;
                        chosen.level.isTutorial = false;
                        chosen.players = p;
                        chosen.players.pattern = PatternName(want);
                        chosen.states = c.solve.states;
                        chosen.seed = std::to_string(request.seed) + "/" + std::to_string(c.attempt);
                        chosen.pattern = PatternName(want);
                        chosen.detail = ClassifyPattern(b, moves).detail;
                        chosen.was = 0;
                        placed = true;
                    }
                }
                if (!placed) continue;
                // Must be built while the slot still holds the old measures. The text also marks
                // the slot as filled for later patterns.
                chosen.why = "level " + std::to_string(n) + ": " + Weakness(it);
                used.erase(oldId);
                --shapes[oldShape];
                used.insert(BoardIdentity(StartBoard(chosen.level)));
                ++shapes[Silhouette(chosen.level)];
                it = chosen;
                touched.insert(pack);
                say("level " + std::to_string(n) + ": " + it.pattern + ", seed " + it.seed + ", greedy " +
                    Two(it.players.GreedyStars()) + " (was: " + it.why + ")");
            }
            if (!placed) say("pack " + std::to_string(pack) + ": no slot took a " + PatternName(want) + " board");
        }
    }

    // Each pack touched in order of difficulty, as the refine step orders them.
    std::vector<Item> ordered = items;
    std::vector<bool> breather(kLevels + 1, false);
    for (int pack : touched) {
        const int first = (pack - 1) * kPackSize + 1, last = pack * kPackSize;
        std::vector<int> places;
        std::vector<PlayerMeasures> players;
        std::vector<std::uint64_t> states;
        // Tutorials keep their places; the other levels are ordered among the places left.
        for (int n = first; n <= last; ++n)
            if (!items[n].level.isTutorial) {
                places.push_back(n);
                players.push_back(items[n].players);
                states.push_back(items[n].states);
            }
        std::vector<bool> marks;
        const auto order = PackOrder(players, states, &marks);
        for (std::size_t k = 0; k < places.size(); ++k) {
            // order[k] is the index of the level that goes to the k-th place. Reading from items
            // and writing to ordered keeps a level from being overwritten before it is copied. In
            // a pack 2 without tutorials, order[0] = 4 puts level 35 in place 31.
            ordered[places[k]] = items[places[order[k]]];
            // The copied level still has its old number, which must match the new file name; was
            // keeps the old one.
            ordered[places[k]].level.levelId = places[k];
            breather[places[k]] = marks[k];
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    auto packs = [&] {
        return options.firstPack == options.lastPack ? "Pack " + std::to_string(options.firstPack) + " holds"
                                                     : "Packs " + std::to_string(options.firstPack) + " to " +
                                                           std::to_string(options.lastPack) + " each hold";
    };
    std::string report =
        "# Designed colour patterns\n\nMade by `quillmoor-levels designs --in assets/Levels --out assets/Levels "
        "--packs " +
        std::to_string(options.firstPack) + "-" + std::to_string(options.lastPack) + " --patterns " +
        std::to_string(options.patterns) + " --misleading " + std::to_string(options.misleading) +
        (options.attempts != DesignOptions{}.attempts ? " --attempts " + std::to_string(options.attempts) : "") +
        " --report FILE`. " + packs() + " at least " + std::to_string(options.patterns) +
        " levels whose start board shows a colour pattern (mirror, motif or misleading, as `Patterns.h` defines "
        "them), " +
        std::to_string(options.misleading) +
        " of them misleading. Where a pack had too few, the weakest levels without a pattern and under 8 rows (no "
        "trap or set-up first, then the greedy three-star chance, the share of first moves that keep three stars, "
        "the boards searched) gave their slot (moves, elements, size) to a board generated with the pattern, seed "
        "8000000 + slot * 100 + round, the slot being the level number before the pack was ordered again. A new "
        "board keeps greedy play under the limit and no likelier to win than on the old board, a trap or set-up move "
        "where the old one had one (and from level "
        "91 on), no more first moves that keep three stars, no less measured difficulty and every idea the old one "
        "needed; it is no copy and no seventh level of its silhouette, and is chosen as the refine step chooses. "
        "Each pack that changed is ordered again by measured difficulty, breathers a third and two thirds of the "
        "way in.\n\n| level | was | pattern | replaced (its measures) | seed/attempt | moves | size | greedy 3 "
        "stars | trap | set-up | breather |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
    // A touched pack is saved whole, with its tutorials and kept levels; untouched packs are not
    // written. A failed save stops at once and leaves the earlier files in place.
    for (int pack : touched)
        for (int n = (pack - 1) * kPackSize + 1; n <= pack * kPackSize; ++n) {
            const Item& it = ordered[n];
            if (!SaveLevel(outDir / ("Level_" + std::to_string(n) + ".json"), it.level, error)) {
                say(error);
                return false;
            }
            // The replaced column names the slot before ordering, so its number can differ from
            // the one in the first column.
            report += "| " + std::to_string(n) + " | " + std::to_string(it.was) + " | " +
                      (it.pattern.empty() ? "-" : it.pattern) + (it.detail.empty() ? "" : " (" + it.detail + ")") +
                      " | " + (it.why.empty() ? "-" : it.why) + " | " + (it.seed.empty() ? "-" : it.seed) + " | " +
                      std::to_string(it.level.solution.size()) + " | " + std::to_string(it.level.sizeX) + "x" +
                      std::to_string(it.level.sizeY) + " | " + Two(it.players.GreedyStars()) + " | " +
                      std::to_string(it.players.losingClears) + " | " + std::to_string(it.players.setupBeforeClear) +
                      " | " + (breather[n] ? "yes" : "") + " |\n";
        }
    if (!options.reportFile.empty() && !WriteText(options.reportFile, report, error)) {
        say(error);
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Levels
