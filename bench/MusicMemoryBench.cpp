// The memory the real mixer (SDL_mixer on its dummy driver) holds once every music track has
// been heard in turn, as over a whole game: the streamed Ogg Vorbis files against the same music
// as WAV files, which the mixer decodes whole (or maps) and keeps. Resident memory is read from
// /proc/self/status before and after; each track is heard for a fifth of a second.
#include <benchmark/benchmark.h>

#ifdef QM_HAVE_SDL_MIXER
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggStream.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlMixer.h"
#include "engine/platform/Resources.h"

namespace fs = std::filesystem;

namespace {

const char* const kTracks[] = {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"};

double ResidentMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The built music as 16-bit WAV loops, the form the game shipped it in before it streamed.
fs::path WavCopy() {
    const fs::path dir = fs::temp_directory_path() / ("qm-bench-wav-" + std::to_string(getpid()));
    fs::create_directories(dir / "Sounds");
    for (const char* t : kTracks) {
        auto s = Engine::OggStream::Open(fs::path(QM_BUILD_ASSETS_DIR) / "Sounds" / (std::string(t) + ".ogg"));
        if (!s) continue;
        const auto frames = static_cast<std::uint32_t>(s->info().loopLength);
        const auto ch = static_cast<std::uint32_t>(s->info().channels),
                   rate = static_cast<std::uint32_t>(s->info().sampleRate);
        std::vector<float> pcm(static_cast<std::size_t>(frames) * ch);
        for (long done = 0; done < static_cast<long>(frames);)
            done += s->Read(pcm.data() + static_cast<std::size_t>(done) * ch, static_cast<long>(frames) - done, true);
        std::ofstream out(dir / "Sounds" / (std::string(t) + ".wav"), std::ios::binary);
        out << "RIFF";
        Put(out, 36 + frames * ch * 2, 4);
        out << "WAVEfmt ";
        Put(out, 16, 4), Put(out, 1, 2), Put(out, ch, 2), Put(out, rate, 4), Put(out, rate * ch * 2, 4),
            Put(out, ch * 2, 2), Put(out, 16, 2);
        out << "data";
        Put(out, frames * ch * 2, 4);
        for (float v : pcm)
            Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.f))), 2);
    }
    return dir;
}

void HearEveryTrack(benchmark::State& state, const fs::path& root) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::HeadlessHost host;
    Engine::Resources resources(root);
    double growth = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        {
            Engine::SdlMixer mixer(resources);
            std::vector<Engine::VoiceId> voices;
            for (const char* t : kTracks)
                voices.push_back(mixer.Play(*mixer.LoadClip(std::string("Sounds/") + t), 0, false, true));
            for (Engine::VoiceId v : voices) {
                mixer.SetVolume(v, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                mixer.SetVolume(v, 0);
            }
            growth = ResidentMiB() - before;
        }
    }
    state.counters["resident_growth_MiB"] = growth;
}

void BM_AllTracksHeard_Streamed(benchmark::State& state) { HearEveryTrack(state, QM_BUILD_ASSETS_DIR); }
BENCHMARK(BM_AllTracksHeard_Streamed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AllTracksHeard_DecodedWhole(benchmark::State& state) {
    const fs::path dir = WavCopy();
    HearEveryTrack(state, dir);
    fs::remove_all(dir);
}
BENCHMARK(BM_AllTracksHeard_DecodedWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
