// Iterative deepening with memoised path counts; see Solver.h for what is proven.
#include "tools/levels/Solver.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quillmoor::Levels {

namespace {

// 3 bits per symbol: each column's blocks bottom-up, then a terminator.
constexpr int kKeyWords = 4;
constexpr int kMaxSymbols = kKeyWords * 64 / 3;

struct Key {
    std::uint64_t w[kKeyWords];
    bool operator==(const Key& o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
    bool operator<(const Key& o) const {
        for (int i = 0; i < kKeyWords; ++i)
            if (w[i] != o.w[i]) return w[i] < o.w[i];
        return false;
    }
};

struct KeyWriter {
    Key key{};
    int bit = 0;
    void Put(std::uint64_t symbol) {
        const int word = bit >> 6, off = bit & 63;
        key.w[word] |= symbol << off;
        if (off > 61 && word + 1 < kKeyWords) key.w[word + 1] |= symbol >> (64 - off);
        bit += 3;
    }
};

void PutColumn(KeyWriter& k, const Board& b, int x) {
    const std::uint8_t* col = &b.cells[x * kMaxHeight];
    int y = 0;
    while (y < b.height && col[y] != kEmpty) k.Put(col[y++]);
    k.Put(kEmpty);
}

// Mirror images share one entry: the rules are symmetric, so both have the same counts.
Key CanonicalKey(const Board& b) {
    KeyWriter a, m;
    for (int x = 0; x < b.width; ++x) {
        PutColumn(a, b, x);
        PutColumn(m, b, b.width - 1 - x);
    }
    return m.key < a.key ? m.key : a.key;
}

std::uint64_t Mix(const Key& k) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t w : k.w) {
        h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

struct Entry {
    Key key;
    std::uint64_t count;  // sequences of at most exactDepth moves that clear
    std::int8_t exactDepth;
    std::int8_t zeroDepth;  // no sequence of at most this many moves clears
    bool used;
};

class Table {
public:
    Table() { entries_.resize(1 << 12); }
    Entry* Find(const Key& k, std::uint64_t h) {
        std::size_t mask = entries_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Entry& e = entries_[i];
            if (!e.used) return nullptr;
            if (e.key == k) return &e;
        }
    }
    Entry& Insert(const Key& k, std::uint64_t h) {
        if ((size_ + 1) * 10 > entries_.size() * 7) Grow();
        std::size_t mask = entries_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Entry& e = entries_[i];
            if (!e.used) {
                e = Entry{k, 0, -1, -1, true};
                ++size_;
                return e;
            }
            if (e.key == k) return e;
        }
    }
    std::size_t Size() const { return size_; }

private:
    void Grow() {
        std::vector<Entry> old(entries_.size() * 2);
        old.swap(entries_);
        const std::size_t mask = entries_.size() - 1;
        for (const Entry& e : old) {
            if (!e.used) continue;
            for (std::size_t i = Mix(e.key) & mask;; i = (i + 1) & mask)
                if (!entries_[i].used) {
                    entries_[i] = e;
                    break;
                }
        }
    }
    std::vector<Entry> entries_;
    std::size_t size_ = 0;
};

// Every exchange of a still board, without allocating: at most one per vertical and one per
// horizontal pair of cells.
struct MoveList {
    int count = 0;
    std::array<Move, 2 * kCells> moves;
    void Add(Move m) { moves[static_cast<std::size_t>(count++)] = m; }
};

void Candidates(const Board& b, MoveList& out) {
    out.count = 0;
    std::array<int, kMaxWidth> top{};
    for (int x = 0; x < b.width; ++x) {
        int y = 0;
        while (y < b.height && b.At(x, y) != kEmpty) ++y;
        top[static_cast<std::size_t>(x)] = y;
    }
    for (int x = 0; x < b.width; ++x) {
        const int px = x - kBorderColumns;
        // Down onto the block below: the upper block of each unequal vertical pair.
        for (int y = 1; y < top[static_cast<std::size_t>(x)]; ++y)
            if (b.At(x, y) != b.At(x, y - 1)) out.Add({px, y, Direction::Down});
        if (x + 1 >= b.width) continue;
        const int rows = std::max(top[static_cast<std::size_t>(x)], top[static_cast<std::size_t>(x + 1)]);
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t l = b.At(x, y), r = b.At(x + 1, y);
            if (l == r) continue;
            if (l != kEmpty)
                out.Add({px, y, Direction::Right});
            else
                out.Add({px + 1, y, Direction::Left});
        }
    }
}

