// Loading all 240 levels (read + parse + check) against only reading the same bytes the same way;
// the loader should cost at most three times the bare read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Resources.h"
#include "game/board/Parcer.h"
#include "model/Board.h"

namespace fs = std::filesystem;

namespace {

// 240 level files shaped like the built-in ones (one element per line, as the level tools write
// them): 8 x 10 boards with stacks of about 36 blocks and 3 to 8 solution moves.
class LevelFolder {
public:
    // The process id in the folder name keeps two benchmark runs at the same time from writing
    // into, or deleting, each other's levels.
    LevelFolder() : root_(fs::temp_directory_path() / ("qm-bench-levels-" + std::to_string(getpid()))) {
        fs::create_directories(root_ / "Levels");
        // A fixed seed, so the levels do not vary from run to run and timings of the same build
        // can be compared.
        std::mt19937 gen(240);
        namespace Model = Quillmoor::Model;
        for (int n = 1; n <= Parcer::CountLevels; ++n) {
            std::string text = "{\n  \"size\": {\"x\": 8, \"y\": 10},\n  \"level_info\": {\"pack_id\": ";
            // Thirty levels to a pack: level 30 gives 29 / 30 + 1 = 1, level 31 gives 2 and level
            // 240 gives 8.
            text += std::to_string((n - 1) / 30 + 1) + ", \"level_id\": " + std::to_string(n) +
                    ", \"isTutorial\": " + (n <= 3 ? "true" : "false") + "},\n  \"solution\": [";
            const int moves = 3 + static_cast<int>(gen() % 6);
            for (int m = 0; m < moves; ++m) {
                text += m ? ",\n    " : "\n    ";
                text += "{\"x\": " + std::to_string(gen() % 8) + ", \"y\": " + std::to_string(gen() % 6) +
                        ", \"direction\": \"" + Model::DirectionName(static_cast<Model::Direction>(gen() % 4)) + "\"}";
            }
            text += "\n  ],\n  \"board\": [";
            // Lives across all eight stacks, not per stack, so that only the very first block goes
            // without a leading comma and the array stays valid JSON.
            bool first = true;
            for (int x = 0; x < 8; ++x) {
                // Heights run from 2 to 7, 4.5 on average, which over 8 columns makes the 36
                // blocks or so; the tallest stack still fits under the 10 rows.
                const int height = 2 + static_cast<int>(gen() % 6);
                for (int y = 0; y < height; ++y) {
                    text += first ? "\n    " : ",\n    ";
                    text += "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"type\": \"" +
                            Model::ElementName(static_cast<Model::Element>(gen() % 7)) + "\"}";
                    first = false;
                }
            }
            text += "\n  ]\n}\n";
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before anything reads it.
            std::ofstream(root_ / "Levels" / ("Level_" + std::to_string(n) + ".json"), std::ios::binary) << text;
        }
    }
    ~LevelFolder() { fs::remove_all(root_); }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// The files are written on the first call and shared by both benchmarks. Each calls this before
// its timed loop, so writing is never measured, and the folder is deleted when the static is
// destroyed at normal exit.
const LevelFolder& Folder() {
    static LevelFolder folder;
    return folder;
}

void BareRead(benchmark::State& state) {
    const fs::path root = Folder().Root();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter shows the bytes of one pass over the
        // levels and not a sum that grows with the iteration count.
        bytes = 0;
        for (int n = 1; n <= Parcer::CountLevels; ++n) {
            // Opening at the end lets tellg give the size, so the text is allocated once; seekg
            // then goes back for the read.
            std::ifstream in(root / "Levels" / ("Level_" + std::to_string(n) + ".json"),
                             std::ios::binary | std::ios::ate);
            std::string text(static_cast<std::size_t>(in.tellg()), '\0');
            in.seekg(0);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BareRead)->Unit(benchmark::kMicrosecond);

void LoadModels(benchmark::State& state) {
    Engine::Log log;
    log.SetEcho(false);
    Engine::Random random(1);
    Engine::MemoryPreferenceStore prefs;
    Engine::Resources resources(Folder().Root());
    Engine::Runtime runtime;
    runtime.log = &log;
    runtime.random = &random;
    runtime.prefs = &prefs;
    runtime.resources = &resources;
    // Declared last so that it ends first, while the log, random, preferences and resources the
    // runtime points to still exist.
    Engine::ScopedRuntime scope(runtime);
    for (auto _ : state) {
        for (int n = 1; n <= Parcer::CountLevels; ++n) {
            Parcer::ModelPtr model = Parcer::Instance().LoadModels(n);
            // This marks the run as failed but does not leave the function: the remaining levels
            // of this pass are still tried.
            if (!model) state.SkipWithError("a generated level did not load");
            benchmark::DoNotOptimize(model.get());
        }
    }
}
BENCHMARK(LoadModels)->Unit(benchmark::kMicrosecond);

}  // namespace
