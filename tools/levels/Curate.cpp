// The recipe of the built-in levels. Every level number has a fixed slot (moves, kinds, size,
// what it must show) and fixed seeds; the generator fills a small pool per slot and the best
// candidate by the score below is kept, so the 240 files can be made again byte for byte.
#include "tools/levels/Curate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"
#include "tools/levels/Stats.h"

namespace Quillmoor::Levels {

namespace {

// What one level must be. An empty `need` adds no demand of its own, a `fixed` board bypasses the
// generator, and `tutorial` also pins the level to its place when the pack is sorted.
struct Slot {
    int moves;
    int kinds;
    int width;
    int height;
    int pool;  // candidates to choose from
    int extra;  // kinds that may get more than three blocks
    std::function<bool(const Candidate&)> need;
    bool tutorial = false;
    std::string lesson;
    // A board drawn by hand, with the solution the lesson walks through; proven like the rest.
    struct Fixed {
        Board board;
        std::vector<Move> solution;
    };
    std::optional<Fixed> fixed;
};

// Level 2: slide Fire into the gap, it falls and lines up; then slide Water after it.
Slot::Fixed DropLesson() {
    Slot::Fixed f;
    f.board = FromLevel(4, 3,
                        {{0, 0, Element::Fire},
                         {1, 0, Element::Fire},
                         {3, 0, Element::Water},
                         {0, 1, Element::Water},
                         {1, 1, Element::Water},
                         {3, 1, Element::Fire}});
    // Fire goes from (3, 1) to (2, 1), drops to (2, 0) and completes the bottom row. The two
    // Waters then fall to (0, 0) and (1, 0), so the Water at (3, 0) needs only one step left to
    // join them.
    f.solution = {{3, 1, Direction::Left}, {3, 0, Direction::Left}};
    return f;
}

// Moves per pack, easiest first: the pack opens a little below where the last one ended.
const std::vector<std::vector<std::pair<int, int>>> kPackMoves = {
    {{1, 4}, {2, 13}, {3, 10}},  // after the three tutorials
    {{2, 6}, {3, 14}, {4, 10}},        {{2, 3}, {3, 10}, {4, 12}, {5, 5}}, {{3, 5}, {4, 12}, {5, 13}},
    {{3, 3}, {4, 9}, {5, 12}, {6, 6}}, {{4, 5}, {5, 11}, {6, 14}},         {{5, 6}, {6, 12}, {7, 12}},
    {{5, 3}, {6, 8}, {7, 11}, {8, 8}},
};

// Kinds and board size grow with the pack and, within it, with the moves.
Slot SlotFor(int pack, int moves, int index) {
    // `index` counts the slots through the whole pack, so sizes and kinds keep cycling when the
    // number of moves changes.
    Slot s;
    s.moves = moves;
    const int p = pack - 1;
    static const int kindsLo[] = {2, 3, 3, 4, 4, 5, 5, 6};
    static const int kindsHi[] = {3, 3, 4, 4, 5, 5, 6, 6};
    // Every third slot takes the pack's upper bound, the others follow the moves within the
    // bounds. In pack 3, a two-move slot gets 3 kinds at index 0 and 4 at index 2.
    s.kinds =
        moves >= 3 || p > 0 ? (index % 3 == 2 ? kindsHi[p] : std::max(kindsLo[p], std::min(kindsHi[p], moves))) : 2;
    // Replaces the value above for the first pack: one move has 2 kinds, two moves alternate
    // between 2 and 3, and longer ones have 3.
    if (p == 0) s.kinds = moves == 1 ? 2 : moves == 2 ? 2 + index % 2 : 3;
    static const int widthLo[] = {3, 4, 4, 5, 5, 6, 6, 6};
    static const int widthHi[] = {5, 5, 6, 6, 7, 7, 8, 8};
    static const int heightLo[] = {2, 3, 4, 4, 5, 5, 6, 7};
    static const int heightHi[] = {4, 5, 5, 6, 7, 7, 8, 10};
    s.width = widthLo[p] + index % (widthHi[p] - widthLo[p] + 1);
    // Height advances on every second index, so it does not move in step with the width. The loop
    // below may pass the upper bound: in pack 1, index 18 gives 3 by 2, but three kinds need 15
    // cells, so the height ends at 5.
    s.height = heightLo[p] + (index / 2) % (heightHi[p] - heightLo[p] + 1);
    // Enough room for the blocks.
    while (s.width * s.height < s.kinds * 3 + 6) ++s.height;
    s.pool = 12;
    s.extra = p >= 2 ? 2 : 1;
    return s;
}

// The choice depends on the level number alone, so all rounds of a level use the same elements.
// `kinds` must not exceed 7, since resize would then pad the list with zeros.
std::vector<int> ElementsFor(int level, int kinds) {
    std::vector<int> all = {0, 1, 2, 3, 4, 5, 6};
    std::mt19937_64 rng(static_cast<std::uint64_t>(level) * 2654435761ull);
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(kinds);
    std::sort(all.begin(), all.end());
    return all;
}

// Fills `chosen` and adds to `used` only on success. The caller passes one `used` set for the
// whole run, so a board taken by one level is closed to the later ones.
bool Pick(int level, const Slot& slot, int jobs, std::set<std::string>& used, Candidate& chosen,
          const std::function<void(const std::string&)>& log) {
    if (slot.fixed) {
        const SolveResult s = Solve(slot.fixed->board, slot.moves);
        // A hand-drawn board is accepted only if the search's minimum equals the slot's moves.
        if (s.minMoves != slot.moves) return false;
        chosen = MakeCandidate(slot.fixed->board, s, DescribeShape(slot.fixed->board));
        // The lesson's own moves replace the solver's, and the features are analysed afterwards so
        // that they describe the solution the player is shown.
        chosen.level.solution = slot.fixed->solution;
        chosen.features = Analyse(chosen.level);
        used.insert(BoardIdentity(slot.fixed->board));
        return true;
    }
    for (int round = 0; round < 6; ++round) {
        GenerateSpec request;
        request.moves = slot.moves;
        request.kinds = slot.kinds;
        request.width = slot.width;
        // One more row every second round, up to 10: a slot of height 3 tries 3, 3, 4, 4, 5, 5.
        request.height = std::min(10, slot.height + round / 2);
        request.count = slot.pool;
        // Level 7 uses seeds 700 to 705. With fewer than 100 rounds, no two levels share a seed.
        request.seed = static_cast<std::uint64_t>(level) * 100 + round;
        request.extraBlocks = slot.extra;
        request.jobs = jobs;
        request.maxAttempts = 3000;
        request.elements = ElementsFor(level, slot.kinds);
        const auto pool = Generate(request);
        const Candidate* best = nullptr;
        for (const Candidate& c : pool) {
            // Compared by identity, so a mirrored, shifted or recoloured copy of an earlier level
            // is passed over too.
            if (used.count(BoardIdentity(StartBoard(c.level)))) continue;
            if (!HasReason(c) || (slot.need && !slot.need(c))) continue;
            // The strict comparison keeps the first of equal scores, so the pick follows the
            // pool's order. `best` points into the pool and is copied out before the round ends.
            if (!best || CandidateScore(c) > CandidateScore(*best)) best = &c;
        }
        if (best) {
            chosen = *best;
            used.insert(BoardIdentity(StartBoard(chosen.level)));
            return true;
        }
        if (log)
            log("  level " + std::to_string(level) + ": round " + std::to_string(round) +
                " found nothing fitting, widening");
    }
    return false;
}

}  // namespace

// Works pack by pack, and a pack's files are written only once all its slots are filled. A failure
// returns false at once: files of earlier packs stay on disk and no report is written.
bool Curate(const std::filesystem::path& outDir, int jobs, const std::string& reportFile,
            const std::function<void(const std::string&)>& log) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    std::set<std::string> used;
    std::string report =
        "# How the built-in levels were chosen\n\nMade by `quillmoor-levels curate`; one row per level: the slot asked "
        "for, the seed round that filled it, the candidates it was chosen from and why it stays.\n\n"
        "| level | slot (moves, kinds, size) | seed/attempt | pool | score | reason |\n|---|---|---|---|---|---|\n";
    for (int pack = 1; pack <= 8; ++pack) {
        std::vector<Slot> slots;
        if (pack == 1) {
            // The three lessons, then the border column as a guided level of its own.
            Slot exchange = SlotFor(1, 1, 0);
            exchange.width = 3, exchange.height = 2, exchange.kinds = 2, exchange.pool = 30, exchange.tutorial = true;
            exchange.lesson = "tutorial: exchange two blocks";
            // Rules out everything the later lessons introduce, so the first level shows a plain
            // exchange.
            exchange.need = [](const Candidate& c) {
                return !c.features.dropIn && !c.features.cascade && !c.features.border;
            };
            Slot drop = SlotFor(1, 1, 1);
            // With a fixed board, Pick reads only the moves among these numbers; kinds and pool
            // merely appear in the report.
            drop.moves = 2, drop.width = 4, drop.height = 3, drop.kinds = 2, drop.pool = 40, drop.tutorial = true;
            drop.lesson = "tutorial: slide into an empty cell and fall";
            drop.fixed = DropLesson();
            Slot cascade = SlotFor(1, 1, 2);
            // The slot keeps its single move, so one exchange has to set off the whole cascade.
            cascade.width = 4, cascade.height = 4, cascade.kinds = 3, cascade.pool = 40, cascade.tutorial = true;
            cascade.lesson = "tutorial: a cascade";
            cascade.need = [](const Candidate& c) { return c.features.cascade && !c.features.border; };
            slots = {exchange, drop, cascade};
        }
        std::vector<Slot> rest;
        // Runs on across the groups of moves. Each pack must come to 30 slots, as the level
        // numbers below assume; in pack 1 that is 27 here plus the three lessons.
        int index = 0;
        for (auto [moves, count] : kPackMoves[pack - 1])
            for (int k = 0; k < count; ++k) rest.push_back(SlotFor(pack, moves, index++));
        if (pack == 1) {
            // Level 7: the first use of a border column, shown step by step.
            Slot& border = rest[3];
            // Three lessons come before it, so rest[3] lands on level 7. It was the last one-move
            // slot and becomes a two-move one.
            border.moves = 2, border.width = 4, border.height = 3, border.kinds = 2, border.pool = 40,
            border.tutorial = true;
            border.lesson = "tutorial: the border column";
            border.need = [](const Candidate& c) { return c.features.border && c.solve.solutionsAtMin <= 2; };
        }
        slots.insert(slots.end(), rest.begin(), rest.end());

        struct Chosen {
            Slot slot;
            Candidate c;
            int level;
        };
        std::vector<Chosen> chosen;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Pack 2 starts at 30 + 0 + 1 = 31. The number also seeds the generator, so moving a
            // slot changes its board.
            const int level = (pack - 1) * 30 + static_cast<int>(i) + 1;
            Candidate c;
            if (!Pick(level, slots[i], jobs, used, c, log)) {
                if (log) log("level " + std::to_string(level) + ": no candidate fits its slot");
                return false;
            }
            if (log)
                log("level " + std::to_string(level) + ": " + std::to_string(c.solve.minMoves) + " moves, " +
                    std::to_string(c.solve.solutionsAtMin) + " at min, " + std::to_string(c.solve.states) + " states");
            chosen.push_back({slots[i], c, level});
        }
        // Within the pack, easier before harder; the guided levels keep their places.
        std::vector<std::size_t> free;
        // Places open to sorting. In pack 1 this leaves out indices 0, 1, 2 and 6.
        for (std::size_t i = 0; i < chosen.size(); ++i)
            if (!chosen[i].slot.tutorial) free.push_back(i);
        std::vector<Chosen> sorted;
        for (std::size_t i : free) sorted.push_back(chosen[i]);
        // Fewer moves first, then fewer states searched. Stability keeps full ties in slot order,
        // so a rerun gives the same sequence.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Chosen& a, const Chosen& b) {
            if (a.c.solve.minMoves != b.c.solve.minMoves) return a.c.solve.minMoves < b.c.solve.minMoves;
            return a.c.solve.states < b.c.solve.states;
        });
        for (std::size_t k = 0; k < free.size(); ++k) {
            // The number belongs to the place and the slot travels with its board, so the number
            // is saved and put back. A report row can therefore show a seed made from another
            // number, such as 1203 beside level 15.
            const int level = chosen[free[k]].level;
            chosen[free[k]] = sorted[k];
            chosen[free[k]].level = level;
        }
        for (Chosen& ch : chosen) {
            // Pack, number and tutorial flag are set only now, because the sort above decides the
            // final numbers.
            Level l = ch.c.level;
            l.packId = pack;
            l.levelId = ch.level;
            l.isTutorial = ch.slot.tutorial;
            std::string error;
            if (!SaveLevel(outDir / ("Level_" + std::to_string(ch.level) + ".json"), l, error)) {
                if (log) log(error);
                return false;
            }
            std::string reason = ch.c.features.Reason(ch.c.shape);
            if (ch.c.solve.solutionsAtMin == 1) reason = "unique, " + reason;
            if (!ch.slot.lesson.empty()) reason = ch.slot.lesson + "; " + reason;
            char score[32];
            std::snprintf(score, sizeof score, "%.2f", CandidateScore(ch.c));
            // The size comes from the level itself, since a later round may have made the board
            // taller than its slot.
            report += "| " + std::to_string(ch.level) + " | " + std::to_string(ch.slot.moves) + ", " +
                      std::to_string(ch.slot.kinds) + ", " + std::to_string(ch.c.level.sizeX) + "x" +
                      std::to_string(ch.c.level.sizeY) + " | " + std::to_string(ch.c.seed) + "/" +
                      std::to_string(ch.c.attempt) + " | " + std::to_string(ch.slot.pool) + " | " + score + " | " +
                      reason + " |\n";
        }
    }
    // An empty name means no report is wanted. By this point all the level files are written, and
    // they remain if the report fails.
    if (!reportFile.empty()) {
        std::string error;
        if (!WriteText(reportFile, report, error)) {
            if (log) log(error);
            return false;
        }
    }
    return true;
}

}  // namespace Quillmoor::Levels