std::uint64_t AddSat(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Cheapest column shift that lines up three blocks of one kind, vertically or horizontally.
int TripleCost(int a, int b, int c) {
    const int vertical = c - a;
    const int p = a, q = b - 1, r = c - 2;
    const int horizontal = std::max({p, q, r}) - std::min({p, q, r});
    return std::min(vertical, horizontal);
}

// LowerBound, but it may stop and answer limit + 1 as soon as the bound is known to pass limit.
// With `settled`, each column's blocks end at its first empty cell.
int Bound(const Board& b, int limit, bool settled) {
    // Columns of each kind's blocks, in rising order; a searchable board has fewer blocks than
    // its key has symbols.
    std::array<std::array<std::int8_t, kMaxSymbols>, kElementKinds> xs;
    std::array<int, kElementKinds> n{};
    bool any = false;
    for (int x = 0; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y) {
            const std::uint8_t t = b.At(x, y);
            if (t == kEmpty) {
                if (settled) break;
                continue;
            }
            any = true;
            if (n[t] < kMaxSymbols) xs[t][static_cast<std::size_t>(n[t]++)] = static_cast<std::int8_t>(x);
        }
    if (!any) return 0;
    for (int k = 0; k < kElementKinds; ++k)
        if (n[k] == 1 || n[k] == 2) return -1;
    int best = 1, sum = 0;
    for (int k = 0; k < kElementKinds; ++k) {
        if (n[k] == 0) continue;
        const auto& v = xs[static_cast<std::size_t>(k)];
        int cost = 1 << 20;
        // A triple spanning s columns costs at least min(s, s - 2): wider ones cannot win.
        for (int i = 0; i < n[k] && cost > 0; ++i)
            for (int l = i + 2; l < n[k] && cost > 0; ++l) {
                const int span = v[static_cast<std::size_t>(l)] - v[static_cast<std::size_t>(i)];
                if (span >= 2 && span - 2 >= cost) break;
                for (int j = i + 1; j < l && cost > 0; ++j)
                    cost = std::min(cost, TripleCost(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)],
                                                     v[static_cast<std::size_t>(l)]));
            }
        best = std::max(best, cost);
        sum += cost;
        if (best > limit || (sum + 1) / 2 > limit) return limit + 1;
    }
    return std::max(best, (sum + 1) / 2);
}

class Search {
public:
    Search(const SolveOptions& o) : options_(o) {}

    std::uint64_t Dfs(const Board& s, int r) {
        std::uint64_t total = 0;
        MoveList moves;
        Candidates(s, moves);
        for (int i = 0; i < moves.count; ++i) {
            if (Stopped()) return 0;
            const Move m = moves.moves[static_cast<std::size_t>(i)];
            Board c = s;
            Exchange(c, m);
            SettleAfter(c, m);
            ++states_;
            total = AddSat(total, Value(c, r - 1));
        }
        return total;
    }

    // Sequences of at most r moves that clear c.
    std::uint64_t Value(const Board& c, int r) {
        if (IsClear(c)) return 1;
        if (r <= 0) return 0;
        // Every board the search meets is settled.
        const int h = Bound(c, r, true);
        if (h < 0 || h > r) return 0;
        const Key k = CanonicalKey(c);
        const std::uint64_t hash = Mix(k);
        if (Entry* e = table_.Find(k, hash)) {
            if (e->exactDepth == r) return e->count;
            if (e->zeroDepth >= r) return 0;
        }
        const std::uint64_t n = Dfs(c, r);
        if (Stopped()) return 0;
        Entry& e = table_.Insert(k, hash);
        if (n == 0) e.zeroDepth = static_cast<std::int8_t>(std::max<int>(e.zeroDepth, r));
        e.exactDepth = static_cast<std::int8_t>(r);
        e.count = n;
        return n;
    }

    bool Stopped() {
        if (options_.maxStates && states_ > options_.maxStates) aborted_ = true;
        return aborted_;
    }

    std::uint64_t states_ = 0;
    bool aborted_ = false;

private:
    const SolveOptions& options_;
    Table table_;
};

}  // namespace

int LowerBound(const Board& b) { return Bound(b, std::numeric_limits<int>::max(), false); }

std::vector<Move> CandidateMoves(const Board& b) {
    MoveList list;
    Candidates(b, list);
    return {list.moves.begin(), list.moves.begin() + list.count};
}

SolveResult Solve(const Board& startIn, int maxMoves, const SolveOptions& options) {
    SolveResult result;
    Board start = startIn;
    Settle(start);
    if (IsClear(start)) {
        result.minMoves = 0;
        result.solutionsAtMin = 1;
        return result;
    }
    if (CountBlocks(start) + start.width > kMaxSymbols) {
        result.aborted = true;
        result.error = "board too large to search (" + std::to_string(CountBlocks(start)) + " blocks)";
        return result;
    }
    // Depths live in one byte of the table.
    if (maxMoves > kMaxSearchMoves) {
        result.aborted = true;
        result.error = "more than " + std::to_string(kMaxSearchMoves) + " moves cannot be searched";
        return result;
    }
    const int h = LowerBound(start);
    if (h < 0) return result;
    Search search(options);
    for (int bound = std::max(1, h); bound <= maxMoves; ++bound) {
        const std::uint64_t n = search.Dfs(start, bound);
        if (search.aborted_) break;
        if (n == 0) continue;
        result.minMoves = bound;
        result.solutionsAtMin = n;
        // Walk down one path; every value on it is already in the table.
        Board s = start;
        for (int r = bound; r >= 1; --r) {
            for (const Move& m : CandidateMoves(s)) {
                Board c = s;
                Exchange(c, m);
                SettleAfter(c, m);
                if (search.Value(c, r - 1) > 0) {
                    result.solution.push_back(m);
                    s = c;
                    break;
                }
            }
        }
        break;
    }
    result.states = search.states_;
    if (search.aborted_) {
        result.aborted = true;
        result.error = "search stopped after " + std::to_string(options.maxStates) + " boards";
        result.minMoves = -1;
        result.solution.clear();
    }
    return result;
}

}  // namespace Quillmoor::Levels
