// quillmoor-synth: renders score files into sound files at build time.
//   quillmoor-synth SCORE.json OUT.wav|OUT.ogg
//   quillmoor-synth --out-dir DIR [--plain-seams] SCORE.json...   (loops as DIR/<name>.ogg, others .wav)
//   quillmoor-synth --measure FILE.wav|FILE.ogg...
// Every file written or measured gets one line of figures: loudness, true peak, the loudness
// behind a small speaker, and for a loop how its seam came through the encoder.
#include "tools/synth/Loudness.h"
#include "tools/synth/Master.h"
#include "tools/synth/Ogg.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/ScoreParser.h"
#include "tools/synth/Seam.h"
#include "tools/synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quillmoor::Synth;

// The exit status 2 marks a wrong command line, apart from the 1 that main returns when a job
// fails.
int Usage() {
    std::cerr << "usage: quillmoor-synth SCORE.json OUT.wav|OUT.ogg\n"
                 "       quillmoor-synth --out-dir DIR [--plain-seams] SCORE.json...\n"
                 "       quillmoor-synth --measure FILE.wav|FILE.ogg...\n";
    return 2;
}

// A fresh Outcome is a failure, so the jobs below only fill in the line and return early on an
// error; ok is set once the result stands. The flag later decides whether the line goes to stdout
// or stderr.
struct Outcome {
    bool ok = false;
    std::string line;  // figures, or the error
};

