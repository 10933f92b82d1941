// Exact player chances and the shape of the shortest solutions, by memoised search over still
// boards. A board and its mirror image share every answer here, so they share one entry.
#include "tools/levels/Players.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "tools/levels/Solver.h"

namespace Quillmoor::Levels {

namespace {

// Stands for "no solution" and leaves headroom, so adding a few exchanges to it cannot overflow an
// int.
constexpr int kFar = std::numeric_limits<int>::max() / 4;
// 3 bits per symbol in four words; the top four bits of the last word carry a depth.
constexpr int kMaxSymbols = 84;

struct Key {
    std::uint64_t w[4];
    bool operator==(const Key& o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
    // Any fixed total order would do; it serves to pick one of a board's two packings.
    bool operator<(const Key& o) const {
        for (int i = 0; i < 4; ++i)
            if (w[i] != o.w[i]) return w[i] < o.w[i];
        return false;
    }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::uint64_t w : k.w) {
            h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        return h;
    }
};

struct Writer {
    Key key{};
    int bit = 0;
    // Appends three bits, so s must be below 8. A symbol can straddle two words: the 22nd starts
    // at bit 63, leaving its lowest bit in the first word and the other two in the next.
    void Put(std::uint64_t s) {
        const int word = bit >> 6, off = bit & 63;
        key.w[word] |= s << off;
        if (off > 61 && word < 3) key.w[word + 1] |= s >> (64 - off);
        bit += 3;
    }
    // Packs a column from the floor to its first empty cell, so the board must be still: a block
    // above a gap would be lost. The closing kEmpty marks where the column ends, so stacks of 2
    // and 0 blocks differ from stacks of 1 and 1.
    void Column(const Board& b, int x) {
        int y = 0;
        while (y < b.height && b.At(x, y) != kEmpty) Put(b.At(x, y++));
        Put(kEmpty);
    }
};

// Packs the board from left to right and from right to left and keeps the smaller key. Mirroring a
// board merely swaps the two packings, so both boards arrive at the same key.
Key Canonical(const Board& b) {
    Writer a, m;
    for (int x = 0; x < b.width; ++x) {
        a.Column(b, x);
        m.Column(b, b.width - 1 - x);
    }
    return m.key < a.key ? m.key : a.key;
}

// Uses bits 60 to 63 of the last word, free because 84 symbols end at bit 251. Depths must stay
// within 0 to 15, as 16 would be stored as 0 and share its entries.
Key WithDepth(Key k, int r) {
    k.w[3] |= static_cast<std::uint64_t>(r & 15) << 60;
    return k;
}

struct Step {
    Move move;
    Board after;
    int waves = 0;
    int cleared = 0;  // blocks that vanished
    bool longRun = false;  // one wave took four or more blocks of a kind
};

// Settle, also telling whether a wave took four or more blocks of one kind at once: a run of
// four or five, or runs that cross.
int SettleWatchingRuns(Board& b, bool& longRun) {
    int waves = 0;
    for (;;) {
        // Gravity runs before each look for runs, including the last one that finds nothing, so
        // the board is still on return, as the packing into a Key requires.
        Gravity(b);
        // Vanish empties the cells it takes, so their kinds have to be read from a copy made
        // beforehand.
        const Board before = b;
        WaveTrace t;
        if (!Vanish(b, &t)) break;
        ++waves;
        // The tally starts afresh with each wave: three blocks in one wave and three in the next
        // do not make a long run.
        std::array<int, kElementKinds> taken{};
        for (int x = 0; x < b.width; ++x)
            for (int y = 0; y < b.height; ++y)
                if (t.Vanished(x, y) && before.At(x, y) < kElementKinds) ++taken[before.At(x, y)];
        for (int n : taken) longRun = longRun || n >= 4;
    }
    return waves;
}

// Plays each candidate exchange on its own copy of b and settles it, so the searches below receive
// still boards along with what the exchange cleared.
std::vector<Step> Steps(const Board& b) {
    std::vector<Step> steps;
    const int before = CountBlocks(b);
    for (const Move& m : CandidateMoves(b)) {
        Step s{m, b, 0, 0, false};
        Exchange(s.after, m);
        s.waves = SettleWatchingRuns(s.after, s.longRun);
        s.cleared = before - CountBlocks(s.after);
        steps.push_back(s);
    }
    return steps;
}

// Columns are playable ones here, so -1 and w are the borders. On a board four wide, a Right
// exchange from column 3 reaches 4 and counts; so does a vertical one inside a border column.
bool MovesBorder(const Board& b, const Move& m) {
    const int dx = m.dir == Direction::Left ? -1 : m.dir == Direction::Right ? 1 : 0;
    const int w = b.PlayableWidth();
    return m.x < 0 || m.x >= w || m.x + dx < 0 || m.x + dx >= w;
}

// A block parked in a border column comes back onto the board: slid back in, or exchanged with
// the board's block beside it. Start boards keep their border columns empty, so any block found
// there was parked by an earlier move.
bool BringsBack(const Board& b, const Move& m) {
    if (m.dir != Direction::Left && m.dir != Direction::Right) return false;
    const int to = m.x + (m.dir == Direction::Left ? -1 : 1);
    const int w = b.PlayableWidth();
    const bool fromBorder = m.x < 0 || m.x >= w, toBorder = to < 0 || to >= w;
    if (fromBorder == toBorder) return false;
    // Reads the cell at the border end of the exchange, whichever end that is. The + 1 turns a
    // playable column into a grid column: a Left exchange from column 0 ends at -1, which is grid
    // column 0.
    return b.At((fromBorder ? m.x : to) + 1, m.y) != kEmpty;
}

bool Slides(const Board& b, const Move& m) {
    if (m.dir != Direction::Left && m.dir != Direction::Right) return false;
    const int dx = m.dir == Direction::Left ? -1 : 1;
    return b.At(m.x + 1 + dx, m.y) == kEmpty || b.At(m.x + 1, m.y) == kEmpty;
}

// Memoised searches that share one budget of states. Once Stopped() holds, a kFar from Min or a 0
// from Chance may mean "not known", so callers must check it before relying on results.
class Evaluator {
public:
    explicit Evaluator(std::uint64_t maxStates) : maxStates_(maxStates) {}

