// Colour patterns of start boards; see Patterns.h for what each name means.
#include "tools/levels/Patterns.h"

#include <array>
#include <map>

#include "tools/levels/Solver.h"

namespace Quillmoor::Levels {

namespace {

// Takes x as a playable column and has GridX turn it into the grid column that At expects, so the
// pattern code below counts from the first playable column and leaves the border columns out.
std::uint8_t Cell(const Board& b, int x, int y) { return b.At(Board::GridX(x), y); }

// The tile at (tx, ty) with kinds renamed in reading order, or "" when a cell is empty or the
// arrangement holds one kind only or every kind once (any colours would match that).
std::string Canonical(const Board& b, int tx, int ty, int tw, int th) {
    std::array<int, kEmpty + 1> name;
    name.fill(-1);
    std::array<int, kEmpty + 1> count{};
    std::string s;
    int kinds = 0;
    for (int y = ty; y < ty + th; ++y)
        for (int x = tx; x < tx + tw; ++x) {
            const std::uint8_t k = Cell(b, x, y);
            if (k == kEmpty) return {};
            // Letters go out in order of first sight, reading rows from ty upwards. A 2x2 tile
            // with 3 5 in its lower row and 5 3 above becomes "abba", and so does any other pair
            // of kinds laid out that way, which lets copies in different colours compare equal.
            if (name[k] < 0) name[k] = kinds++;
            ++count[k];
            s += static_cast<char>('a' + name[k]);
        }
    bool repeated = false;
    for (int c : count) repeated = repeated || c >= 2;
    return kinds >= 2 && repeated ? s : std::string();
}

}  // namespace

std::string PatternName(Pattern p) {
    switch (p) {
        case Pattern::Mirror:
            return "mirror";
        case Pattern::Motif:
            return "motif";
        case Pattern::Misleading:
            return "misleading";
        case Pattern::None:
            break;
    }
    return {};
}

// None is not among the candidates, so an empty name returns false. `out` is written on a match
// and otherwise keeps the caller's value.
bool ParsePattern(const std::string& name, Pattern& out) {
    for (Pattern p : {Pattern::Mirror, Pattern::Motif, Pattern::Misleading})
        if (name == PatternName(p)) {
            out = p;
            return true;
        }
    return false;
}

bool IsMirror(const Board& b) {
    const int w = b.PlayableWidth();
    if (w < 2 || CountBlocks(b) < kMinPatternBlocks) return false;
    // Reading both halves fills the swap both ways, so a consistent one is its own inverse.
    std::array<int, kEmpty + 1> swap;
    swap.fill(-1);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < b.height; ++y) {
            const std::uint8_t a = Cell(b, x, y), c = Cell(b, w - 1 - x, y);
            // The outline has to mirror as well: a block facing an empty cell ends the test before
            // any kinds are compared.
            if ((a == kEmpty) != (c == kEmpty)) return false;
            if (a == kEmpty) continue;
            // The first sighting of a kind fixes its partner and later ones must agree. With an
            // odd width the middle column faces itself, so its kinds must stand for themselves: a
            // 2 there means a 2 on the left needs a 2 on the right.
            if (swap[a] < 0) swap[a] = c;
            if (swap[a] != c) return false;
        }
    return true;
}

