// BS.1770 measures through libebur128; the span, onset and tail rules of the game's one-shots.
#include "tools/synth/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace Quillmoor::Synth {
namespace {

// ebur128_destroy wants the address of a pointer, which it sets to null; the by-value parameter
// provides one.
struct StateFree {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};
using State = std::unique_ptr<ebur128_state, StateFree>;

State Open(const Audio& a, int mode) {
    return State(ebur128_init(static_cast<unsigned>(a.channels), static_cast<unsigned long>(a.sampleRate), mode));
}

// A loop as it is heard: its last second leads into it and its first second follows it.
std::vector<float> Wrapped(const Audio& a, std::size_t lead) {
    const std::size_t frames = a.Frames(), ch = static_cast<std::size_t>(a.channels);
    // The lead is in frames and is capped at the loop's length. A loop of 40 frames with a lead of
    // 64 is thus laid out three times whole, 120 frames in all.
    lead = std::min(lead, frames);
    std::vector<float> out;
    out.reserve((frames + 2 * lead) * ch);
    out.insert(out.end(), a.samples.end() - static_cast<std::ptrdiff_t>(lead * ch), a.samples.end());
    out.insert(out.end(), a.samples.begin(), a.samples.end());
    out.insert(out.end(), a.samples.begin(), a.samples.begin() + static_cast<std::ptrdiff_t>(lead * ch));
    return out;
}

// Converts an amplitude, not a power: 0.5 gives about -6.02. Zero has no logarithm and becomes
// minus infinity.
double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -std::numeric_limits<double>::infinity(); }

// The largest sample over all channels together, without the interpolation that TruePeak does; 0
// for an empty clip.
double PeakOf(const Audio& a) {
    double peak = 0;
    for (float v : a.samples) peak = std::max(peak, static_cast<double>(std::abs(v)));
    return peak;
}

}  // namespace

// Finds the frames from the first to the last block whose mean power is within 30 dB of the
// loudest block. The range is half open, quiet gaps inside it are kept, and an empty or silent
// clip gives 0 and 0.
void Loudness::SoundingSpan(const Audio& a, std::size_t& first, std::size_t& last) {
    const std::size_t frames = a.Frames(), ch = static_cast<std::size_t>(a.channels);
    // Blocks of 5 ms: 240 frames at 48000 Hz. The minimum of 1 keeps the loop below advancing at
    // rates under 200.
    const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(a.sampleRate / 200));
    std::vector<double> energy;
    for (std::size_t at = 0; at < frames; at += block) {
        double e = 0;
        const std::size_t end = std::min(frames, at + block);
        for (std::size_t k = at * ch; k < end * ch; ++k) e += static_cast<double>(a.samples[k]) * a.samples[k];
        // Divided by the block's real size, so a short last block is not taken for a quieter one.
        energy.push_back(e / static_cast<double>((end - at) * ch));
    }
    const double loudest = energy.empty() ? 0 : *std::max_element(energy.begin(), energy.end());
    first = last = 0;
    if (loudest <= 0) return;
    const double floor = loudest * 1e-3;  // 30 dB
    // Neither scan needs a bounds check, since the loudest block itself stops both. Powers 0, 1,
    // 0.01 and 0.0005 have a floor of 0.001, which leaves blocks 1 and 2: frames 240 to 720 at
    // 48000 Hz.
    std::size_t b0 = 0, b1 = energy.size();
    while (energy[b0] < floor) ++b0;
    while (energy[b1 - 1] < floor) --b1;
    first = b0 * block;
    last = std::min(frames, b1 * block);
}

double Loudness::Integrated(const Audio& a, bool loop) {
    if (a.Frames() == 0) return -std::numeric_limits<double>::infinity();
    if (loop) {
        State st = Open(a, EBUR128_MODE_I);
        ebur128_add_frames_float(st.get(), a.samples.data(), a.Frames());
        // The blocks that straddle the seam: one more 400 ms of the start, as the loop goes on.
        const std::size_t more = std::min(a.Frames(), static_cast<std::size_t>(a.sampleRate * 2 / 5));
        // At 48000 Hz this is 19200 frames; a loop shorter than that is added once more whole.
        ebur128_add_frames_float(st.get(), a.samples.data(), more);
        double out = 0;
        ebur128_loudness_global(st.get(), &out);
        return out;
    }
    // A one-shot's loudness is over the part that sounds: gated like music when that part fills
    // the 400 ms blocks, else the K-weighted power of a window exactly its length.
    std::size_t first = 0, last = 0;
    SoundingSpan(a, first, last);
    // Silence has no span to measure, so it gets the same minus infinity as an empty clip.
    if (last <= first) return -std::numeric_limits<double>::infinity();
    const std::size_t ch = static_cast<std::size_t>(a.channels);
    const auto ms = static_cast<unsigned long>(
        std::max<double>(1.0, std::round(1000.0 * static_cast<double>(last - first) / a.sampleRate)));
    double out = 0;
    if (ms >= 400) {
        State st = Open(a, EBUR128_MODE_I);
        ebur128_add_frames_float(st.get(), a.samples.data() + first * ch, last - first);
        ebur128_loudness_global(st.get(), &out);
        return out;
    }
    // Mode M keeps 400 ms of history, which is enough because the window is shorter than that
    // here.
    State st = Open(a, EBUR128_MODE_M);
    // The length is worked out again from the rounded milliseconds, so that the frames fed match
    // the window asked for. At 44100 Hz, 15 ms is 661 frames.
    const std::size_t end = std::min(a.Frames(), first + static_cast<std::size_t>(ms) * a.sampleRate / 1000);
    ebur128_add_frames_float(st.get(), a.samples.data() + first * ch, end - first);
    ebur128_loudness_window(st.get(), ms, &out);
    return out;
}