    bool Stopped() const { return maxStates_ && states_ > maxStates_; }
    std::uint64_t States() const { return states_; }

    // The fewest exchanges that clear b, when at most `limit`; kFar otherwise.
    int Min(const Board& b, int limit) {
        if (IsClear(b)) return 0;
        if (limit <= 0 || Stopped()) return kFar;
        const int lb = LowerBound(b);
        if (lb < 0 || lb > limit) return kFar;
        Known& k = known_[Canonical(b)];
        // An exact minimum answers any limit. `above` answers limits up to its own value, and a
        // larger limit searches again.
        if (k.exact >= 0) return k.exact <= limit ? k.exact : kFar;
        if (k.above >= limit) return kFar;
        int best = kFar;
        for (const Step& s : Steps(b)) {
            ++states_;
            // Later steps need only beat the best so far: with limit 5 and best 4, a useful total
            // is at most 3, leaving 2 after this exchange. With best 1 the reach is negative and
            // the loop ends.
            const int reach = std::min(limit, best - 1) - 1;
            if (reach < 0) break;
            const int v = Min(s.after, reach);
            if (v < kFar) best = std::min(best, v + 1);
        }
        // A search that was cut short proves nothing, so neither a minimum nor a lower limit is
        // stored.
        if (Stopped()) return kFar;
        // Entries of an unordered_map stay where they are while it grows.
        if (best <= limit)
            k.exact = static_cast<std::int8_t>(best);
        else
            k.above = static_cast<std::int8_t>(std::max<int>(k.above, limit));
        return best <= limit ? best : kFar;
    }

    // Averages the chances of the boards reached by the exchanges the policy allows, all equally
    // likely. A clear board counts as 1 even with no exchanges left, so that test comes first.
    double Chance(const Board& b, int r, Policy p) {
        if (IsClear(b)) return 1;
        if (r <= 0 || Stopped()) return 0;
        const int lb = LowerBound(b);
        if (lb < 0 || lb > r) return 0;
        auto& memo = chance_[static_cast<int>(p)];
        // The chance depends on the exchanges left as well as the board, so the depth is part of
        // the key; the policy selects the map.
        const Key key = WithDepth(Canonical(b), r);
        if (auto it = memo.find(key); it != memo.end()) return it->second;
        const std::vector<Step> steps = Steps(b);
        std::vector<const Step*> chosen;
        int most = 0;
        // With most at 0 nothing on offer clears, and both clearing policies fall back to every
        // exchange.
        for (const Step& s : steps) most = std::max(most, s.cleared);
        for (const Step& s : steps) {
            const bool take =
                p == Policy::Random || most == 0 || (p == Policy::AnyClear ? s.cleared > 0 : s.cleared == most);
            if (take) chosen.push_back(&s);
        }
        double sum = 0;
        for (const Step* s : chosen) {
            ++states_;
            sum += Chance(s->after, r - 1, p);
        }
        // Three allowed exchanges with chances 1, 0 and 0.5 give 0.5. With no exchange at all the
        // chance is 0.
        const double v = chosen.empty() ? 0 : sum / static_cast<double>(chosen.size());
        if (!Stopped()) memo.emplace(key, v);
        return v;
    }

