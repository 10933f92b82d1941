// Shaped random boards, filtered by the solver: kept only when the shortest solution is exact.
#include "tools/levels/Generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_set>

#include "tools/levels/Checker.h"

namespace Quillmoor::Levels {

namespace {

// Draws random boards and keeps those that pass a chain of filters. Worker threads take attempt
// numbers from a shared counter; each attempt seeds its own random generator, picks heights, then
// colours, and is dropped at the first test it fails: lower bound, pattern, beam search, exact
// solve, player measures. Survivors become candidates with a solution and features, returned in
// attempt order. The remaining code names, describes and scores such boards. Playable columns of a
// board start at 1, with a border column on each side.
constexpr Shape kShapes[] = {Shape::Pyramid,    Shape::Valley, Shape::Stairs, Shape::Towers,
                             Shape::TwinTowers, Shape::Mesa,   Shape::Wall,   Shape::Scatter};
// Both lists must follow the order of the Shape values: ShapeName uses the value itself as the
// index, while ParseShape pairs the lists by position.
constexpr const char* kShapeNames[] = {"pyramid",     "valley", "stairs", "towers",
                                       "twin-towers", "mesa",   "wall",   "scatter"};

// Column weights of a shape; heights follow them in proportion.
std::vector<double> Profile(Shape s, int w, std::mt19937_64& rng) {
    std::vector<double> p(w, 1.0);
    const double mid = (w - 1) / 2.0;
    std::uniform_real_distribution<double> jitter(0.6, 1.6);
    for (int x = 0; x < w; ++x) {
        const double d = std::abs(x - mid);
        switch (s) {
            case Shape::Pyramid:
                // At width 5, mid is 2 and d runs 2, 1, 0, 1, 2, which gives weights 1, 2, 3, 2,
                // 1.
                p[x] = mid + 1 - d;
                break;
            case Shape::Valley:
                p[x] = d + 1;
                break;
            case Shape::Stairs:
                p[x] = x + 1;
                break;
            case Shape::Towers:
                // The tiny weight leaves the odd columns empty until the heavy ones are full: a
                // column with 9 blocks still scores 3 / 10 against 0.01.
                p[x] = x % 2 == 0 ? 3 : 0.01;
                break;
            case Shape::TwinTowers:
                p[x] = (x == 0 || x == w - 1) ? 4 : (w > 3 && d < 1) ? 1.2 : 0.7;
                break;
            case Shape::Mesa:
                // Only the outermost columns exceed mid - 0.5, so width 5 gives 0.6, 2, 2, 2, 0.6.
                // A width of 2 has no inner part and stays level.
                p[x] = d > mid - 0.5 && w > 2 ? 0.6 : 2;
                break;
            case Shape::Wall:
                p[x] = 1;
                break;
            case Shape::Scatter:
                p[x] = jitter(rng) * jitter(rng);
                break;
        }
    }
    if (s == Shape::Stairs && rng() % 2) std::reverse(p.begin(), p.end());
    return p;
}

bool Symmetric(Shape s) { return s != Shape::Stairs && s != Shape::Scatter; }

// Heights by largest remainder of weight per block, in mirrored pairs for symmetric shapes.
std::vector<int> Heights(Shape s, int w, int h, int blocks, std::mt19937_64& rng) {
    const std::vector<double> p = Profile(s, w, rng);
    std::vector<int> height(w, 0);
    int left = blocks;
    // Each pass places one block, or a mirrored pair, in the column with the best weight per
    // block. Nine blocks on a pyramid of width 5 end as 1, 2, 3, 2, 1.
    while (left > 0) {
        int best = -1;
        double bestScore = -1;
        for (int x = 0; x < w; ++x) {
            const bool pair = Symmetric(s) && x != w - 1 - x;
            // The left column of a pair stands for both, so the right one is skipped.
            if (height[x] >= h || (pair && x > w - 1 - x)) continue;
            if (pair && left < 2) continue;
            // The random part stays below 0.0001, enough to break ties without changing the shape.
            const double score = p[x] / (height[x] + 1) + (rng() % 1000) * 1e-7;
            if (score > bestScore) bestScore = score, best = x;
        }
        if (best < 0) {
            // An odd count left over on a symmetric shape: any column with room.
            for (int x = 0; x < w && best < 0; ++x)
                if (height[x] < h) best = x;
            if (best < 0) return {};
            ++height[best];
            --left;
            continue;
        }
        ++height[best];
        --left;
        if (Symmetric(s) && best != w - 1 - best) {
            ++height[w - 1 - best];
            --left;
        }
    }
    return height;
}

// Fixes the blocks per kind and the column heights once, then shuffles the colours up to 60 times
// until the board starts without a run. Fails if the blocks exceed the cells or no shuffle is
// still.
bool RandomBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape) {
    shape = request.anyShape ? kShapes[rng() % std::size(kShapes)] : request.shape;
    std::vector<int> elements = request.elements;
    if (elements.empty())
        for (int k = 0; k < request.kinds; ++k) elements.push_back(k);
    std::vector<std::uint8_t> bag;
    std::vector<int> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The extra blocks go to the first places in this order; without the shuffle the same kinds
    // would get them each time.
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        int n = 3;
        const bool extra = static_cast<int>(i) < request.extraBlocks;
        // For LongRun each extra kind gets 4 to 6 blocks; otherwise an extra kind does so one time
        // in three and else stays at 3.
        if (extra && request.idea == LevelIdea::LongRun)
            n = 4 + static_cast<int>(rng() % 3);
        else if (extra && rng() % 3 == 0)
            n = 4 + static_cast<int>(rng() % 3);
        for (int k = 0; k < n; ++k) bag.push_back(static_cast<std::uint8_t>(elements[order[i]]));
    }
    const int blocks = static_cast<int>(bag.size());
    if (blocks > request.width * request.height) return false;
    const std::vector<int> height = Heights(shape, request.width, request.height, blocks, rng);
    if (height.empty()) return false;
    for (int tries = 0; tries < 60; ++tries) {
        std::shuffle(bag.begin(), bag.end(), rng);
        Board b = MakeBoard(request.width, request.height);
        std::size_t next = 0;
        for (int x = 0; x < request.width; ++x)
            for (int y = 0; y < height[x]; ++y) b.At(x + 1, y) = bag[next++];
        if (!HasRun(b)) {
            out = b;
            return true;
        }
    }
    return false;
}

