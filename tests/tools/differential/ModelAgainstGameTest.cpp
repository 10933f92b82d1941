// The level tools' rules model against the game itself: random boards and random gestures, each
// played through the real game screen (pointer events, settle loop, animations on the virtual
// clock) and through the model, with the same still board required after every gesture.
// A failure prints the seed of its board; QM_DIFF_SEED=<seed> replays that board alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/board/Parcer.h"
#include "tests/support/BoardFixture.h"
#include "model/Board.h"

namespace Lv = Quillmoor::Model;

namespace {

struct Case {
    int width = 0, height = 0;
    std::vector<Lv::Placed> blocks;
    std::vector<Lv::Move> moves;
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
            if (r.Unit() < fill) c.blocks.push_back({x, y, static_cast<Lv::Element>(r.Range(0, kinds))});
    const int moves = r.RangeInclusive(1, 4);
    for (int i = 0; i < moves; ++i)
        c.moves.push_back(
            {r.RangeInclusive(-1, c.width), r.Range(0, c.height), static_cast<Lv::Direction>(r.Range(0, 4))});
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
    for (const auto& b : c.blocks) j["board"].push_back({{"x", b.x}, {"y", b.y}, {"type", Lv::ElementName(b.type)}});
    return j.dump();
}

std::string Describe(std::uint64_t seed, const Case& c, std::size_t moveIndex) {
    std::ostringstream s;
    s << "seed " << seed << " (QM_DIFF_SEED=" << seed << "), board " << c.width << "x" << c.height << ", after gesture "
      << moveIndex << " of";
    for (const auto& m : c.moves) s << " (" << m.x << "," << m.y << "," << Lv::DirectionName(m.dir) << ")";
    s << "\nlevel: " << LevelText(c);
    return s.str();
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
    Lv::Board model = Lv::FromLevel(c.width, c.height, c.blocks);
    Lv::Settle(model);
    if (f.Rows() != Lv::Rows(model)) {
        ADD_FAILURE() << "start boards differ\n" << Describe(seed, c, 0);
        return false;
    }
    int accepted = 0;
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const auto& m = c.moves[i];
        if (Lv::ApplyMove(model, m)) ++accepted;
        if (!f.Swipe(m.x, m.y, Lv::DirectionName(m.dir)) || !f.Still()) {
            ADD_FAILURE() << f.err.str() << "\n" << Describe(seed, c, i);
            return false;
        }
        const auto game = f.Rows();
        const auto expected = Lv::Rows(model);
        if (game != expected || f.controller().currentMove != accepted) {
            std::ostringstream s;
            s << "game board:\n";
            for (auto& row : game) s << "  " << row << "\n";
            s << "model board:\n";
            for (auto& row : expected) s << "  " << row << "\n";
            s << "moves counted: game " << f.controller().currentMove << ", model " << accepted << "\n";
            ADD_FAILURE() << s.str() << Describe(seed, c, i);
            return false;
        }
    }
    return true;
}

TEST(ModelAgainstGame, SameStillBoardsAfterEveryGesture) {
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

}  // namespace