    // Facts about the shortest solutions from b, whose minimum is d, gathered over the tree of
    // exchanges that keep to the minimum.
    struct Shape {
        int setupBefore = kFar;  // fewest exchanges before the first clear
        int setup = kFar;  // fewest exchanges that clear nothing
        bool avoidBorder = false, useBorder = false;
        bool avoidBack = false, useBack = false;
        bool avoidVertical = false, useVertical = false;
        bool avoidSlide = false, useSlide = false;
        bool avoidLong = false, useLong = false;
        int cascadeLeast = kFar, cascadeMost = 0;
        std::uint8_t keptKinds = 0;  // kinds untouched until the last exchange in every one
    };

    // d must be the minimum of b. That is why the memo key carries no depth: the board alone
    // determines d. Results of each step are joined with those of the board it leads to, then
    // merged over the steps.
    Shape Solutions(const Board& b, int d) {
        Shape out;
        if (d == 0) {
            // The empty solution uses no idea and touches no kind, so it is neutral for the joins
            // made on the way back up.
            out.setupBefore = out.setup = 0;
            out.avoidBorder = out.avoidBack = out.avoidVertical = out.avoidSlide = out.avoidLong = true;
            out.cascadeLeast = 0;
            out.keptKinds = 0x7f;
            return out;
        }
        const Key key = Canonical(b);
        if (auto it = shapes_.find(key); it != shapes_.end()) return it->second;
        const auto kinds = CountKinds(b);
        out.keptKinds = 0x7f;
        bool any = false;
        for (const Step& s : Steps(b)) {
            if (Stopped()) break;
            // Keeps the steps that lie on a shortest solution, those whose board needs exactly one
            // exchange fewer.
            if (Min(s.after, d - 1) != d - 1) continue;
            any = true;
            const Shape c = Solutions(s.after, d - 1);
            const bool clears = s.cleared > 0;
            // A clear ends the first count but not the second: set-up, clear, set-up, clear gives
            // setupBefore 1 and setup 2.
            out.setupBefore = std::min(out.setupBefore, clears ? 0 : 1 + c.setupBefore);
            out.setup = std::min(out.setup, (clears ? 0 : 1) + c.setup);
            const bool border = MovesBorder(b, s.move);
            const bool back = BringsBack(b, s.move);
            const bool vertical = s.move.dir == Direction::Down || s.move.dir == Direction::Up;
            const bool slide = Slides(b, s.move);
            out.avoidBorder = out.avoidBorder || (!border && c.avoidBorder);
            out.useBorder = out.useBorder || border || c.useBorder;
            out.avoidBack = out.avoidBack || (!back && c.avoidBack);
            out.useBack = out.useBack || back || c.useBack;
            out.avoidVertical = out.avoidVertical || (!vertical && c.avoidVertical);
            out.useVertical = out.useVertical || vertical || c.useVertical;
            out.avoidSlide = out.avoidSlide || (!slide && c.avoidSlide);
            out.useSlide = out.useSlide || slide || c.useSlide;
            out.avoidLong = out.avoidLong || (!s.longRun && c.avoidLong);
            out.useLong = out.useLong || s.longRun || c.useLong;
            // A solution is as deep as its deepest settle. If one has waves 1 then 3 and another 2
            // then 1, the least is 2 and the most is 3.
            out.cascadeLeast = std::min(out.cascadeLeast, std::max(s.waves, c.cascadeLeast));
            out.cascadeMost = std::max(out.cascadeMost, std::max(s.waves, c.cascadeMost));
            // The last exchange may clear any kind, so it removes nothing from the set. Before it,
            // a kind whose count changes drops out, and one shortest solution that touches it
            // early is enough.
            if (d > 1) {
                const auto after = CountKinds(s.after);
                std::uint8_t kept = c.keptKinds;
                for (int k = 0; k < kElementKinds; ++k)
                    if (after[k] != kinds[k]) kept &= static_cast<std::uint8_t>(~(1u << k));
                out.keptKinds &= kept;
            }
        }
        if (!any) out.keptKinds = 0;
        shapes_.emplace(key, out);
        return out;
    }

private:
    struct Known {
        std::int8_t exact = -1;
        std::int8_t above = -1;  // no solution of at most this many exchanges
    };
    std::uint64_t maxStates_;
    std::uint64_t states_ = 0;
    std::unordered_map<Key, Known, KeyHash> known_;
    std::unordered_map<Key, double, KeyHash> chance_[3];
    std::unordered_map<Key, Shape, KeyHash> shapes_;
};

// Each grid column, borders included, costs one closing symbol on top of its blocks: a grid 8 wide
// can hold at most 76 blocks.
bool TooLarge(const Board& b) { return CountBlocks(b) + b.width > kMaxSymbols; }

}  // namespace

double Difficulty(const PlayerMeasures& p, std::uint64_t states) {
    // The floor of 1e-12 keeps the logarithm finite for a chance of 0 and caps this term at 12. A
    // chance of 0.001, a trap, greedy players at 0 and 999 states give 3 + 1 - 0 + 0.9 = 4.9.
    double d = -std::log10(std::max(p.randomStars, 1e-12));
    d += p.TrapOrSetup() ? 1 : 0;
    d -= 3 * p.GreedyStars();
    d += 0.3 * std::log10(1.0 + static_cast<double>(states));
    return d;
}

double ClearChance(const Board& startIn, int moves, Policy policy) {
    Board start = startIn;
    Settle(start);
    // A board or a move count that does not fit the key returns 0 too, so a 0 from here can also
    // mean that nothing was measured.
    if (TooLarge(start) || moves > 15) return 0;
    Evaluator e(0);
    return e.Chance(start, moves, policy);
}

PlayerMeasures MeasurePlayers(const Board& startIn, int moves, std::uint64_t maxStates, bool wins) {
    PlayerMeasures r;
    r.moves = moves;
    Board start = startIn;
    Settle(start);
    if (TooLarge(start)) {
        r.aborted = true;
        r.error = "board too large to measure (" + std::to_string(CountBlocks(start)) + " blocks)";
        return r;
    }
    // The win chances are asked for with moves + 2 exchanges, which must fit the four depth bits,
    // so 13 moves is the most accepted, whether or not `wins` is set.
    if (moves < 1 || moves + 2 > 15) {
        r.aborted = true;
        r.error = "cannot measure a level of " + std::to_string(moves) + " moves";
        return r;
    }
    // One evaluator serves all the measures, so they reuse each other's entries and draw on the
    // same budget.
    Evaluator e(maxStates);
    const int kinds = [&] {
        int n = 0;
        for (int c : CountKinds(start)) n += c > 0;
        return n;
    }();
    std::uint8_t clearableFirst = 0;
    const auto before = CountKinds(start);
    for (const Step& s : Steps(start)) {
        ++r.firstMoves;
        // The first exchange is already spent, so three stars leave moves - 1 more, and a win
        // within m + 2 leaves moves + 1.
        if (e.Min(s.after, moves - 1) <= moves - 1) ++r.firstMovesThreeStar;
        if (s.cleared > 0) {
            ++r.temptingClears;
            if (e.Min(s.after, moves + 1) >= kFar) ++r.losingClears;
            const auto after = CountKinds(s.after);
            for (int k = 0; k < kElementKinds; ++k)
                if (after[k] != before[k]) clearableFirst |= static_cast<std::uint8_t>(1u << k);
        }
    }
    r.anyClearStars = e.Chance(start, moves, Policy::AnyClear);
    if (wins) r.anyClearWin = e.Chance(start, moves + 2, Policy::AnyClear);
    r.largestClearStars = e.Chance(start, moves, Policy::LargestClear);
    if (wins) r.largestClearWin = e.Chance(start, moves + 2, Policy::LargestClear);
    r.randomStars = e.Chance(start, moves, Policy::Random);
    const int d = e.Min(start, moves);
    // Solutions needs the true minimum, so the shape is read when the shortest solution has
    // exactly `moves` exchanges. Otherwise the level does not match its stated length, unless the
    // budget ran out and d is unknown.
    if (d == moves) {
        const Evaluator::Shape s = e.Solutions(start, d);
        r.setupBeforeClear = s.setupBefore;
        r.setupMoves = s.setup;
        // An idea is needed when no shortest solution avoids it.
        r.border = {s.useBorder, !s.avoidBorder};
        r.borderBack = {s.useBack, !s.avoidBack};
        r.vertical = {s.useVertical, !s.avoidVertical};
        r.slide = {s.useSlide, !s.avoidSlide};
        r.longRun = {s.useLong, !s.avoidLong};
        r.cascadeNeeded = s.cascadeLeast;
        r.cascadeMost = s.cascadeMost;
        // With a single kind, or a single exchange, holding a kind back for the end says nothing.
        // If several kinds qualify, the lowest numbered is reported.
        const std::uint8_t kept = kinds >= 2 && d >= 2 ? s.keptKinds & clearableFirst : 0;
        for (int k = 0; k < kElementKinds && r.keptForLast < 0; ++k)
            if (kept & (1u << k)) r.keptForLast = k;
    } else if (!e.Stopped()) {
        r.aborted = true;
        r.error = d >= kFar ? "no solution of " + std::to_string(moves) + " moves"
                            : "a shorter solution of " + std::to_string(d) + " moves exists";
    }
    r.states = e.States();
    // Checked last because the budget can run out in any of the steps above; it marks the measures
    // incomplete and replaces an earlier error.
    if (e.Stopped()) {
        r.aborted = true;
        r.error = "measuring stopped after " + std::to_string(maxStates) + " boards";
    }
    return r;
}

}  // namespace Quillmoor::Levels