std::vector<int> ElementsOf(const GenerateSpec& request) {
    std::vector<int> elements = request.elements;
    if (elements.empty())
        for (int k = 0; k < request.kinds; ++k) elements.push_back(k);
    return elements;
}

// A block count like RandomBoard's: three per kind, a few kinds with four to six.
int BlockCount(const GenerateSpec& request, std::size_t kinds, std::mt19937_64& rng) {
    // Only a target for the silhouette: mirror and motif boards draw their kinds freely, and
    // CountsFit checks what came out.
    int n = 0;
    for (std::size_t i = 0; i < kinds; ++i)
        n += static_cast<int>(i) < request.extraBlocks && rng() % 3 == 0 ? 4 + static_cast<int>(rng() % 3) : 3;
    return n;
}

// Every kind clearable: none with one or two blocks, and every kind asked for on the board.
bool CountsFit(const Board& b, const std::vector<int>& elements) {
    const auto counts = CountKinds(b);
    for (int e : elements)
        if (counts[static_cast<std::size_t>(e)] < 3) return false;
    return true;
}

// A mirror image of itself up to a swap of kinds: the left half drawn at random, the right half
// its mirror in the swapped kinds, a middle column in kinds the swap leaves alone.
bool MirrorBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape, bool allowRuns) {
    constexpr Shape kSymmetric[] = {Shape::Pyramid,    Shape::Valley, Shape::Towers,
                                    Shape::TwinTowers, Shape::Mesa,   Shape::Wall};
    shape = request.anyShape ? kSymmetric[rng() % std::size(kSymmetric)] : request.shape;
    if (!Symmetric(shape) || request.width < 2) return false;
    const std::vector<int> elements = ElementsOf(request);
    const int w = request.width;
    const std::vector<int> height = Heights(shape, w, request.height, BlockCount(request, elements.size(), rng), rng);
    if (height.empty()) return false;
    for (int tries = 0; tries < 60; ++tries) {
        std::vector<int> order = elements;
        std::shuffle(order.begin(), order.end(), rng);
        std::array<int, kEmpty + 1> swap{};
        for (int e : elements) swap[static_cast<std::size_t>(e)] = e;
        std::vector<int> fixed;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Neighbours in the shuffled order are exchanged half the time, and the partner is
            // then stepped over. For the order 2, 0, 3 a hit on the first pairs 2 with 0 and
            // leaves 3 fixed.
            if (i + 1 < order.size() && rng() % 2) {
                swap[static_cast<std::size_t>(order[i])] = order[i + 1];
                swap[static_cast<std::size_t>(order[i + 1])] = order[i];
                ++i;
            } else {
                fixed.push_back(order[i]);
            }
        }
        // The middle column is its own mirror, so it needs a kind the swap leaves alone; without
        // one the draw below would divide by zero.
        if (w % 2 && height[w / 2] > 0 && fixed.empty()) continue;
        Board b = MakeBoard(w, request.height);
        // Only the left half's heights are read. If Heights put an odd block on the left, its
        // mirror image is set too and the board has one block more than counted.
        for (int x = 0; x < (w + 1) / 2; ++x)
            for (int y = 0; y < height[x]; ++y) {
                const bool middle = x == w - 1 - x;
                const int k = middle ? fixed[rng() % fixed.size()] : elements[rng() % elements.size()];
                b.At(x + 1, y) = static_cast<std::uint8_t>(k);
                // Column x + 1 mirrors to w - x, at width 5 column 1 to 5. In the middle both are
                // the same cell, and a fixed kind swaps to itself, so the second write changes
                // nothing.
                b.At(w - x, y) = static_cast<std::uint8_t>(swap[static_cast<std::size_t>(k)]);
            }
        if (CountsFit(b, elements) && (allowRuns || !HasRun(b))) {
            out = b;
            return true;
        }
    }
    return false;
}

