// Speed of the level proof: the rules model's move-and-settle step and whole-level searches
// on built-in levels from the first and the last pack.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/levels/LevelFile.h"
#include "tools/levels/Solver.h"

using namespace Quillmoor::Levels;

namespace {

Level Load(int number) {
    Level level;
    std::string error;
    LoadLevel(std::string(QM_SOURCE_DIR) + "/assets/Levels/Level_" + std::to_string(number) + ".json", level, error);
    return level;
}

void BM_MoveAndSettle(benchmark::State& state) {
    const Board start = StartBoard(Load(200));
    const auto moves = CandidateMoves(start);
    std::size_t i = 0;
    for (auto _ : state) {
        Board b = start;
        ApplyMove(b, moves[i++ % moves.size()]);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_MoveAndSettle);

void BM_ProveLevel(benchmark::State& state) {
    const Level level = Load(static_cast<int>(state.range(0)));
    const Board start = StartBoard(level);
    for (auto _ : state) benchmark::DoNotOptimize(Solve(start, static_cast<int>(level.solution.size())));
}
BENCHMARK(BM_ProveLevel)->Arg(30)->Arg(120)->Arg(230)->Unit(benchmark::kMillisecond);

}  // namespace
