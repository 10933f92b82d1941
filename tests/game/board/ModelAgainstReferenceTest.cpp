// The game on the board model against the rules as written: random boards and random gestures,
// each played through the real game screen (pointer events, settle loop, animations on the
// virtual clock), through the reference rules that walk block records pass by pass, and through
// the model's own Settle; the same still board and move count are required after every gesture.
// A second test holds the blocks' flags, positions and draw orders that the game copies from the
// model's trace to what the reference sets, call by call. A failure prints its seed;
// QM_DIFF_SEED=<seed> replays that case alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/board/Parcer.h"
#include "model/Board.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/ReferenceRules.h"

namespace M = Quillmoor::Model;
namespace Ref = QmTest::Reference;

namespace {

struct Case {
    int width = 0, height = 0;
    std::vector<M::Placed> blocks;
    std::vector<M::Move> moves;
};

// Small boards with few kinds so that lines, cascades, floating blocks and ready-made runs are
// common; gestures anywhere, border columns and empty cells included.
Case MakeCase(std::uint64_t seed) {
    Engine::Random r(seed);
    Case c;
    c.width = r.RangeInclusive(1, 6);
    c.height = r.RangeInclusive(1, 6);
    const int kinds = r.RangeInclusive(2, 4);
    const double fill = 0.3 + 0.6 * r.Unit();
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y)
            if (r.Unit() < fill) c.blocks.push_back({x, y, static_cast<M::Element>(r.Range(0, kinds))});
    const int moves = r.RangeInclusive(1, 4);
    for (int i = 0; i < moves; ++i)
        c.moves.push_back(
            {r.RangeInclusive(-1, c.width), r.Range(0, c.height), static_cast<M::Direction>(r.Range(0, 4))});
    return c;
}

std::string LevelText(const Case& c) {
    nlohmann::json j;
    j["size"] = {{"x", c.width}, {"y", c.height}};
    j["level_info"] = {{"pack_id", 1}, {"level_id", 7}, {"isTutorial", false}};
    // A long reference solution, so that no gesture sequence here counts as a loss.
    j["solution"] = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) j["solution"].push_back({{"x", 0}, {"y", 0}, {"direction", "none"}});
    j["board"] = nlohmann::json::array();
    for (const auto& b : c.blocks) j["board"].push_back({{"x", b.x}, {"y", b.y}, {"type", M::ElementName(b.type)}});
    return j.dump();
}

std::string Describe(std::uint64_t seed, const Case& c, std::size_t moveIndex) {
    std::ostringstream s;
    s << "seed " << seed << " (QM_DIFF_SEED=" << seed << "), board " << c.width << "x" << c.height << ", after gesture "
      << moveIndex << " of";
    for (const auto& m : c.moves) s << " (" << m.x << "," << m.y << "," << M::DirectionName(m.dir) << ")";
    s << "\nlevel: " << LevelText(c);
    return s.str();
}

std::string Show(const char* what, const std::vector<std::string>& rows) {
    std::string s = std::string(what) + ":\n";
    for (const auto& row : rows) s += "  " + row + "\n";
    return s;
}