// One tile of at least four cells, two kinds or more with one twice, stacked in tile columns from
// the bottom row, each copy in colours of its own; kinds left short get blocks on top.
bool MotifBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape, bool allowRuns) {
    constexpr int kTiles[][2] = {{2, 2}, {1, 4}, {4, 1}, {2, 3}, {3, 2}, {1, 5}, {1, 6}, {3, 1}};
    const std::vector<int> elements = ElementsOf(request);
    const int w = request.width, h = request.height;
    const auto& tile = kTiles[rng() % std::size(kTiles)];
    const int tw = tile[0], th = tile[1], cells = tw * th;
    if (cells < 4 || tw > w || th > h || elements.size() < 2) return false;
    const int across = w / tw, up = h / th;
    const int blocks = BlockCount(request, elements.size(), rng);
    const int least = cells >= 6 ? 2 : 3;
    // About four fifths of the blocks go into tiles, rounded to the nearest copy; the rest is left
    // for short kinds. With 18 blocks and a 2 by 2 tile, (14 + 2) / 4 gives 4 copies. The room on
    // the board caps the number, and fewer than least is a failure.
    const int copies = std::min(across * up, std::max(least, (blocks * 4 / 5 + cells / 2) / cells));
    if (copies < least) return false;
    shape = Shape::Scatter;
    for (int tries = 0; tries < 60; ++tries) {
        // The arrangement: labels in reading order, at most one per kind and one fewer than cells.
        const int labels = 2 + static_cast<int>(rng() % std::min<std::size_t>(elements.size() - 1, 2));
        std::vector<int> pattern(static_cast<std::size_t>(cells));
        for (int& p : pattern) p = static_cast<int>(rng() % static_cast<unsigned>(labels));
        std::vector<int> seen(static_cast<std::size_t>(labels), 0);
        for (int p : pattern) ++seen[static_cast<std::size_t>(p)];
        // At least two labels must appear: with two labels neither may be missing, with three one
        // may.
        if (std::count(seen.begin(), seen.end(), 0) > labels - 2) continue;
        // Tile columns, filled up from the bottom, as even as the count allows.
        std::vector<int> stack(static_cast<std::size_t>(across), 0);
        for (int c = 0; c < copies; ++c) {
            // An equal column does not displace an earlier one, and one lower by a single tile
            // does so half the time, which keeps the stacks near even but not uniform. copies is
            // at most across * up, so some column has room and best is set.
            int best = -1;
            for (int i = 0; i < across; ++i)
                if (stack[static_cast<std::size_t>(i)] < up &&
                    (best < 0 || stack[static_cast<std::size_t>(i)] + static_cast<int>(rng() % 2) <
                                     stack[static_cast<std::size_t>(best)]))
                    best = i;
            ++stack[static_cast<std::size_t>(best)];
        }
        Board b = MakeBoard(w, h);
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < stack[static_cast<std::size_t>(i)]; ++j) {
                // Label p takes the p-th colour of a fresh shuffle, so different labels stay
                // different kinds while the colours change from copy to copy.
                std::vector<int> colours = elements;
                std::shuffle(colours.begin(), colours.end(), rng);
                for (int k = 0; k < cells; ++k)
                    b.At(i * tw + k % tw + 1, j * th + k / tw) = static_cast<std::uint8_t>(
                        colours[static_cast<std::size_t>(pattern[static_cast<std::size_t>(k)])]);
            }
        // Kinds with one or two blocks get the rest on top of the lowest columns.
        bool fits = true;
        // Counted before the blocks on top are added. This stays right, because adding one kind
        // does not change the count of another.
        const auto counts = CountKinds(b);
        for (int e : elements)
            for (int n = counts[static_cast<std::size_t>(e)]; n < 3 && fits; ++n) {
                int best = -1, bestY = h;
                for (int x = 0; x < w; ++x) {
                    int y = 0;
                    while (y < h && b.At(x + 1, y) != kEmpty) ++y;
                    if (y < bestY || (y == bestY && rng() % 2)) best = x, bestY = y;
                }
                if (best < 0 || bestY >= h)
                    fits = false;
                else
                    b.At(best + 1, bestY) = static_cast<std::uint8_t>(e);
            }
        if (fits && CountsFit(b, elements) && (allowRuns || !HasRun(b))) {
            out = b;
            return true;
        }
    }
    return false;
}

