// Normalising by loudness rather than peak: every track sits at the same level to the ear, and
// the limiter catches the few peaks that the gain would push past the ceiling.
#include "tools/synth/Master.h"

#include "tools/synth/Loudness.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Synth {

void Master::Limit(Audio& a, bool loop, double ceiling) {
    const std::size_t frames = a.Frames(), ch = static_cast<std::size_t>(a.channels);
    if (frames == 0) return;
    std::vector<double> g(frames, 1.0);
    for (std::size_t n = 0; n < frames; ++n) {
        double p = 0;
        for (std::size_t c = 0; c < ch; ++c) p = std::max(p, static_cast<double>(std::abs(a.samples[n * ch + c])));
        if (p > ceiling) g[n] = ceiling / p;
    }
    // Exponential ease both ways (2 ms before a peak, 60 ms after it), run twice round a loop so
    // that the seam is treated like the middle. The gain never rises above what a sample needs.
    const double attack = std::exp(-1.0 / (0.002 * a.sampleRate));
    const double release = std::exp(-1.0 / (0.060 * a.sampleRate));
    const int passes = loop ? 2 : 1;
    std::vector<double> need = g;
    for (int pass = 0; pass < passes; ++pass) {
        double prev = loop && pass > 0 ? g[frames - 1] : 1.0;
        for (std::size_t n = 0; n < frames; ++n) {
            prev = std::min(need[n], prev * release + (1.0 - release));
            g[n] = std::min(g[n], prev);
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        double next = loop && pass > 0 ? g[0] : 1.0;
        for (std::size_t n = frames; n-- > 0;) {
            next = std::min(g[n], next * attack + (1.0 - attack));
            g[n] = next;
        }
    }
    for (std::size_t n = 0; n < frames; ++n)
        for (std::size_t c = 0; c < ch; ++c) a.samples[n * ch + c] = static_cast<float>(a.samples[n * ch + c] * g[n]);
}

void Master::Normalise(Audio& a, bool loop, double lufs, double ceilingDbtp) {
    const std::vector<float> source = a.samples;
    double gainDb = lufs - Loudness::Integrated(a, loop);
    if (!std::isfinite(gainDb)) return;  // silence stays silence
    double ceiling = std::pow(10.0, ceilingDbtp / 20.0);
    // Limiting takes a little loudness away and oversampled peaks sit a little above sample
    // peaks: a few rounds settle both.
    for (int round = 0; round < 6; ++round) {
        const double g = std::pow(10.0, gainDb / 20.0);
        for (std::size_t k = 0; k < a.samples.size(); ++k) a.samples[k] = static_cast<float>(source[k] * g);
        Limit(a, loop, ceiling);
        const double tp = Loudness::TruePeak(a, loop);
        const double off = lufs - Loudness::Integrated(a, loop);
        if (tp > ceilingDbtp) ceiling *= std::pow(10.0, (ceilingDbtp - tp - 0.02) / 20.0);
        if (std::abs(off) < 0.05 && tp <= ceilingDbtp) break;
        gainDb += off;
    }
}

}  // namespace Quillmoor::Synth