std::string Fixed(double v, int decimals = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string FiguresLine(const Audio& a, bool loop) {
    const Figures f = Loudness::Measure(a, loop);
    std::string s = Fixed(f.integrated) + " LUFS";
    if (!loop) {
        std::size_t first = 0, last = 0;
        Loudness::SoundingSpan(a, first, last);
        // The span is half open, so its length is a plain difference: frames 0 to 11025 at 44100
        // Hz print as 0.25 s.
        s += " over " + Fixed(static_cast<double>(last - first) / a.sampleRate, 2) + " s";
    }
    s += ", true peak " + Fixed(f.truePeak) + " dBTP, small speaker " + Fixed(f.smallSpeaker) + " LUFS";
    if (!loop)
        s += ", onset " + Fixed(Loudness::OnsetSeconds(a) * 1000) + " ms, tail " + Fixed(Loudness::TailDb(a)) + " dB";
    return s;
}

std::string SeamLine(const SeamFigures& f) {
    return "seam: frames " + std::to_string(f.frameDifference) + ", error " + Fixed(f.errorDb) + " dB, above 6 kHz " +
           Fixed(f.brightnessDb) + " dB, step " + Fixed(f.stepRatio, 2) + " of the largest near it";
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The size is compared first because the subtraction is unsigned and would wrap round for a
    // string shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string SizeText(const std::string& path) {
    // With an error code file_size does not throw, so a size that cannot be read shows as "?" and
    // the figures are still printed.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? "?" : Fixed(static_cast<double>(bytes) / 1024.0) + " KiB";
}

// Parses and renders the score, then lets the extension of outPath choose the way out: anything
// but .ogg is mastered once and written as WAV, while .ogg goes through rounds of mastering,
// encoding and decoding until the decoded peak fits.
Outcome RenderOne(const std::string& scorePath, const std::string& outPath, bool plainSeams) {
    Outcome o;
    const ParseResult parsed = ScoreParser::ParseFile(scorePath);
    if (!parsed.score) {
        o.line = parsed.error;
        return o;
    }
    const Score& score = *parsed.score;
    Audio audio = Renderer::Render(score);
    const std::string name = std::filesystem::path(outPath).filename().string();
    std::string error;
    if (!EndsWith(outPath, ".ogg")) {
        // A loudness of 0 in the score turns mastering off, and the sound keeps the peak level
        // that the renderer gave it.
        if (score.loudness != 0) Master::Normalise(audio, score.loop, score.loudness, -1.05);
        if (!Wav::Write(outPath, audio, error)) {
            o.line = error;
            return o;
        }
        o.ok = true;
        o.line = name + ": " + FiguresLine(audio, score.loop) + ", " + SizeText(outPath);
        return o;
    }
    // The codec moves peaks a little: master with room, then check what decodes.
    double ceiling = -1.5;
    std::vector<std::uint8_t> bytes;
    std::optional<Decoded> decoded;
    Audio mastered = audio;
    for (int round = 0; round < 4; ++round) {
        // Each round starts again from the untouched render. Mastering the previous round's result
        // would limit audio that was limited already.
        mastered = audio;
        if (score.loudness != 0) Master::Normalise(mastered, score.loop, score.loudness, ceiling);
        bytes = Ogg::Encode(mastered, score.loop);
        // An encoder that refuses the format returns no bytes, and that too ends here, as a failed
        // decode.
        decoded = Ogg::Decode(bytes, error);
        if (!decoded) {
            o.line = outPath + ": " + error;
            return o;
        }
        // Only the frames that play are measured; the context round a loop is left out.
        const double tp = Loudness::TruePeak(decoded->Loop(), score.loop);
        if (tp <= -1.0 || score.loudness == 0) break;
        // Lowers the ceiling by the overshoot and a little more. A decoded peak of -0.7 dBTP gives
        // 0.35, so a ceiling of -1.5 becomes -1.85 for the next round.
        ceiling -= tp + 1.0 + 0.05;
    }
    if (!Ogg::Write(outPath, bytes, error)) {
        o.line = error;
        return o;
    }
    o.ok = true;
    // The figures describe what decodes from the bytes just written, not the mastered audio that
    // went into the encoder.
    const Audio played = decoded->Loop();
    o.line = name + ": " + FiguresLine(played, score.loop) + ", " + SizeText(outPath);
    if (score.loop) {
        o.line += "; " + SeamLine(Seam::Measure(mastered, played));
        if (plainSeams) {
            std::string e;
            // This second encode, without context, serves the comparison alone and is not written
            // to disk. If it fails to decode, its figures are left out and the outcome stays ok.
            if (auto plain = Ogg::Decode(Ogg::Encode(mastered, true, Ogg::kQuality, false), e))
                o.line += "; plain encode " + SeamLine(Seam::Measure(mastered, plain->Loop()));
        }
    }
    return o;
}

Outcome MeasureOne(const std::string& path) {
    Outcome o;
    std::string error;
    Audio audio;
    bool loop = false;
    if (EndsWith(path, ".ogg")) {
        // A file that cannot be opened yields no bytes, so it is reported through the decoder's
        // error.
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = Ogg::Decode(bytes, error);
        if (!d) {
            o.line = path + ": " + error;
            return o;
        }
        // Here the file itself tells: a LOOPLENGTH tag above zero makes it a loop, and Loop() then
        // drops the context on both sides.
        loop = d->loopLength > 0;
        audio = d->Loop();
    } else {
        if (!Wav::Read(path, audio, error)) {
            o.line = error;
            return o;
        }
        // A WAV says nothing of looping: music is what runs longer than any effect.
        loop = audio.Frames() > static_cast<std::size_t>(audio.sampleRate) * 10;
    }
    o.ok = true;
    o.line = std::filesystem::path(path).filename().string() + ": " + FiguresLine(audio, loop) + ", " + SizeText(path);
    return o;
}

// Runs the jobs on every core and prints their lines in order.
template <class Job>
bool RunAll(const std::vector<std::string>& items, Job job) {
    // hardware_concurrency may return 0 when the count is unknown. At least one worker is needed,
    // or the loop below would never advance.
    const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Outcome> outcomes(items.size());
    // Works in batches: ten items on four cores run as 4, 4 and 2, and a batch starts when the
    // slowest job of the one before has finished.
    for (std::size_t from = 0; from < items.size(); from += workers) {
        std::vector<std::future<Outcome>> running;
        for (std::size_t i = from; i < std::min(items.size(), from + workers); ++i)
            running.push_back(std::async(std::launch::async, job, items[i]));
        // get() waits for each job and rethrows what it threw. Storing by index keeps the order of
        // the arguments, whichever job ends first.
        for (std::size_t i = 0; i < running.size(); ++i) outcomes[from + i] = running[i].get();
    }
    bool ok = true;
    for (const Outcome& o : outcomes) {
        (o.ok ? std::cout : std::cerr) << (o.ok ? "" : "quillmoor-synth: ") << o.line << "\n";
        ok = ok && o.ok;
    }
    return ok;
}

std::string StemOf(const std::string& scorePath) {
    std::string name = std::filesystem::path(scorePath).filename().string();
    // The longer suffix has to come first, since ".json" fits both: "town.score.json" must become
    // "town", not "town.score".
    for (const char* suffix : {".score.json", ".json"}) {
        const std::string s = suffix;
        // The strict comparison keeps a file named just ".json" from ending up with an empty name.
        if (name.size() > s.size() && EndsWith(name, s)) {
            name.resize(name.size() - s.size());
            break;
        }
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return args.empty() ? Usage() : (Usage(), 0);
    if (args[0] == "--measure") {
        if (args.size() < 2) return Usage();
        return RunAll({args.begin() + 1, args.end()}, MeasureOne) ? 0 : 1;
    }
    if (args[0] == "--out-dir") {
        // Also guards the read of args[2] below.
        if (args.size() < 3) return Usage();
        const std::filesystem::path dir = args[1];
        std::size_t first = 2;
        const bool plainSeams = args[first] == "--plain-seams";
        if (plainSeams) ++first;
        if (first >= args.size()) return Usage();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::cerr << "quillmoor-synth: " << dir.string() << ": " << ec.message() << "\n";
            return 1;
        }
        // The job runs on several threads at once and holds dir and plainSeams by reference. That
        // works because it only reads them and RunAll waits for its jobs before it returns.
        auto job = [&](const std::string& scorePath) {
            // The format follows the score: loops stream as Ogg Vorbis, one-shots stay WAV.
            const ParseResult parsed = ScoreParser::ParseFile(scorePath);
            if (!parsed.score) return Outcome{false, parsed.error};
            const bool loop = parsed.score->loop;
            const std::string stem = StemOf(scorePath);
            std::error_code rm;
            // A score changed from loop to one-shot would otherwise leave both files side by side.
            // A missing file is no error here, and the result in rm is ignored.
            std::filesystem::remove(dir / (stem + (loop ? ".wav" : ".ogg")), rm);  // a file from an older build
            // RenderOne parses the score again; the parse above only settles the format.
            return RenderOne(scorePath, (dir / (stem + (loop ? ".ogg" : ".wav"))).string(), plainSeams);
        };
        return RunAll({args.begin() + first, args.end()}, job) ? 0 : 1;
    }
    if (args.size() != 2) return Usage();
    const Outcome o = RenderOne(args[0], args[1], false);
    (o.ok ? std::cout : std::cerr) << (o.ok ? "" : "quillmoor-synth: ") << o.line << "\n";
    return o.ok ? 0 : 1;
}