// A board one exchange short of a pattern: the pattern drawn with its runs, then two
// neighbouring blocks exchanged so that the board is still and making it whole clears.
bool MisleadingBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape) {
    Board whole;
    const bool mirror = rng() % 2;
    if (!(mirror ? MirrorBoard(request, rng, whole, shape, true) : MotifBoard(request, rng, whole, shape, true)))
        return false;
    // Without a run in the whole pattern, restoring it would clear nothing.
    if (!HasRun(whole)) return false;
    std::vector<std::pair<int, int>> pairs;  // first cell, 0 right / 1 up
    // Cell and direction are packed: at height 6, x = 2 and y = 3 give 15, which unpacks as 15 / 6
    // = 2 and 15 % 6 = 3. With right and up alone, each neighbouring pair occurs once.
    for (int x = 0; x < request.width; ++x)
        for (int y = 0; y < request.height; ++y)
            pairs.push_back({x * request.height + y, 0}), pairs.push_back({x * request.height + y, 1});
    std::shuffle(pairs.begin(), pairs.end(), rng);
    for (const auto& [cell, up] : pairs) {
        const int x = cell / request.height, y = cell % request.height;
        const int tx = x + (up ? 0 : 1), ty = y + (up ? 1 : 0);
        if (tx >= request.width || ty >= request.height) continue;
        const std::uint8_t a = whole.At(x + 1, y), c = whole.At(tx + 1, ty);
        if (a == kEmpty || c == kEmpty || a == c) continue;
        Board b = whole;
        b.At(x + 1, y) = c;
        b.At(tx + 1, ty) = a;
        // b has no run while whole has one, so the single exchange back is a clearing move.
        if (!HasRun(b)) {
            out = b;
            return true;
        }
    }
    return false;
}

bool PatternBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape) {
    switch (request.pattern) {
        case Pattern::Mirror:
            return MirrorBoard(request, rng, out, shape, false);
        case Pattern::Motif:
            return MotifBoard(request, rng, out, shape, false);
        case Pattern::Misleading:
            return MisleadingBoard(request, rng, out, shape);
        case Pattern::None:
            break;
    }
    return RandomBoard(request, rng, out, shape);
}