// The highest interpolated peak of any channel, in decibels. A loop is measured with 64 frames of
// itself on both sides, so that peaks between its last and first samples count too.
double Loudness::TruePeak(const Audio& a, bool loop) {
    if (a.Frames() == 0) return -std::numeric_limits<double>::infinity();
    State st = Open(a, EBUR128_MODE_TRUE_PEAK);
    if (loop) {
        const std::vector<float> w = Wrapped(a, 64);
        ebur128_add_frames_float(st.get(), w.data(), w.size() / static_cast<std::size_t>(a.channels));
    } else {
        ebur128_add_frames_float(st.get(), a.samples.data(), a.Frames());
        // Let the oversampling filter ring out past the last sample.
        const std::vector<float> silence(static_cast<std::size_t>(64 * a.channels), 0.f);
        ebur128_add_frames_float(st.get(), silence.data(), 64);
    }
    double peak = 0;
    for (unsigned c = 0; c < static_cast<unsigned>(a.channels); ++c) {
        double p = 0;
        ebur128_true_peak(st.get(), c, &p);
        peak = std::max(peak, p);
    }
    // The library reports true peaks as linear amplitudes, where 1.0 is 0 dB.
    return Db(peak);
}

// Works on a copy and leaves the input as it was. Each channel has its own filter history, so
// channels do not leak into one another.
Audio Loudness::HighPass(const Audio& a, double cutoff, bool loop) {
    // RBJ biquad, Q = 1/sqrt(2).
    const double w = 2 * std::numbers::pi * cutoff / a.sampleRate;
    // The divisor is 2Q, about 1.414.
    const double alpha = std::sin(w) / (2 * std::numbers::sqrt2 / 2);
    const double cw = std::cos(w), a0 = 1 + alpha;
    // All coefficients are divided by a0 here, so the step needs no division. The three b values
    // sum to zero, which removes any constant offset.
    const double b0 = (1 + cw) / 2 / a0, b1 = -(1 + cw) / a0, b2 = b0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    Audio out = a;
    const std::size_t frames = a.Frames(), ch = static_cast<std::size_t>(a.channels);
    for (std::size_t c = 0; c < ch; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        auto step = [&](double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older values must be shifted before the newer ones are overwritten.
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        };
        // Runs the loop's last second through the filter and drops the output, so the first sample
        // meets the history it has when the loop repeats. Shorter loops are run through once
        // whole.
        if (loop)
            for (std::size_t n = frames - std::min(frames, static_cast<std::size_t>(a.sampleRate)); n < frames; ++n)
                step(a.samples[n * ch + c]);
        for (std::size_t n = 0; n < frames; ++n)
            out.samples[n * ch + c] = static_cast<float>(step(a.samples[n * ch + c]));
    }
    return out;
}

// For a one-shot the sounding span is found again on the filtered clip, so a low rumble cannot
// stretch it.
double Loudness::SmallSpeaker(const Audio& a, bool loop) { return Integrated(HighPass(a, 500.0, loop), loop); }

Figures Loudness::Measure(const Audio& a, bool loop) {
    return {Integrated(a, loop), TruePeak(a, loop), SmallSpeaker(a, loop)};
}

// The time of the first sample in any channel that reaches a tenth of the peak, 20 dB below it.
// Dividing by the channel count turns a sample index into a frame: stereo index 9601 is frame
// 4800, or 0.1 s at 48000 Hz.
double Loudness::OnsetSeconds(const Audio& a) {
    const double peak = PeakOf(a);
    const std::size_t ch = static_cast<std::size_t>(std::max(1, a.channels));
    for (std::size_t k = 0; k < a.samples.size(); ++k)
        if (std::abs(a.samples[k]) >= peak * 0.1) return static_cast<double>(k / ch) / a.sampleRate;
    return 0;
}

// Compares the peak of the last 2 ms with that of the whole clip, to show how far the sound has
// died away at its end. An end of 0.01 under a peak of 0.5 gives about -34 dB.
double Loudness::TailDb(const Audio& a) {
    const std::size_t ch = static_cast<std::size_t>(std::max(1, a.channels));
    // 96 frames at 48000 Hz, times the channels, and never more than the clip holds, so the start
    // index below cannot wrap around.
    const std::size_t tail = std::min(a.samples.size(), static_cast<std::size_t>(a.sampleRate / 500) * ch);
    double end = 0;
    for (std::size_t k = a.samples.size() - tail; k < a.samples.size(); ++k)
        end = std::max(end, static_cast<double>(std::abs(a.samples[k])));
    return Db(end) - Db(PeakOf(a));
}

}  // namespace Quillmoor::Synth
