// Seam figures on the first channel; the game's music is mono.
#include "tools/synth/Seam.h"

#include "tools/synth/Loudness.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Synth {
namespace {

constexpr std::size_t kHalf = 1024;

// The frames [at - half, at + half) of channel 0, round the loop, as a mono clip.
Audio Around(const Audio& a, std::size_t at, std::size_t half) {
    Audio out;
    out.sampleRate = a.sampleRate;
    out.channels = 1;
    const std::size_t frames = a.Frames(), ch = static_cast<std::size_t>(a.channels);
    for (std::size_t i = 0; i < 2 * half; ++i)
        out.samples.push_back(a.samples[((at + frames - half + i) % frames) * ch]);
    return out;
}

double Energy(const Audio& a, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t n = from; n < to; ++n) e += static_cast<double>(a.samples[n]) * a.samples[n];
    return e;
}

}  // namespace

SeamFigures Seam::Measure(const Audio& rendered, const Audio& decoded) {
    SeamFigures f;
    const std::size_t frames = rendered.Frames();
    f.frameDifference = static_cast<long long>(decoded.Frames()) - static_cast<long long>(frames);
    if (frames < 8 * kHalf || decoded.Frames() < frames) return f;
    const std::size_t rc = static_cast<std::size_t>(rendered.channels), dc = static_cast<std::size_t>(decoded.channels);
    auto errorAt = [&](std::size_t n) {
        return static_cast<double>(decoded.samples[n * dc]) - rendered.samples[n * rc];
    };
    double whole = 0, seam = 0;
    for (std::size_t n = 0; n < frames; ++n) whole += errorAt(n) * errorAt(n);
    for (std::size_t i = 0; i < 2 * kHalf; ++i) {
        const double e = errorAt((frames - kHalf + i) % frames);
        seam += e * e;
    }
    const double meanWhole = whole / static_cast<double>(frames), meanSeam = seam / (2.0 * kHalf);
    f.errorDb = 10.0 * std::log10((meanSeam + 1e-20) / (meanWhole + 1e-20));
    // Energy above 6 kHz, decoded against rendered, in a window round `at`: twice the window is
    // high-passed and only its middle counted, so the filter has settled.
    auto brightness = [&](std::size_t at) {
        Audio r = Around(rendered, at, 2 * kHalf), d = Around(decoded, at, 2 * kHalf);
        r = Loudness::HighPass(Loudness::HighPass(r, 6000.0, false), 6000.0, false);
        d = Loudness::HighPass(Loudness::HighPass(d, 6000.0, false), 6000.0, false);
        return 10.0 * std::log10((Energy(d, kHalf, 3 * kHalf) + 1e-20) / (Energy(r, kHalf, 3 * kHalf) + 1e-20));
    };
    // The coder brightens every quiet top end a little; what counts is the seam against the rest.
    constexpr int kPoints = 16;
    double elsewhere = 0;
    for (int i = 1; i <= kPoints; ++i) elsewhere += brightness(frames * static_cast<std::size_t>(i) / (kPoints + 1));
    f.brightnessDb = brightness(0) - elsewhere / kPoints;
    // The jump from the last frame to the first against the largest jump within 256 frames of
    // it: a click stands far above the music round it, a clean seam at or under 1.
    const double wrap = std::abs(static_cast<double>(decoded.samples[0]) - decoded.samples[(frames - 1) * dc]);
    double nearby = 0;
    for (std::size_t i = 1; i < 512; ++i) {
        const std::size_t n = (frames - 256 + i) % frames, p = (n + frames - 1) % frames;
        if (n == 0) continue;
        nearby = std::max(nearby, std::abs(static_cast<double>(decoded.samples[n * dc]) - decoded.samples[p * dc]));
    }
    f.stepRatio = wrap / std::max(nearby, 1e-9);
    return f;
}

}  // namespace Quillmoor::Synth