// The length of the shortest clear a narrow beam finds within maxMoves, or -1. Not a proof but
// an upper bound, found at a small fraction of the proof's cost: a board it clears early is too
// easy, and one it cannot clear in maxMoves most likely needs more, so the proof only sees
// boards known to clear in exactly maxMoves.
int BeamLength(const Board& start, int maxMoves, std::size_t width) {
    struct Node {
        Board board;
        int blocks;
        int bound;
        std::uint64_t hash;
    };
    std::vector<Node> frontier{{start, CountBlocks(start), LowerBound(start), Hash(start, true)}};
    // Shared by all depths: a board met again later could only take more moves. Boards cut by the
    // width stay in it and are not taken up again.
    std::unordered_set<std::uint64_t> seen{frontier[0].hash};
    std::vector<Node> next;
    for (int depth = 1; depth <= maxMoves; ++depth) {
        next.clear();
        for (const Node& n : frontier)
            for (const Move& m : CandidateMoves(n.board)) {
                Node c{n.board, 0, 0, 0};
                Exchange(c.board, m);
                SettleAfter(c.board, m);
                // Depths are searched in order, so the first clear found is the shortest this beam
                // can give.
                if (IsClear(c.board)) return depth;
                c.bound = LowerBound(c.board);
                // A negative bound means some kind can no longer vanish. Otherwise the moves left
                // must cover it: with maxMoves 5 at depth 3, a bound of 3 is dropped.
                if (c.bound < 0 || c.bound > maxMoves - depth) continue;
                c.hash = Hash(c.board, true);
                if (!seen.insert(c.hash).second) continue;
                c.blocks = CountBlocks(c.board);
                next.push_back(c);
            }
        if (next.size() > width) {
            // Fewest blocks left first, then the smallest bound; the hash only breaks ties.
            std::nth_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(width), next.end(),
                             [](const Node& a, const Node& b) {
                                 if (a.blocks != b.blocks) return a.blocks < b.blocks;
                                 if (a.bound != b.bound) return a.bound < b.bound;
                                 return a.hash < b.hash;
                             });
            next.resize(width);
        }
        frontier.swap(next);
        if (frontier.empty()) return -1;
    }
    return -1;
}

}  // namespace

std::string ShapeName(Shape s) { return kShapeNames[static_cast<int>(s)]; }

bool ParseShape(const std::string& name, Shape& out) {
    for (std::size_t i = 0; i < std::size(kShapes); ++i)
        if (name == kShapeNames[i]) {
            out = kShapes[i];
            return true;
        }
    return false;
}

namespace {
// Paired by position with kIdeaNames. None is absent, so IdeaName falls through to "none" and
// ParseIdea refuses that word.
constexpr LevelIdea kIdeas[] = {LevelIdea::Border, LevelIdea::Cascade3, LevelIdea::LastKind, LevelIdea::LongRun,
                                LevelIdea::Parking};
constexpr const char* kIdeaNames[] = {"border", "cascade3", "lastkind", "longrun", "parking"};
}  // namespace

std::string IdeaName(LevelIdea idea) {
    for (std::size_t i = 0; i < std::size(kIdeas); ++i)
        if (kIdeas[i] == idea) return kIdeaNames[i];
    return "none";
}

bool ParseIdea(const std::string& name, LevelIdea& out) {
    for (std::size_t i = 0; i < std::size(kIdeas); ++i)
        if (name == kIdeaNames[i]) {
            out = kIdeas[i];
            return true;
        }
    return false;
}

// LevelIdea::None accepts any board, so Generate can apply this test without a special case.
bool NeedsIdea(const PlayerMeasures& p, LevelIdea idea) {
    switch (idea) {
        case LevelIdea::None:
            return true;
        case LevelIdea::Border:
            return p.border.needed;
        case LevelIdea::Parking:
            return p.borderBack.needed;
        case LevelIdea::Cascade3:
            return p.cascadeNeeded >= 3;
        case LevelIdea::LastKind:
            return p.keptForLast >= 0;
        case LevelIdea::LongRun:
            return p.longRun.needed;
    }
    return false;
}

