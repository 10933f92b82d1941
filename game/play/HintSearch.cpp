/*
 * Finds the shortest run of moves that clears a board, or shows that none fits in the moves left.
 * FindShortestClear raises the depth one move at a time and calls Search::Dive at each, so the
 * first clear found is also the shortest. Dive tries the candidate moves recursively and cuts
 * branches with ClearLowerBound and with a table of boards that already failed, which is kept from
 * one depth to the next. Running out of budget or being cancelled ends the search without a
 * NoClear verdict, and callers must keep the two apart.
 */
#include "game/play/HintSearch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace Model = Quillmoor::Model;

namespace {

struct Key {
    std::uint64_t a = 0, b = 0;
    bool operator==(const Key&) const = default;
};

Key KeyOf(const Model::Board& board) {
    Key k{Model::Hash(board), 0xcbf29ce484222325ull};
    // A second, independent hash: a false match could hide a clear, so two must agree.
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            // The position is mixed in with the element, so equal blocks in different cells give
            // different values: cell (1, 2) adds 39 * 131 = 5109 to its element plus one.
            k.b ^= board.At(x, y) + 1u + static_cast<std::uint64_t>(x * 37 + y) * 131u;
            k.b *= 0x100000001b3ull;
        }
    return k;
}

// Boards shown not to clear within `depth` moves. Open addressing, fixed size: once it is three
// quarters full nothing more is kept, which costs time but never a clear.
class Table {
public:
    explicit Table(std::size_t entries) {
        // The size is rounded up to a power of two, 3000 entries to 4096, because the probes wrap
        // with a bit mask instead of a division.
        std::size_t size = 1;
        while (size < entries) size <<= 1;
        slots_.resize(size);
    }
    int Depth(const Key& k) const {
        for (std::size_t i = Start(k);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            // An empty slot ends the probe: entries are never removed, so the key would have been
            // placed here or earlier.
            if (s.depth < 0) return -1;
            if (s.key == k) return s.depth;
        }
    }
    // A board already stored keeps the larger depth, and can still be raised after new boards are
    // turned away. With 4096 slots that begins at 3072 entries.
    void Note(const Key& k, int depth) {
        for (std::size_t i = Start(k);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.depth < 0) {
                if (used_ * 4 >= slots_.size() * 3) return;
                s = {k, static_cast<std::int32_t>(depth)};
                ++used_;
                return;
            }
            if (s.key == k) {
                s.depth = std::max<std::int32_t>(s.depth, depth);
                return;
            }
        }
    }
    std::size_t Bytes() const { return slots_.size() * sizeof(Slot); }

private:
    struct Slot {
        Key key;
        std::int32_t depth = -1;
    };
    std::size_t Start(const Key& k) const { return static_cast<std::size_t>(k.a ^ (k.b >> 17)) & (slots_.size() - 1); }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Every move that changes a still board, each exchange once: right onto a different block or
// into an empty cell, left only into an empty cell, down onto a different block. Up is the down
// of the block above, and up into an empty cell is refused.
int Candidates(const Model::Board& b, std::array<Model::Move, Model::kCells * 3>& out) {
    // A cell gives at most three moves, which is what the array's size of kCells * 3 allows for.
    int n = 0;
    for (int gx = 0; gx < b.width; ++gx)
        for (int gy = 0; gy < b.height; ++gy) {
            const std::uint8_t c = b.At(gx, gy);
            if (c == Model::kEmpty) break;  // a still board has nothing above an empty cell
            // Moves carry playable columns, so a block standing in the left border gets a negative
            // x.
            const int px = gx - Model::kBorderColumns;
            if (gx + 1 < b.width && b.At(gx + 1, gy) != c) out[n++] = {px, gy, Model::Direction::Right};
            if (gx > 0 && b.At(gx - 1, gy) == Model::kEmpty) out[n++] = {px, gy, Model::Direction::Left};
            if (gy > 0 && b.At(gx, gy - 1) != c) out[n++] = {px, gy, Model::Direction::Down};
        }
    return n;
}

// One depth-limited search whose counters and table last over all depths, so maxStates limits the
// whole search and not each depth. The budget is held by reference and must outlive the object.
// Once out_ is set it stays set.
class Search {
public:
    Search(const HintBudget& budget, const std::atomic<bool>* cancel)
        : budget_(budget), cancel_(cancel), table_(budget.tableEntries) {}

    // True when a clear of at most `depth` moves was found; `path_` then holds it.
    bool Dive(const Model::Board& board, int depth) {
        // Tested before the depth, so a clear made by the very last move still counts.
        if (Model::IsClear(board)) return true;
        if (depth == 0 || out_) return false;
        const int bound = ClearLowerBound(board);
        if (bound < 0 || bound > depth) return false;
        const Key key = KeyOf(board);
        // A board that failed with 5 moves left also fails with 3, but one that failed with 3 must
        // be searched again for 5.
        if (table_.Depth(key) >= depth) return false;
        std::array<Model::Move, Model::kCells * 3> moves;
        const int n = Candidates(board, moves);
        for (int i = 0; i < n; ++i) {
            // The cancel flag is read only at every 1024th state, to keep the atomic load out of
            // most iterations.
            if (++states_ > budget_.maxStates || (cancel_ != nullptr && (states_ & 1023) == 0 && cancel_->load())) {
                out_ = true;
                return false;
            }
            // Each move is tried on a copy, so a refused exchange or a failed branch leaves the
            // board untouched for the next one.
            Model::Board next = board;
            if (!Model::Accepted(Model::Exchange(next, moves[i]))) continue;
            Model::SettleAfter(next, moves[i]);
            path_.push_back(moves[i]);
            if (Dive(next, depth - 1)) return true;
            path_.pop_back();
            // Leaves before the note below: a branch that was cut short proves nothing, and
            // storing it would hide a clear from later depths.
            if (out_) return false;
        }
        table_.Note(key, depth);
        return false;
    }

