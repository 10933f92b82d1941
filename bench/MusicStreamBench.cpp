// What streamed music costs: decoding a second of it (as a share of one core), reading a track's
// headers when the game loads its clips, and the heap a heard track holds while it streams,
// against the 16-bit samples each track took when it was decoded whole and kept.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/OggInfo.h"
#include "engine/audio/OggStream.h"

namespace {

const char* const kTracks[] = {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"};

std::filesystem::path Track(const char* name) {
    return std::filesystem::path(QM_BUILD_ASSETS_DIR) / "Sounds" / (std::string(name) + ".ogg");
}

void BM_DecodeOneSecondOfMusic(benchmark::State& state) {
    auto s = Engine::OggStream::Open(Track("Pack4"));
    if (!s) {
        state.SkipWithError("no built music; build the assets first");
        return;
    }
    const long rate = s->info().sampleRate;
    std::vector<float> out(static_cast<std::size_t>(1024 * s->info().channels));
    for (auto _ : state) {
        for (long done = 0; done < rate;) done += s->Read(out.data(), 1024, true);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of one core per second of music heard.
    state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeOneSecondOfMusic)->Unit(benchmark::kMicrosecond);

void BM_ReadTrackHeaders(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* t : kTracks) benchmark::DoNotOptimize(Engine::OggInfo::Read(Track(t)));
    }
    state.SetLabel("all nine tracks");
}
BENCHMARK(BM_ReadTrackHeaders)->Unit(benchmark::kMicrosecond);

void BM_HeapOfStreamingTracks(benchmark::State& state) {
    double held = 0, whole = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<Engine::OggStream>> open;
        whole = 0;
        std::vector<float> out(1024);
        for (const char* t : kTracks) {
            open.push_back(Engine::OggStream::Open(Track(t)));
            if (!open.back()) {
                state.SkipWithError("no built music");
                return;
            }
            open.back()->Read(out.data(), 1024, true);
            whole += static_cast<double>(open.back()->info().loopLength) * open.back()->info().channels * 2;
        }
        held = static_cast<double>(mallinfo2().uordblks - before);
    }
    state.counters["heap_per_stream_KiB"] = held / 9 / 1024;
    state.counters["decoded_whole_per_track_KiB"] = whole / 9 / 1024;
}
BENCHMARK(BM_HeapOfStreamingTracks)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