// Plays one case on the running game screen; false on the first difference.
bool PlayCase(QmTest::BoardFixture& f, std::uint64_t seed, bool first) {
    const Case c = MakeCase(seed);
    const std::string text = LevelText(c);
    if (first) {
        f.Start(text);
    } else {
        // The next level on the same screen, as the game goes on from a won level.
        f.host.resources().OverrideText(Parcer::ResourceName(7), text);
        GameController& gc = f.controller();
        gc.ResetLevel();
        Parcer::Instance().SetModelJson(Parcer::Instance().LoadModels(7));
        gc.Init();
        gc.OnGameStarted();
        if (!f.Still()) {
            ADD_FAILURE() << "the start did not settle: " << f.err.str() << "\n" << Describe(seed, c, 0);
            return false;
        }
    }
    M::Board model = M::FromLevel(c.width, c.height, c.blocks);
    Ref::Grid reference(M::Rows(model));
    M::Settle(model);
    Ref::Settle(reference);
    if (f.Rows() != M::Rows(model) || reference.Rows() != M::Rows(model)) {
        ADD_FAILURE() << "start boards differ\n"
                      << Show("game", f.Rows()) << Show("reference", reference.Rows()) << Show("model", M::Rows(model))
                      << Describe(seed, c, 0);
        return false;
    }
    int accepted = 0, acceptedByReference = 0;
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const auto& m = c.moves[i];
        if (M::ApplyMove(model, m)) ++accepted;
        const M::Step step = M::StepOf(m.dir);
        if (Ref::Gesture(reference, M::Board::GridX(m.x), m.y, step.dx, step.dy)) ++acceptedByReference;
        if (!f.Swipe(m.x, m.y, M::DirectionName(m.dir)) || !f.Still()) {
            ADD_FAILURE() << f.err.str() << "\n" << Describe(seed, c, i);
            return false;
        }
        const auto game = f.Rows();
        const auto expected = M::Rows(model);
        if (game != expected || reference.Rows() != expected || f.controller().currentMove != accepted ||
            acceptedByReference != accepted) {
            std::ostringstream s;
            s << Show("game", game) << Show("reference", reference.Rows()) << Show("model", expected);
            s << "moves counted: game " << f.controller().currentMove << ", reference " << acceptedByReference
              << ", model " << accepted << "\n";
            ADD_FAILURE() << s.str() << Describe(seed, c, i);
            return false;
        }
    }
    return true;
}

TEST(ModelAgainstReference, SameStillBoardsAfterEveryGesture) {
    constexpr std::uint64_t kFirstSeed = 20261222;
    QmTest::BoardFixture f;
    f.host.log().StopCapture();  // a hundred thousand boards of log lines are of no use here
    if (const char* one = std::getenv("QM_DIFF_SEED")) {
        EXPECT_TRUE(PlayCase(f, std::strtoull(one, nullptr, 10), true));
        return;
    }
    const int count = std::max(200, static_cast<int>(100000 * QM_TEST_SCALE));
    for (int i = 0; i < count; ++i)
        if (!PlayCase(f, kFirstSeed + static_cast<std::uint64_t>(i), i == 0)) return;
}

// The grid as the reference sees it: each block's type, and the cell it stands in now as its id.
Ref::Grid Mirror(const GameController& gc, std::map<const Block*, int>& ids) {
    std::vector<std::string> rows(static_cast<std::size_t>(gc.arrayObjects.height()));
    ids.clear();
    for (int y = gc.arrayObjects.height() - 1; y >= 0; --y)
        for (int x = 0; x < gc.arrayObjects.width(); ++x) {
            const Block* b = gc.arrayObjects.at(x, y);
            ids[b] = x * gc.arrayObjects.height() + y;
            rows[static_cast<std::size_t>(gc.arrayObjects.height() - 1 - y)] +=
                b->type == Block::EBlockType::Empty ? '.' : static_cast<char>('0' + static_cast<int>(b->type));
        }
    return Ref::Grid(rows);
}

// Every block of the game where the reference has its record, with the same flags and targets.
std::string Compare(const GameController& gc, const Ref::Grid& ref, const std::map<const Block*, int>& ids) {
    std::ostringstream s;
    const float pitch = gc.CellPitch();
    for (int x = 0; x < ref.width(); ++x)
        for (int y = 0; y < ref.height(); ++y) {
            const Block* b = gc.arrayObjects.at(x, y);
            const Ref::Cell* r = ref.at(x, y);
            const bool same = ids.at(b) == r->id && b->x == x && b->y == y && b->isFall == r->isFall &&
                              b->isRebel == r->isRebel && b->isAnimation == r->isAnimation &&
                              b->toSortingOrder == r->toSortingOrder &&
                              b->toPos.x == pitch * static_cast<float>(r->toPosX) &&
                              b->toPos.y == pitch * static_cast<float>(r->toPosY);
            if (!same)
                s << "cell (" << x << ", " << y << "): game block from " << ids.at(b) << " fall " << b->isFall
                  << " rebel " << b->isRebel << " animation " << b->isAnimation << " order " << b->toSortingOrder
                  << "; reference from " << r->id << " fall " << r->isFall << " rebel " << r->isRebel << " animation "
                  << r->isAnimation << " order " << r->toSortingOrder << "\n";
        }
    return s.str();
}

