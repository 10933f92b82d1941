// Level set 2 from the first: the same slots (moves, kinds, elements, size) where a level has to
// go, new boards from fixed seeds, filtered by what the simulated players find.
#include "tools/levels/Refine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"
#include "tools/levels/SetRules.h"
#include "tools/levels/Stats.h"

namespace Quillmoor::Levels {

namespace {

// Turns one set of 240 levels into the next. Refine checks and measures the old set, puts
// hand-made lessons near the front, then walks an array of items indexed by level number and gives
// each level that breaks a rule a reason for replacement. The slots so marked get new boards from
// seeded generation, the best scoring candidate winning, and each pack is then sorted by
// difficulty and written out with a report. The marking passes must run before generation, because
// generation counts the boards and silhouettes of the kept levels first. OrderPacks runs only the
// sorting on a set already on disk.
constexpr int kLevels = 240;
constexpr int kPackSize = 30;
// 91 is the first level of pack 4 and 121 below is the first of pack 5. Ordering moves levels only
// within their pack, so a board chosen under the rules of one side never ends up on the other. A
// value in the middle of a pack would break that.
constexpr int kHardFrom = 91;
constexpr int kTallFrom = 121;
constexpr int kTallLevels = 14;  // a couple above the twelve asked, in case one cannot be made
constexpr std::uint64_t kSeedBase = 7000000;
// Has to stay at or below 100: the round is added to slot * 100 in the seed, so more rounds would
// run into the seeds of the next slot.
constexpr int kRounds = 8;

// One level on its way through Refine. `why` and `seed` together hold its state: no `why` means
// kept, a `why` without a `seed` means waiting for a new board, and both mean settled.
struct Item {
    Level level;
    PlayerMeasures players;
    std::uint64_t states = 0;
    std::uint64_t solutions = 0;
    std::string why;  // why it was replaced; empty: kept
    std::string seed;  // seed/attempt of a generated board, or "by hand"
    bool tall = false;
    bool breather = false;
    int was = 0;  // its number in the set it came from
};

std::string Two(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The set drops repeats and sorts, so blocks of Water, Fire, Water give {3, 5}. The length of the
// list becomes the number of kinds asked of the generator, and the list itself the elements it may
// use.
std::vector<int> ElementsOf(const Level& l) {
    std::set<int> k;
    for (const Placed& p : l.blocks) k.insert(static_cast<int>(p.type));
    return {k.begin(), k.end()};
}

// The share of greedy three-star wins at which a board is refused: 0.5 for level 90, 0.2 for level
// 91. Callers compare with >=, so a board exactly at the limit is refused too.
double GreedyLimit(int level) { return level >= kHardFrom ? 0.2 : 0.5; }

}  // namespace

// Starts from CandidateScore and adds fixed bonuses, then takes off what careless play wins. With
// a score of 3, a losing clear, the border needed, greedy stars at 0.1 and one of eight first
// moves still leading to three stars, it gives 3 + 2 + 1 - 0.4 - 0.25 = 5.35.
double Worth(const Candidate& c, const PlayerMeasures& p) {
    double w = CandidateScore(c);
    w += p.losingClears > 0 ? 2 : 0;
    // A set-up move earns its bonus only when there is also a tempting clear to lure the player
    // away from it.
    w += p.setupBeforeClear > 0 && p.temptingClears > 0 ? 1.5 : 0;
    w += p.cascadeNeeded >= 3 ? 1 : 0;
    w += p.keptForLast >= 0 ? 1 : 0;
    w += p.border.needed ? 1 : 0;
    w -= 4 * p.GreedyStars();
    // The test on firstMoves keeps a board with none from dividing by zero.
    w -= p.firstMoves ? 2.0 * p.firstMovesThreeStar / p.firstMoves : 0;
    return w;
}

namespace {

// The guided levels drawn by hand: a single run of three, then a cascade whose first wave is one
// run and whose second the fall makes.
Level SingleRunLesson() {
    Level l;
    l.sizeX = 4, l.sizeY = 2, l.isTutorial = true;
    l.blocks = {{0, 0, Element::Fire}, {1, 0, Element::Fire},  {2, 0, Element::Water},
                {3, 0, Element::Fire}, {0, 1, Element::Water}, {1, 1, Element::Water}};
    // The first swipe makes the bottom row Fire Fire Fire Water and the Fire run vanishes. The two
    // Water blocks above fall to columns 0 and 1, and the second swipe moves the last Water from
    // column 3 into the empty column 2 to finish the row.
    l.solution = {{2, 0, Direction::Right}, {3, 0, Direction::Left}};
    return l;
}

Level CascadeLesson() {
    Level l;
    l.sizeX = 4, l.sizeY = 2, l.isTutorial = true;
    l.blocks = {{0, 0, Element::Fire}, {1, 0, Element::Fire},  {2, 0, Element::Water},
                {3, 0, Element::Fire}, {1, 1, Element::Water}, {2, 1, Element::Water}};
    // The swipe lines up Fire in columns 0 to 2. When they vanish, the Water blocks of columns 1
    // and 2 drop beside the Water now in column 3 and form the second run, so one move clears the
    // board in two waves.
    l.solution = {{2, 0, Direction::Right}};
    return l;
}

}  // namespace

// Sorts indices rather than the measures, so the caller can apply the result to whatever list it
// holds. `states` must be as long as `players`, since both are read with the same index. Levels of
// equal difficulty keep their input order, which makes the result repeatable.
std::vector<std::size_t> PackOrder(const std::vector<PlayerMeasures>& players, const std::vector<std::uint64_t>& states,
                                   std::vector<bool>* breathers) {
    std::vector<std::size_t> sorted(players.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return Difficulty(players[a], states[a]) < Difficulty(players[b], states[b]);
    });
    std::vector<std::size_t> order;
    std::vector<bool> marks;
    // A rank is a position in the order of difficulty, not an input index, so it goes through
    // `sorted` to find the level. If `sorted` starts 4, 0, 2, the place that gets rank 1 receives
    // input 0.
    for (std::size_t rank : PackPlaces(sorted.size())) {
        order.push_back(sorted[rank]);
        marks.push_back(IsBreather(rank, sorted.size()));
    }
    if (breathers) *breathers = marks;
    return order;
}

// `results` and `measured` run in parallel: entry i of both is the same level, and callers rely on
// that. The checks come before the measuring, so a faulty set stops before the players are run.
bool MeasureSet(const std::filesystem::path& dir, int jobs, bool wholeSet,
                const std::function<void(const std::string&)>& log, std::vector<CheckResult>& results,
                std::vector<PlayerMeasures>& measured) {
    auto say = [&](const std::string& s) {
        // Calling an empty std::function throws, so a caller that wants no messages can pass one.
        if (log) log(s);
    };
    std::string error;
    const auto files = CollectLevelFiles(dir, error);
    if (!error.empty() || (wholeSet && files.size() != static_cast<std::size_t>(kLevels))) {
        say(error.empty() ? dir.string() + ": expected " + std::to_string(kLevels) + " level files" : error);
        return false;
    }
    results = CheckAll(files, jobs);
    for (const CheckResult& r : results)
        if (!r.Ok()) {
            say(r.errors.front());
            return false;
        }
    // Refine uses the level number as an index into an array of kLevels + 1 items, so a number
    // such as 300 has to be stopped here.
    if (wholeSet)
        for (const CheckResult& r : results)
            if (r.level.levelId < 1 || r.level.levelId > kLevels) {
                say(r.file + ": level_id " + std::to_string(r.level.levelId) + " outside 1.." +
                    std::to_string(kLevels));
                return false;
            }
    measured = MeasureAll(results, jobs, {}, false);
    return true;
}

// Works wholly in memory until the boards are made and ordered; the output folder is first touched
// after that. A false from the checks or from a hand-drawn lesson therefore leaves the folder as
// it was.
bool Refine(const std::filesystem::path& inDir, const std::filesystem::path& outDir, int jobs,
            const std::string& reportFile, const std::function<void(const std::string&)>& log) {
    auto say = [&](const std::string& s) {
        if (log) log(s);
    };
    std::string error;
    say("checking and measuring the set it starts from");
    std::vector<CheckResult> results;
    std::vector<PlayerMeasures> measured;
    if (!MeasureSet(inDir, jobs, true, log, results, measured)) return false;
    // One more than the levels, so that a level's number is its index; entry 0 stays unused.
    std::vector<Item> items(kLevels + 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int n = results[i].level.levelId;
        // The values are matched to the fields of Item by position, so a field added or moved
        // there has to be followed here and in `hand` below.
        items[n] = {
            results[i].level, measured[i], results[i].states, results[i].solutionsAtMin, {}, {}, false, false, n};
    }
    // The first reason given stays, so the order of the passes below decides what the report says.
    // Only the reason is set: the old level remains in the item, as its size, moves and elements
    // describe the slot to fill.
    auto need = [&](int n, const std::string& why) {
        if (items[n].why.empty()) items[n].why = why;
    };

    // Pack 1: the five lessons first, one idea each; the border column moves up from level 7.
    const Item border = items[7];
    // Puts a drawn lesson in slot n, provided the solver's minimum equals the length of the drawn
    // solution. A shorter way through, or none found, fails the whole step. Setting both the
    // reason and the seed makes the item count as kept, so no new board is generated over it.
    auto hand = [&](int n, Level l, const std::string& why) {
        const Board b = StartBoard(l);
        const SolveResult s = Solve(b, static_cast<int>(l.solution.size()));
        if (s.minMoves != static_cast<int>(l.solution.size())) {
            say("level " + std::to_string(n) + ": the hand-drawn board does not take its solution's moves");
            return false;
        }
        l.levelId = n;
        l.packId = 1;
        items[n] = {
            l, MeasurePlayers(b, s.minMoves, 0, false), s.states, s.solutionsAtMin, why, "by hand", false, false, 0};
        return true;
    };
    if (!hand(3, SingleRunLesson(), "tutorial: a single run (drawn by hand)") ||
        !hand(4, CascadeLesson(), "tutorial: the cascade, one run in its first wave (drawn by hand)"))
        return false;
    // Uses the copy taken before any slot changed. Its `was` remains 7, so the report shows where
    // the board came from.
    items[5] = border;
    items[5].why = "tutorial: the border column, moved up from level 7";
    items[5].seed = "level 7";
    items[5].level.levelId = 5;
    need(6, "pack 1 opens with five tutorials; new slot");
    need(7, "pack 1 opens with five tutorials; new slot");
    // Levels 6 and 7 keep their slots (moves, kinds, size) and get new boards.

    for (int n = 6; n <= kLevels; ++n)
        if (!items[n].level.isTutorial && items[n].players.GreedyStars() >= GreedyLimit(n))
            need(n, "a greedy player wins three stars " + Two(items[n].players.GreedyStars()) + " of the time");
    // True for untouched levels and for those already settled by hand or by generation. It is
    // worked out afresh at each call, so a level marked by one pass is left out by the next.
    auto kept = [&](int n) { return items[n].why.empty() || !items[n].seed.empty(); };

    // Copies up to colours, mirror and shift: the later one goes.
    std::map<std::string, int> identities;
    // Going upwards, the map holds the lowest kept number for each identity. With copies at 10, 20
    // and 30, both 20 and 30 are marked and both name level 10.
    for (int n = 1; n <= kLevels; ++n) {
        if (!kept(n)) continue;
        auto [it, fresh] = identities.emplace(BoardIdentity(StartBoard(items[n].level)), n);
        if (!fresh) need(n, "the same board as level " + std::to_string(it->second));
    }
    // Silhouettes on more than six levels: those without a trap go first, then the later ones.
    std::map<std::string, std::vector<int>> silhouettes;
    for (int n = 1; n <= kLevels; ++n)
        if (kept(n)) silhouettes[Silhouette(items[n].level)].push_back(n);
    for (auto& [shape, list] : silhouettes) {
        if (list.size() <= 6) continue;
        std::vector<int> order = list;
        // Puts the levels to give up first at the front: those without a trap or set-up move, and
        // within each group the higher number first.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool ta = items[a].players.TrapOrSetup(), tb = items[b].players.TrapOrSetup();
            if (ta != tb) return !ta;
            return a > b;
        });
        // Marks all but six: a list of nine gives k = 0, 1, 2. Adding 6 on the left avoids a
        // subtraction in an unsigned type.
        for (std::size_t k = 0; k + 6 < list.size(); ++k)
            need(order[k], "silhouette " + shape + " on " + std::to_string(list.size()) + " levels");
    }
    // From level 91 on, four in five with a trap or a set-up move (with a small margin): every new
    // board there has one, so replace the shortest of those without.
    const int hardLevels = kLevels - kHardFrom + 1;
    // For the 150 levels from 91 to 240 this is (600 + 4) / 5 = 120, the + 4 rounding a fraction
    // up, and 3 more as margin: 123.
    const int target = (hardLevels * 4 + 4) / 5 + 3;
    int projected = 0;
    std::vector<int> plain;
    for (int n = kHardFrom; n <= kLevels; ++n) {
        // A slot already due for replacement counts towards the target, since its new board must
        // have a trap or set-up move to be accepted.
        if (!kept(n) || items[n].players.TrapOrSetup())
            ++projected;
        else
            plain.push_back(n);
    }
    // Fewest moves first; equal lengths stay in level order.
    std::stable_sort(plain.begin(), plain.end(),
                     [&](int a, int b) { return items[a].level.solution.size() < items[b].level.solution.size(); });
    for (std::size_t k = 0; k < plain.size() && projected < target; ++k, ++projected)
        need(plain[k], "no trap and no set-up move");
    // Tall boards: some of the new later levels stand up to ten rows.
    int tall = 0;
    // Takes slots that are being replaced anyway, so no further level is lost. Only even numbers
    // qualify, which spreads the tall boards out.
    for (int n = kTallFrom; n <= kLevels && tall < kTallLevels; ++n) {
        const int m = static_cast<int>(items[n].level.solution.size());
        if (!kept(n) && m >= 4 && m <= 6 && n % 2 == 0) items[n].tall = true, ++tall;
    }
    // If that gave too few, kept levels are given up from the end of the set backwards, but only
    // those without a trap or set-up move, so the share secured above does not drop.
    for (int n = kLevels; n >= kTallFrom && tall < kTallLevels; --n) {
        const int m = static_cast<int>(items[n].level.solution.size());
        if (kept(n) && m >= 4 && m <= 6 && !items[n].players.TrapOrSetup()) {
            need(n, "a tall board in its place");
            items[n].tall = true, ++tall;
        }
    }

    // Make the new boards, in level order, so each sees what the earlier ones took.
    std::set<std::string> used;
    std::map<std::string, int> shapes;
    // Only kept levels are entered. A level about to go gives its place under the silhouette limit
    // back to the new boards.
    for (int n = 1; n <= kLevels; ++n)
        if (kept(n)) {
            used.insert(BoardIdentity(StartBoard(items[n].level)));
            ++shapes[Silhouette(items[n].level)];
        }
    int made = 0, wanted = 0;
    // Counted ahead of the loop, because a slot turns into a kept one as soon as it gets a seed.
    for (int n = 1; n <= kLevels; ++n) wanted += !kept(n);
    for (int n = 1; n <= kLevels; ++n) {
        if (kept(n)) continue;
        Item& it = items[n];
        // A copy, because a better candidate overwrites it.level while the slot's pack number is
        // still to be read for later ones.
        const Level slot = it.level;
        const int slotMoves = static_cast<int>(slot.solution.size());
        const std::vector<int> elements = ElementsOf(slot);
        bool found = false;
        // Later rounds loosen the request and run only if the earlier ones found nothing. Within a
        // round the whole pool is compared before the loop ends.
        for (int round = 0; round < kRounds && !found; ++round) {
            // A one- or two-move slot may have no board that greedy play misses: the last rounds
            // allow one move more.
            const int moves = slotMoves + (slotMoves <= 2 && round >= kRounds / 2 ? 1 : 0);
            GenerateSpec request;
            request.moves = moves;
            request.kinds = static_cast<int>(elements.size());
            request.elements = elements;
            request.width = slot.sizeX;
            // One row more every second round, up to ten: a slot of 6 rows asks for 6, 6, 7, 7, 8,
            // 8, 9, 9.
            request.height = std::min(10, slot.sizeY + round / 2);
            if (it.tall) {
                // Four columns: two towers, or two end towers round a low middle, of eight rows
                // and more.
                request.width = 4;
                request.height = 10;
                request.anyShape = false;
                request.shape = round % 2 ? Shape::Towers : Shape::TwinTowers;
            }
            request.count = 6;
            // Slot 91 in round 3 gets 7000000 + 9100 + 3 = 7009103. The seed depends on slot and
            // round alone, so replacing one level more or less does not shift the seeds of the
            // others.
            request.seed = kSeedBase + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(round);
            request.extraBlocks = n >= kTallFrom ? 3 : 2;
            request.jobs = jobs;
            request.maxAttempts = 2500;
            request.beamWidth = 1000;
            const auto pool = Generate(request);
            double best = -1e9;
            for (const Candidate& c : pool) {
                const Board b = StartBoard(c.level);
                const std::string id = BoardIdentity(b);
                const std::string shape = Silhouette(c.level);
                // Refusing at six already in use lets a silhouette reach six but not seven, the
                // same limit as in the marking pass above.
                if (used.count(id) || shapes[shape] >= 6) continue;
                if (it.tall && c.level.sizeY < 8) continue;
                const PlayerMeasures p = MeasurePlayers(b, moves, 6000000, false);
                // An aborted measurement is refused as well, since its figures do not cover the
                // full search.
                if (p.aborted || p.GreedyStars() >= GreedyLimit(n)) continue;
                if (n >= kHardFrom && !p.TrapOrSetup()) continue;
                const double w = Worth(c, p);
                // Only a strictly better score replaces the choice, so of two equal candidates the
                // earlier in the pool stays.
                if (w <= best) continue;
                best = w;
                Level l = c.level;
                l.levelId = n;
                l.packId = slot.packId;
                l.isTutorial = false;
                it.level = l;
                it.players = p;
                it.states = c.solve.states;
                it.solutions = c.solve.solutionsAtMin;
                it.seed = std::to_string(request.seed) + "/" + std::to_string(c.attempt);
                it.was = 0;
                found = true;
            }
        }
        if (!found) {
            say("level " + std::to_string(n) + ": nothing fits (" + it.why + "); kept as it was");
            // Any text here makes the slot count as kept. The old board and its number remain, and
            // the report shows the reason beside the word "kept".
            it.seed = "kept";
            continue;
        }
        // Entered once the round's winner is final, so candidates that were overtaken do not block
        // later slots.
        used.insert(BoardIdentity(StartBoard(it.level)));
        ++shapes[Silhouette(it.level)];
        ++made;
        say("level " + std::to_string(n) + " (" + std::to_string(made) + "/" + std::to_string(wanted) +
            "): " + std::to_string(it.level.solution.size()) + " moves, " + std::to_string(it.level.sizeX) + "x" +
            std::to_string(it.level.sizeY) + ", greedy " + Two(it.players.GreedyStars()) + ", seed " + it.seed + " (" +
            it.why + ")");
    }

    // Each pack in order of difficulty, tutorials in place; the second and third easiest are kept
    // back as breathers a third and two thirds of the way in.
    std::vector<Item> ordered(kLevels + 1);
    // Pack 4, for example, covers levels 91 to 120. Tutorials hold their numbers and the other
    // levels are dealt out over the numbers left.
    for (int pack = 1; pack <= kLevels / kPackSize; ++pack) {
        const int first = (pack - 1) * kPackSize + 1, last = pack * kPackSize;
        std::vector<int> places;
        std::vector<Item> free;
        for (int n = first; n <= last; ++n) {
            if (items[n].level.isTutorial) {
                ordered[n] = items[n];
                continue;
            }
            places.push_back(n);
            free.push_back(items[n]);
        }
        std::vector<PlayerMeasures> players;
        std::vector<std::uint64_t> states;
        for (const Item& it : free) players.push_back(it.players), states.push_back(it.states);
        std::vector<bool> breathers;
        const std::vector<std::size_t> order = PackOrder(players, states, &breathers);
        for (std::size_t k = 0; k < places.size(); ++k) {
            // order[k] points into `free`, while places[k] is a level number. The item moves
            // whole, so its reason, seed and old number go with it, and only the number and pack
            // are set anew.
            ordered[places[k]] = free[order[k]];
            ordered[places[k]].breather = breathers[k];
            ordered[places[k]].level.levelId = places[k];
            ordered[places[k]].level.packId = pack;
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // The seed formula is spelled out in this text, so it has to change along with kSeedBase or
    // the seed expression. The table's ten columns must match the rows built below.
    std::string report =
        "# Level set 2: what changed\n\nMade by `quillmoor-levels refine --in <set 1> --out assets/Levels --report "
        "docs/levels/refine.md`. Per level: the number its board had before (0: a new board), why it was replaced, the "
        "seed and attempt of a new board (seed 7000000 + slot * 100 + round, the slot being the level number it was "
        "made for, before the packs were ordered), and the players' measures it was chosen on. Each pack is ordered by "
        "measured "
        "difficulty; breathers are placed a third and two thirds of the way in.\n\n"
        "| level | was | replaced because | seed/attempt | moves | size | greedy 3 stars | trap | set-up | breather "
        "|\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (int n = 1; n <= kLevels; ++n) {
        const Item& it = ordered[n];
        if (!SaveLevel(outDir / ("Level_" + std::to_string(n) + ".json"), it.level, error)) {
            say(error);
            return false;
        }
        report += "| " + std::to_string(n) + " | " + std::to_string(it.was) + " | " + (it.why.empty() ? "-" : it.why) +
                  " | " + (it.seed.empty() ? "-" : it.seed) + " | " + std::to_string(it.level.solution.size()) + " | " +
                  std::to_string(it.level.sizeX) + "x" + std::to_string(it.level.sizeY) + " | " +
                  Two(it.players.GreedyStars()) + " | " + std::to_string(it.players.losingClears) + " | " +
                  std::to_string(it.players.setupBeforeClear) + " | " + (it.breather ? "yes" : "") + " |\n";
    }
    if (!reportFile.empty() && !WriteText(reportFile, report, error)) {
        say(error);
        return false;
    }
    return true;
}

