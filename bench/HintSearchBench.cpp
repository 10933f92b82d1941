// The hint's search from boards a player reaches off the reference solution: on every built-in
// level, a few random walks that leave the reference at their first move, each searched for the
// shortest clear within the moves left for one star. Reports the time per search (median, 99th
// percentile, worst), the boards and table memory the budget allows and the most any search used.
//   build/release/bench/qm_HintSearchBench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "game/play/GameController.h"
#include "game/play/HintSearch.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"
#include "model/LevelReader.h"
#include "model/OffReference.h"

namespace Model = Quillmoor::Model;

namespace {

// One search to time: a starting board and the number of moves the search may use on it.
struct Sample {
    Model::Board board;
    int movesLeft = 0;
};

// The fixed seed repeats the same draws on each run, so timings from two builds can be compared.
// The walks share one generator, so another walksPerLevel also changes the walks of later levels.
std::vector<Sample> Samples(int walksPerLevel) {
    std::vector<Sample> out;
    std::mt19937 random(20261225);
    for (int level = 1; level <= 240; ++level) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/assets/Levels/Level_" + std::to_string(level) + ".json");
        std::stringstream text;
        text << in.rdbuf();
        Model::Level l;
        Model::LevelError error;
        // A level that cannot be read is passed over, so there may be fewer samples than levels
        // times walks.
        if (!Model::ReadLevel(text.str(), l, error)) continue;
        const int m = static_cast<int>(l.solution.size());
        for (int w = 0; w < walksPerLevel; ++w) {
            // Between 1 and m moves: with a solution of 5, the remainder is 0 to 4 and made is 1
            // to 5. The max keeps the divisor from being zero when the solution is empty.
            const int made = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, m)));
            const Model::OffReference walk = Model::WalkOffReference(l, made, random);
            // Walks that made no move or ended on a clear board leave nothing to search for. The
            // allowance is the reference length plus two, less the moves made: 5 + 2 - 3 leaves 4.
            if (walk.movesMade > 0 && !Model::IsClear(walk.board)) out.push_back({walk.board, m + 2 - walk.movesMade});
        }
    }
    return out;
}

// Building the samples stays outside the timed loop. The times are cleared at each iteration while
// the outcome counts add up, so the two describe the same searches only with the single iteration
// registered below.
void BM_HintFromOffPathBoards(benchmark::State& state) {
    const std::vector<Sample> samples = Samples(4);
    const HintBudget budget;
    std::vector<double> ms;
    std::uint64_t mostStates = 0;
    std::size_t tableBytes = 0;
    int found = 0, none = 0, out = 0;
    for (auto _ : state) {
        ms.clear();
        for (const Sample& s : samples) {
            const auto t0 = std::chrono::steady_clock::now();
            const HintResult r = FindShortestClear(s.board, s.movesLeft, budget);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            mostStates = std::max(mostStates, r.states);
            tableBytes = std::max(tableBytes, r.tableBytes);
            // Each comparison adds 0 or 1, sorting the searches by how they ended.
            found += r.outcome == HintResult::Outcome::Found;
            none += r.outcome == HintResult::Outcome::NoClear;
            out += r.outcome == HintResult::Outcome::OutOfBudget;
        }
    }
    std::sort(ms.begin(), ms.end());
    // Picks from the sorted times by rank, without interpolating: of 960 times, 0.99 gives 950.4
    // and so index 950. The min keeps the index in range for p = 1.
    auto pct = [&](double p) {
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
    };
    state.counters["boards"] = static_cast<double>(samples.size());
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["found"] = found;
    state.counters["no_clear"] = none;
    state.counters["out_of_budget"] = out;
    state.counters["budget_states"] = static_cast<double>(budget.maxStates);
    state.counters["most_states"] = static_cast<double>(mostStates);
    // The largest table of a single search, not a sum, turned from bytes into MiB.
    state.counters["table_MiB"] = static_cast<double>(tableBytes) / (1 << 20);
}
BENCHMARK(BM_HintFromOffPathBoards)->Unit(benchmark::kMillisecond)->Iterations(1);

// The game's frames while searches run beside them without pause, as a hint's search does: a
// level played back and forth (a move, then its undo) on the headless host, each frame timed.
void BM_FramesWhileSearching(benchmark::State& state) {
    const std::vector<Sample> samples = Samples(1);
    Engine::HeadlessHost host;
    Engine::HeadlessMixer mixer{host.world(), host.resources()};
    host.runtime().mixer = &mixer;
    RegisterGameContent(host.world());
    std::vector<double> frameMs;
    Quillmoor::Scenario::Driver d;
    d.world = &host.world();
    d.log = &host.log();
    d.mixer = &mixer;
    // The clock runs around StepFrame alone, so the runner's own work between frames is left out
    // of the frame times.
    d.stepFrame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        host.StepFrame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    };
    std::ostringstream out, err;
    Quillmoor::Scenario::Runner runner(d, out, err);
    Quillmoor::Scenario::Script start;
    start.startLevel = 9;
    start.prefs = {{"isRateUs", 1}};
    // Setup comes before the searcher starts, and frames it steps are dropped by the clear in the
    // timed loop.
    runner.Setup(start);
    std::string error;
    auto script = Quillmoor::Scenario::ParseScript(
        R"({"steps": [{"still": true}, {"swipe": [0, 0, "left"]}, {"still": true}, {"undo": true}, {"still": true}]})",
        ".", error);
    // Atomic because this thread sets it while the searcher reads it; it is also handed to the
    // search itself, not just tested between searches.
    std::atomic<bool> stop{false};
    // Goes round the samples until told to stop and discards the results, since only the load
    // matters. It relies on there being at least one sample, as the index is taken modulo their
    // number.
    std::thread searcher([&] {
        for (std::size_t i = 0; !stop; i = (i + 1) % samples.size())
            FindShortestClear(samples[i].board, samples[i].movesLeft, HintBudget{}, &stop);
    });
    for (auto _ : state) {
        frameMs.clear();
        // One script is parsed once and replayed; its closing undo and wait let the next round
        // start from the same position.
        for (int round = 0; round < 40; ++round) runner.Run(*script);
    }
    // The flag must be set before the join, or the searcher would loop forever; the join must come
    // before samples and stop go out of scope, as the thread uses both by reference.
    stop = true;
    searcher.join();
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["frames"] = static_cast<double>(frameMs.size());
    // The same rank rule as in the search benchmark: of 2000 frames, index 1980 once sorted.
    state.counters["p99_frame_ms"] =
        frameMs.empty() ? 0 : frameMs[std::min(frameMs.size() - 1, static_cast<std::size_t>(0.99 * frameMs.size()))];
    state.counters["max_frame_ms"] = frameMs.empty() ? 0 : frameMs.back();
}
// With one iteration, the frame counters cover all 40 rounds.
BENCHMARK(BM_FramesWhileSearching)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