    std::vector<Model::Move> path_;
    std::uint64_t states_ = 0;
    bool out_ = false;
    const HintBudget& budget_;
    const std::atomic<bool>* cancel_;
    Table table_;
};

}  // namespace

// Gives the least number of moves a clear could take: 0 for an empty board, -1 when some kind has
// only one or two blocks left. It counts sideways distance alone and ignores rows, so the true
// number may be higher.
int ClearLowerBound(const Model::Board& board) {
    std::array<std::array<int, Model::kMaxWidth>, Model::kElementKinds> columns{};
    std::array<int, Model::kElementKinds> counts{};
    for (int gx = 0; gx < board.width; ++gx)
        for (int gy = 0; gy < board.height; ++gy) {
            const std::uint8_t c = board.At(gx, gy);
            if (c < Model::kElementKinds) {
                ++columns[c][static_cast<std::size_t>(gx)];
                ++counts[c];
            }
        }
    int worst = 0, sum = 0;
    bool any = false;
    for (int k = 0; k < Model::kElementKinds; ++k) {
        if (counts[static_cast<std::size_t>(k)] == 0) continue;
        if (counts[static_cast<std::size_t>(k)] < 3) return -1;
        any = true;
        const auto& col = columns[static_cast<std::size_t>(k)];
        int best = std::numeric_limits<int>::max();
        // Tries each window of three neighbouring columns and adds up how far the nearest three
        // blocks are from it. Blocks in columns 2, 3 and 6 cost 2 with the window at 3 to 5, one
        // step each for columns 2 and 6.
        for (int lo = 0; lo + 2 < board.width; ++lo) {
            // The three blocks nearest to columns lo .. lo + 2, each its distance in columns.
            int cost = 0, taken = 0;
            auto take = [&](int gx, int d) {
                if (gx < 0 || gx >= board.width || taken >= 3) return;
                // Takes no more than are still needed, so a tall column cannot count beyond three
                // blocks.
                const int here = std::min(col[static_cast<std::size_t>(gx)], 3 - taken);
                taken += here;
                cost += here * d;
            };
            take(lo, 0);
            take(lo + 1, 0);
            take(lo + 2, 0);
            for (int d = 1; taken < 3 && d < board.width; ++d) {
                take(lo - d, d);
                take(lo + 2 + d, d);
            }
            best = std::min(best, cost);
        }
        worst = std::max(worst, best);
        sum += best;
    }
    if (!any) return 0;
    // One exchange shifts at most two blocks by a column each, so the summed distance is halved
    // and rounded up. Kinds that need 2, 2 and 1 sum to 5 and give 3, more than the worst single
    // kind's 2.
    return std::max({1, worst, (sum + 1) / 2});
}

// Kinds with one or two blocks left, the same condition that makes ClearLowerBound return -1;
// kinds already gone are not listed.
std::vector<Model::Element> StrandedKinds(const Model::Board& board) {
    std::vector<Model::Element> out;
    const auto counts = Model::CountKinds(board);
    for (int k = 0; k < Model::kElementKinds; ++k)
        if (counts[static_cast<std::size_t>(k)] == 1 || counts[static_cast<std::size_t>(k)] == 2)
            out.push_back(static_cast<Model::Element>(k));
    return out;
}

HintResult FindShortestClear(const Model::Board& start, int maxMoves, const HintBudget& budget,
                             const std::atomic<bool>* cancel) {
    HintResult r;
    Search search(budget, cancel);
    r.tableBytes = search.table_.Bytes();
    // A board that is already clear is Found with an empty move list.
    if (Model::IsClear(start)) {
        r.outcome = HintResult::Outcome::Found;
        return r;
    }
    const int bound = ClearLowerBound(start);
    if (bound < 0 || bound > maxMoves) {
        r.outcome = HintResult::Outcome::NoClear;
        return r;
    }
    // Starting at the bound skips depths that cannot succeed: with a bound of 3 and 5 moves left,
    // only 3, 4 and 5 are tried.
    for (int depth = std::max(1, bound); depth <= maxMoves; ++depth) {
        if (cancel != nullptr && cancel->load()) {
            r.states = search.states_;
            return r;
        }
        search.path_.clear();
        if (search.Dive(start, depth)) {
            r.outcome = HintResult::Outcome::Found;
            r.moves = search.path_;
            r.states = search.states_;
            return r;
        }
        // The outcome keeps its initial value here, since an unfinished depth is no proof.
        if (search.out_) {
            r.states = search.states_;
            return r;
        }
    }
    // Reached only when every depth up to maxMoves was searched to its end.
    r.outcome = HintResult::Outcome::NoClear;
    r.states = search.states_;
    return r;
}