// Levels only trade the numbers present among the non-tutorials of their pack, so gaps and
// tutorials stay where they are. New lines are added to `moved` without clearing it first.
bool OrderPacks(const std::filesystem::path& dir, int firstPack, int jobs, std::vector<std::string>& moved,
                const std::function<void(const std::string&)>& log) {
    std::string error;
    std::vector<CheckResult> results;
    std::vector<PlayerMeasures> measured;
    if (!MeasureSet(dir, jobs, false, log, results, measured)) return false;
    std::map<int, std::vector<std::size_t>> packs;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int n = results[i].level.levelId;
        // Level 30 gives 29 / 30 + 1 = pack 1 and level 31 gives pack 2. The test n >= 1 is needed
        // because integer division would put level 0 into pack 1 as well.
        if (n >= 1 && (n - 1) / kPackSize + 1 >= firstPack && !results[i].level.isTutorial)
            packs[(n - 1) / kPackSize + 1].push_back(i);
    }
    for (auto& [pack, list] : packs) {
        // Sorted by number so that list[k] is the k-th place to fill; the sort in PackOrder then
        // also breaks ties by number.
        std::sort(list.begin(), list.end(),
                  [&](std::size_t a, std::size_t b) { return results[a].level.levelId < results[b].level.levelId; });
        std::vector<PlayerMeasures> players;
        std::vector<std::uint64_t> states;
        for (std::size_t i : list) players.push_back(measured[i]), states.push_back(results[i].states);
        const std::vector<std::size_t> order = PackOrder(players, states);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::size_t from = list[order[k]];
            // A copy, so the numbers in `results` stay as read and still name the right places for
            // the levels that follow. Everything was loaded beforehand, so overwriting a file
            // loses no level yet to be moved.
            Level l = results[from].level;
            const int was = l.levelId;
            l.levelId = results[list[k]].level.levelId;
            l.packId = pack;
            if (was != l.levelId) moved.push_back(std::to_string(was) + " -> " + std::to_string(l.levelId));
            if (!SaveLevel(dir / ("Level_" + std::to_string(l.levelId) + ".json"), l, error)) {
                if (log) log(error);
                return false;
            }
        }
    }
    return true;
}

}  // namespace Quillmoor::Levels