std::string Features::Reason(const std::string& shape) const {
    std::vector<std::string> parts;
    if (trap) parts.push_back("trap");
    if (cascade) parts.push_back("cascade");
    if (border) parts.push_back("border column");
    if (dropIn) parts.push_back("drop-in");
    parts.push_back(shape);
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

Features Analyse(const Level& level) {
    Features f;
    Board b = StartBoard(level);
    Settle(b);
    const int w = b.width;
    std::vector<int> heights;
    // Heights and the trap test describe the start board, so both must come before the solution is
    // replayed on b.
    for (int x = 1; x + 1 < w; ++x) {
        int y = 0;
        while (y < b.height && b.At(x, y) != kEmpty) ++y;
        heights.push_back(y);
        f.tallest = std::max(f.tallest, y);
    }
    f.symmetric = std::equal(heights.begin(), heights.end(), heights.rbegin());
    // A trap: a first move that clears something yet leaves a kind that can never vanish.
    for (const Move& m : CandidateMoves(b)) {
        Board c = b;
        Exchange(c, m);
        if (Settle(c) > 0 && LowerBound(c) < 0) {
            f.trap = true;
            break;
        }
    }
    for (const Move& m : level.solution) {
        const int dx = StepOf(m.dir).dx;
        // Moves count playable columns from 0, so -1 and sizeX are the border columns; the board's
        // own index is one higher.
        const int tx = m.x + dx;
        if (m.x < 0 || m.x >= level.sizeX || tx < 0 || tx >= level.sizeX) f.border = true;
        // Sideways into an empty cell with nothing under it: the block drops.
        if (dx != 0 && b.Inside(tx + 1, m.y) && b.At(tx + 1, m.y) == kEmpty && m.y > 0 &&
            b.At(tx + 1, m.y - 1) == kEmpty)
            f.dropIn = true;
        // The tests above need the board before the move. Settle must run for each move even once
        // cascade is set, or the next move would act on an unsettled board.
        Exchange(b, m);
        if (Settle(b) >= 2) f.cascade = true;
    }
    return f;
}

std::string DescribeShape(const Board& b) {
    std::vector<int> h;
    for (int x = 1; x + 1 < b.width; ++x) {
        int y = 0;
        while (y < b.height && b.At(x, y) != kEmpty) ++y;
        h.push_back(y);
    }
    const int w = static_cast<int>(h.size());
    const bool sym = std::equal(h.begin(), h.end(), h.rbegin());
    const int maxH = *std::max_element(h.begin(), h.end());
    const int minH = *std::min_element(h.begin(), h.end());
    bool rising = true, falling = true;
    for (int x = 1; x < w; ++x) {
        rising = rising && h[x] >= h[x - 1];
        falling = falling && h[x] <= h[x - 1];
    }
    int gaps = 0;
    for (int x = 0; x < w; ++x) gaps += h[x] == 0;
    // The first match wins, so the order matters. Heights 3, 0, 3 are twin towers, 3, 1, 1, 3 a
    // valley, 0, 2, 3, 2, 0 a tower and 1, 2, 3, 2, 1 a pyramid. Heights 0, 1, 3 have a gap and
    // become towers before the stairs test sees them. A mesa is what symmetry leaves over, such as
    // 1, 3, 2, 3, 1.
    if (maxH == minH) return "wall";
    if (sym && w >= 3 && h[0] == maxH && h[w - 1] == maxH && h[w / 2] < maxH)
        return w == 3 || gaps > 0 ? "twin towers" : "valley";
    if (sym && h[w / 2] == maxH && h[0] < maxH) return gaps > 0 ? "tower" : "pyramid";
    if (gaps > 0 && maxH >= 3) return "towers";
    if (rising || falling) return "stairs";
    if (sym) return "mesa";
    return "skyline";
}

Candidate MakeCandidate(const Board& board, const SolveResult& solve, const std::string& shape) {
    Candidate c;
    c.level.sizeX = board.PlayableWidth();
    // Column heights never grow (a block only rises by swapping with one above it), so rows
    // above the tallest column are dead space; one is kept as headroom.
    int tallest = 0;
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y)
            if (board.At(x, y) != kEmpty) tallest = std::max(tallest, y + 1);
    // A board of 8 rows whose tallest column is 5 becomes a level of 6 rows, so the size can be
    // less than the one asked for.
    c.level.sizeY = std::min(board.height, tallest + 1);
    c.level.blocks = BlocksOf(board);
    c.level.solution = solve.solution;
    c.solve = solve;
    // Replays the level, so size, blocks and solution must be set first.
    c.features = Analyse(c.level);
    c.shape = shape;
    return c;
}

double CandidateScore(const Candidate& c) {
    const Features& f = c.features;
    // Each doubling of the number of shortest solutions costs 2.5: 1 gives 0, 4 gives -5. The max
    // keeps a count of 0 from reaching the logarithm.
    double score = -2.5 * std::log2(static_cast<double>(std::max<std::uint64_t>(1, c.solve.solutionsAtMin)));
    score += f.trap ? 2.0 : 0;
    score += f.cascade ? 2.0 : 0;
    score += f.border ? 1.5 : 0;
    score += f.symmetric ? 1.5 : 0;
    score += f.dropIn ? 0.5 : 0;
    score += c.shape == "skyline" ? 0 : 0.5;
    // Harder to find is better, up to what the proof in CI can afford.
    score += 0.4 * std::log10(1.0 + static_cast<double>(c.solve.states));
    // At this limit the search bonus is about 2.56 (0.4 * 6.4), so taking off 6 outweighs it.
    if (c.solve.states > 2500000) score -= 6;
    return score;
}