bool IsMotif(const Board& b, std::string* detail) {
    const int w = b.PlayableWidth(), blocks = CountBlocks(b);
    if (blocks < kMinPatternBlocks) return false;
    int bestCover = 0;
    for (int th = 1; th <= 4 && th <= b.height; ++th)
        for (int tw = 1; tw <= 4 && tw <= w; ++tw) {
            const int cells = tw * th;
            if (cells < 4) continue;
            // Only the column offset of the tile grid varies; its rows start at the floor. A tile
            // two wide is tried from columns 0 and 1, and columns left over at the sides join no
            // copy.
            for (int ox = 0; ox < tw; ++ox) {
                std::map<std::string, int> copies;
                for (int tx = ox; tx + tw <= w; tx += tw)
                    for (int ty = 0; ty + th <= b.height; ty += th) {
                        const std::string c = Canonical(b, tx, ty, tw, th);
                        if (!c.empty()) ++copies[c];
                    }
                for (const auto& [tile, n] : copies) {
                    const int cover = n * cells;
                    // Integer form of "two thirds of the blocks": three 2x2 copies cover 12,
                    // enough for 18 blocks (36 against 36) but not for 19 (36 against 38). Equal
                    // cover keeps the earlier find, so the lower and then the narrower tile wins.
                    if (n < (cells >= 6 ? 2 : 3) || 3 * cover < 2 * blocks || cover <= bestCover) continue;
                    bestCover = cover;
                    if (detail) *detail = std::to_string(tw) + "x" + std::to_string(th) + " x" + std::to_string(n);
                }
            }
        }
    return bestCover > 0;
}

PatternInfo ClassifyPattern(const Board& start, int moves, std::uint64_t maxStates) {
    PatternInfo info;
    // Mirror is tested first, so a board that is both a mirror and a motif is reported as a
    // mirror, with an empty detail.
    if (IsMirror(start)) {
        info.pattern = Pattern::Mirror;
        return info;
    }
    if (IsMotif(start, &info.detail)) {
        info.pattern = Pattern::Motif;
        return info;
    }
    info.detail.clear();
    if (moves < 1) return info;
    // Every exchange of two neighbouring blocks that would make the pattern whole.
    const int w = start.PlayableWidth();
    Pattern shown = Pattern::None;
    std::string detail;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < start.height; ++y)
            for (Direction d : {Direction::Right, Direction::Up}) {
                // Right and Up alone reach each neighbouring pair once. The bounds test must come
                // before the cells are read, as the target can lie past the edge.
                const int tx = x + (d == Direction::Right), ty = y + (d == Direction::Up);
                if (tx >= w || ty >= start.height) continue;
                const std::uint8_t a = Cell(start, x, y), c = Cell(start, tx, ty);
                if (a == kEmpty || c == kEmpty || a == c) continue;
                // `whole` has the two colours swapped with nothing falling or vanishing, because
                // the pattern is judged as it looks before the board settles. `after` below plays
                // the same exchange for real.
                Board whole = start;
                whole.At(Board::GridX(x), y) = c;
                whole.At(Board::GridX(tx), ty) = a;
                std::string motif;
                const Pattern p = IsMirror(whole)          ? Pattern::Mirror
                                  : IsMotif(whole, &motif) ? Pattern::Motif
                                                           : Pattern::None;
                if (p == Pattern::None) continue;
                // The completion as the game plays it: it must clear, and lose.
                Board after = start;
                const Move m{x, y, d};
                Exchange(after, m);
                // One that clears nothing tempts no one; it only makes the pattern whole.
                if (Settle(after) == 0) continue;
                // A negative bound counts as unsolvable, so that completion is a loss without a
                // search. Otherwise the search gets moves + 1, the completion having used one of
                // the m + 2.
                if (LowerBound(after) >= 0) {
                    SolveOptions options;
                    options.maxStates = maxStates;
                    const SolveResult s = Solve(after, moves + 1, options);
                    // One completion that wins, or whose search was cut short, rules out a trap,
                    // and `info` still says None here.
                    if (s.aborted || s.minMoves >= 0) return info;
                }
                // A mirror, once found, is kept, while a motif gives way to any later find. The
                // loops go on regardless, since a later completion may still win.
                if (shown != Pattern::Mirror) {
                    shown = p;
                    detail = (p == Pattern::Motif ? motif + " " : std::string()) + "after " + std::to_string(x) + "," +
                             std::to_string(y) + (d == Direction::Right ? " right" : " up");
                }
            }
    if (shown != Pattern::None) {
        info.pattern = Pattern::Misleading;
        info.shown = shown;
        info.detail = detail;
    }
    return info;
}

}  // namespace Quillmoor::Levels
