// Shaped random boards, filtered by the solver: kept only when the shortest solution is exact.
#include "tools/levels/Generator.h"

#include <algorithm>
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

constexpr Shape kShapes[] = {Shape::Pyramid,    Shape::Valley, Shape::Stairs, Shape::Towers,
                             Shape::TwinTowers, Shape::Mesa,   Shape::Wall,   Shape::Scatter};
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
                p[x] = mid + 1 - d;
                break;
            case Shape::Valley:
                p[x] = d + 1;
                break;
            case Shape::Stairs:
                p[x] = x + 1;
                break;
            case Shape::Towers:
                p[x] = x % 2 == 0 ? 3 : 0.01;
                break;
            case Shape::TwinTowers:
                p[x] = (x == 0 || x == w - 1) ? 4 : (w > 3 && d < 1) ? 1.2 : 0.7;
                break;
            case Shape::Mesa:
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
    while (left > 0) {
        int best = -1;
        double bestScore = -1;
        for (int x = 0; x < w; ++x) {
            const bool pair = Symmetric(s) && x != w - 1 - x;
            if (height[x] >= h || (pair && x > w - 1 - x)) continue;
            if (pair && left < 2) continue;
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

bool RandomBoard(const GenerateSpec& request, std::mt19937_64& rng, Board& out, Shape& shape) {
    shape = request.anyShape ? kShapes[rng() % std::size(kShapes)] : request.shape;
    std::vector<int> elements = request.elements;
    if (elements.empty())
        for (int k = 0; k < request.kinds; ++k) elements.push_back(k);
    std::vector<std::uint8_t> bag;
    std::vector<int> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        int n = 3;
        const bool extra = static_cast<int>(i) < request.extraBlocks;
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
    std::unordered_set<std::uint64_t> seen{frontier[0].hash};
    std::vector<Node> next;
    for (int depth = 1; depth <= maxMoves; ++depth) {
        next.clear();
        for (const Node& n : frontier)
            for (const Move& m : CandidateMoves(n.board)) {
                Node c{n.board, 0, 0, 0};
                Exchange(c.board, m);
                SettleAfter(c.board, m);
                if (IsClear(c.board)) return depth;
                c.bound = LowerBound(c.board);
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
constexpr LevelIdea kIdeas[] = {LevelIdea::Border, LevelIdea::Cascade3, LevelIdea::LastKind, LevelIdea::LongRun};
constexpr const char* kIdeaNames[] = {"border", "cascade3", "lastkind", "longrun"};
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

bool NeedsIdea(const PlayerMeasures& p, LevelIdea idea) {
    switch (idea) {
        case LevelIdea::None:
            return true;
        case LevelIdea::Border:
            return p.border.needed;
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
        const int tx = m.x + dx;
        if (m.x < 0 || m.x >= level.sizeX || tx < 0 || tx >= level.sizeX) f.border = true;
        // Sideways into an empty cell with nothing under it: the block drops.
        if (dx != 0 && b.Inside(tx + 1, m.y) && b.At(tx + 1, m.y) == kEmpty && m.y > 0 &&
            b.At(tx + 1, m.y - 1) == kEmpty)
            f.dropIn = true;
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
    c.level.sizeY = std::min(board.height, tallest + 1);
    c.level.blocks = BlocksOf(board);
    c.level.solution = solve.solution;
    c.solve = solve;
    c.features = Analyse(c.level);
    c.shape = shape;
    return c;
}

double CandidateScore(const Candidate& c) {
    const Features& f = c.features;
    double score = -2.5 * std::log2(static_cast<double>(std::max<std::uint64_t>(1, c.solve.solutionsAtMin)));
    score += f.trap ? 2.0 : 0;
    score += f.cascade ? 2.0 : 0;
    score += f.border ? 1.5 : 0;
    score += f.symmetric ? 1.5 : 0;
    score += f.dropIn ? 0.5 : 0;
    score += c.shape == "skyline" ? 0 : 0.5;
    // Harder to find is better, up to what the proof in CI can afford.
    score += 0.4 * std::log10(1.0 + static_cast<double>(c.solve.states));
    if (c.solve.states > 2500000) score -= 6;
    return score;
}

bool HasReason(const Candidate& c) {
    const Features& f = c.features;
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
            if (unique.load() >= request.count) return;
            const std::uint64_t attempt = next++;
            if (attempt >= static_cast<std::uint64_t>(request.maxAttempts)) return;
            std::mt19937_64 rng(request.seed * 1000003ull + attempt);
            Board b;
            Shape shape;
            if (!RandomBoard(request, rng, b, shape)) continue;
            const int h = LowerBound(b);
            if (h < 0 || h > request.moves) continue;
            SolveOptions options;
            options.maxStates = request.maxStates;
            if (request.beamWidth > 0) {
                if (BeamLength(b, request.moves, request.beamWidth) != request.moves) continue;
                // Nothing shorter: the rounds below the last are a small part of the whole search.
                const SolveResult shorter = Solve(b, request.moves - 1, options);
                if (shorter.aborted || shorter.minMoves >= 0) continue;
            }
            const SolveResult s = Solve(b, request.moves, options);
            if (s.aborted || s.minMoves != request.moves) continue;
            Candidate c = MakeCandidate(b, s, DescribeShape(b));
            if (request.idea != LevelIdea::None || request.maxKeepShare < 1.0 || request.trapOrSetup) {
                // Measured on the board as drawn: the level's start board is the same blocks.
                c.players = MeasurePlayers(b, request.moves, request.maxPlayerStates, false);
                c.measured = true;
                const PlayerMeasures& p = c.players;
                if (p.aborted || !NeedsIdea(p, request.idea) || p.KeepShare() > request.maxKeepShare + 1e-12 ||
                    (request.trapOrSetup && !p.TrapOrSetup()))
                    continue;
            }
            c.attempt = attempt;
            c.seed = request.seed;
            std::lock_guard<std::mutex> guard(lock);
            if (seen.insert(BoardIdentity(b)).second) ++unique;
            found.emplace(attempt, std::move(c));
            if (log)
                log("  found " + std::to_string(unique.load()) + "/" + std::to_string(request.count) + " (attempt " +
                    std::to_string(attempt) + ")");
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::max(1, request.jobs); ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    // In attempt order, so the same seed gives the same levels whatever the thread count.
    std::vector<Candidate> out;
    std::set<std::string> kept;
    for (auto& [attempt, c] : found) {
        if (static_cast<int>(out.size()) >= request.count) break;
        if (kept.insert(BoardIdentity(StartBoard(c.level))).second) out.push_back(std::move(c));
    }
    return out;
}

}  // namespace Quillmoor::Levels