bool HasReason(const Candidate& c) {
    const Features& f = c.features;
    // A drop-in alone is not a reason, though it adds to the score.
    return f.trap || f.cascade || f.border || f.symmetric || c.solve.solutionsAtMin == 1;
}

std::vector<Candidate> Generate(const GenerateSpec& request, const std::function<void(const std::string&)>& log) {
    std::mutex lock;
    std::map<std::uint64_t, Candidate> found;
    std::set<std::string> seen;
    std::atomic<std::uint64_t> next{0};
    std::atomic<int> unique{0};
    auto worker = [&] {
        for (;;) {
            // Attempts are handed out in order and a worker finishes the one it took before it
            // stops here. So once enough boards are found, all lower attempts still get their
            // result, and the first count boards by attempt do not depend on the number of
            // threads.
            if (unique.load() >= request.count) return;
            const std::uint64_t attempt = next++;
            if (attempt >= static_cast<std::uint64_t>(request.maxAttempts)) return;
            // Each attempt has its own generator, so its board does not depend on which thread
            // runs it. Seed 2, attempt 5 starts from 2000011. Adding or reordering draws from rng
            // changes the boards that recorded seeds give.
            std::mt19937_64 rng(request.seed * 1000003ull + attempt);
            Board b;
            Shape shape;
            if (!PatternBoard(request, rng, b, shape)) continue;
            const int h = LowerBound(b);
            if (h < 0 || h > request.moves) continue;
            // Drawn with a pattern is not enough: the classifier must name it.
            if (request.pattern != Pattern::None && ClassifyPattern(b, request.moves).pattern != request.pattern)
                continue;
            SolveOptions options;
            options.maxStates = request.maxStates;
            if (request.beamWidth > 0) {
                if (BeamLength(b, request.moves, request.beamWidth) != request.moves) continue;
                // Nothing shorter: the rounds below the last are a small part of the whole search.
                const SolveResult shorter = Solve(b, request.moves - 1, options);
                // An aborted search proves nothing, so the board is dropped like one with a
                // shorter solution.
                if (shorter.aborted || shorter.minMoves >= 0) continue;
            }
            const SolveResult s = Solve(b, request.moves, options);
            if (s.aborted || s.minMoves != request.moves) continue;
            Candidate c = MakeCandidate(b, s, DescribeShape(b));
            // Measuring runs only when some limit asks for it; measured tells the caller whether
            // players is filled.
            if (request.idea != LevelIdea::None || request.maxKeepShare < 1.0 || request.trapOrSetup ||
                request.maxGreedy < 1.0) {
                // Measured on the board as drawn: the level's start board is the same blocks.
                c.players = MeasurePlayers(b, request.moves, request.maxPlayerStates, false);
                c.measured = true;
                const PlayerMeasures& p = c.players;
                if (p.aborted || !NeedsIdea(p, request.idea) || p.KeepShare() > request.maxKeepShare + 1e-12 ||
                    (request.trapOrSetup && !p.TrapOrSetup()) ||
                    (request.maxGreedy < 1.0 && p.GreedyStars() >= request.maxGreedy))
                    continue;
            }
            c.attempt = attempt;
            c.seed = request.seed;
            // The lock covers only the bookkeeping, so searches run in parallel while log is
            // called by one thread at a time.
            std::lock_guard<std::mutex> guard(lock);
            if (seen.insert(BoardIdentity(b)).second) ++unique;
            found.emplace(attempt, std::move(c));
            if (log)
                log("  found " + std::to_string(unique.load()) + "/" + std::to_string(request.count) + " (attempt " +
                    std::to_string(attempt) + ")");
        }
    };
    std::vector<std::thread> threads;
    // The calling thread is a worker too, so jobs of 0 or 1 start no extra thread.
    for (int t = 1; t < std::max(1, request.jobs); ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    // In attempt order, so the same seed gives the same levels whatever the thread count.
    std::vector<Candidate> out;
    std::set<std::string> kept;
    for (auto& [attempt, c] : found) {
        // Threads may have found more than count boards; the later attempts are cut here. Fewer
        // are returned when maxAttempts ran out first.
        if (static_cast<int>(out.size()) >= request.count) break;
        if (kept.insert(BoardIdentity(StartBoard(c.level))).second) out.push_back(std::move(c));
    }
    return out;
}

}  // namespace Quillmoor::Levels