TEST(ModelAgainstReference, TheBlocksGetTheFlagsTheReferenceSets) {
    QmTest::BoardFixture f;
    f.host.log().StopCapture();
    f.Start(QmTest::LevelFromRows({"......", "......", "......", "......", "......"}));
    GameController& gc = f.controller();
    const int trials = std::max(300, static_cast<int>(30000 * QM_TEST_SCALE));
    std::uint64_t seed = 777;
    if (const char* one = std::getenv("QM_DIFF_SEED")) seed = std::strtoull(one, nullptr, 10);
    for (int trial = 0; trial < trials; ++trial, ++seed) {
        Engine::Random r(seed);
        const int kinds = r.RangeInclusive(2, 3);
        const double fill = 0.2 + 0.7 * r.Unit();
        const float pitch = gc.CellPitch();
        // Any board, floating blocks and ready-made lines included, with fresh flags and targets.
        for (int x = 0; x < gc.arrayObjects.width(); ++x)
            for (int y = 0; y < gc.arrayObjects.height(); ++y) {
                Block* b = gc.arrayObjects.at(x, y);
                b->type =
                    r.Unit() < fill ? static_cast<Block::EBlockType>(r.Range(0, kinds)) : Block::EBlockType::Empty;
                b->isFall = b->isRebel = b->isAnimation = b->isDelete = false;
                b->toPos = {pitch * static_cast<float>(x), pitch * static_cast<float>(y)};
                b->toSortingOrder = y + x * gc.arrayObjects.height();
            }
        std::map<const Block*, int> ids;
        Ref::Grid ref = Mirror(gc, ids);
        const int what = r.Range(0, 3);
        std::string diff;
        if (what == 0) {
            const int x = r.Range(0, gc.arrayObjects.width()), y = r.Range(0, gc.arrayObjects.height());
            const int d = r.Range(0, 5);
            const int tx = x + (d == 0 ? -1 : d == 1 ? 1 : 0), ty = y + (d == 2 ? 1 : d == 3 ? -1 : 0);
            if (!gc.isValidate(tx, ty)) continue;
            const bool game = gc.SwitchBlocks(gc.arrayObjects.at(x, y), gc.arrayObjects.at(tx, ty));
            const bool expected = Ref::SwitchBlocks(ref, ref.at(x, y), ref.at(tx, ty));
            if (game != expected) diff = "SwitchBlocks answered " + std::to_string(game) + "\n";
        } else if (what == 1) {
            if (gc.Calculate() != Ref::Calculate(ref)) diff = "Calculate answered differently\n";
        } else {
            std::vector<int> before;
            for (int x = 0; x < ref.width(); ++x)
                for (int y = 0; y < ref.height(); ++y)
                    before.push_back(static_cast<int>(gc.arrayObjects.at(x, y)->type));
            const bool game = gc.DeleteObjects();
            if (game != Ref::DeleteObjects(ref)) diff = "DeleteObjects answered differently\n";
            // A block without a vanish animation becomes empty at once; one with it stays marked.
            for (int x = 0; x < ref.width(); ++x)
                for (int y = 0; y < ref.height(); ++y) {
                    const Block* b = gc.arrayObjects.at(x, y);
                    const bool marked = b->isDelete || (b->type == Block::EBlockType::Empty &&
                                                        before[static_cast<std::size_t>(x * ref.height() + y)] != 7);
                    if (marked != ref.at(x, y)->isDelete)
                        diff += "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") marked " +
                                std::to_string(marked) + "\n";
                }
        }
        diff += Compare(gc, ref, ids);
        if (!diff.empty()) {
            FAIL() << "seed " << seed << " (QM_DIFF_SEED=" << seed << "), operation " << what << "\n"
                   << Show("board after", Mirror(gc, ids).Rows()) << diff;
        }
    }
}

}  // namespace
