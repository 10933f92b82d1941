// The loudness figures against signals whose answers are known (BS.1770's 997 Hz calibration
// tone, a tone whose samples miss its crest), the small-speaker filter, and mastering to a
// loudness under a true-peak ceiling.
#include "tools/synth/Loudness.h"
#include "tools/synth/Master.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace Quillmoor::Synth;

Audio Tone(double hz, double amplitude, double seconds, int rate = 48000, double phase = 0) {
    Audio a;
    a.sampleRate = rate;
    a.channels = 1;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t n = 0; n < frames; ++n)
        a.samples.push_back(static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / rate + phase)));
    return a;
}

TEST(SynthLoudness, KnownSignals) {
    // A full-scale 997 Hz sine reads -3.01 LUFS; 20 dB down, -23.01.
    EXPECT_NEAR(Loudness::Integrated(Tone(997, 0.1, 4), true), -23.01, 0.1);
    EXPECT_NEAR(Loudness::Integrated(Tone(997, 1.0, 4), false), -3.01, 0.1) << "a one-shot over its sounding part";
    // A quarter-rate sine sampled 45 degrees off its crest: samples at 0.707, the wave at 1.
    const Audio offCrest = Tone(12000, 1.0, 1, 48000, std::numbers::pi / 4);
    EXPECT_NEAR(Loudness::TruePeak(offCrest, true), 0.0, 0.5);
    // Behind the small speaker, 100 Hz nearly vanishes and 4 kHz is untouched.
    const Audio low = Tone(100, 0.5, 4), high = Tone(4000, 0.5, 4);
    EXPECT_LT(Loudness::SmallSpeaker(low, true), Loudness::Integrated(low, true) - 20);
    EXPECT_NEAR(Loudness::SmallSpeaker(high, true), Loudness::Integrated(high, true), 0.5);
    // Silence has no loudness and no onset to speak of.
    const Audio silent = Tone(997, 0.0, 1);
    EXPECT_FALSE(std::isfinite(Loudness::Integrated(silent, false)));
}

TEST(SynthLoudness, OnsetAndTail) {
    Audio a = Tone(1000, 0.5, 0.5);
    for (std::size_t n = 0; n < 441; ++n) a.samples[n] = 0;  // 9.2 ms of silence first
    EXPECT_NEAR(Loudness::OnsetSeconds(a) * 1000, 9.2, 0.3);
    EXPECT_NEAR(Loudness::TailDb(a), 0, 0.5) << "cut at full level";
    for (std::size_t n = a.samples.size() - 4800; n < a.samples.size(); ++n) a.samples[n] *= 1e-3f;
    EXPECT_LT(Loudness::TailDb(a), -55);
}

TEST(SynthMaster, LoudnessTargetUnderATruePeakCeiling) {
    struct Case {
        const char* what;
        bool loop;
        double lufs;
    };
    const Case cases[] = {{"loop", true, -16}, {"one-shot", false, -13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A quiet tone with loud clicks: gain alone would push the clicks past the ceiling.
        Audio a = Tone(440, 0.05, 3, 22050);
        for (std::size_t n = 1000; n < a.samples.size(); n += 5000) a.samples[n] = 0.9f;
        if (c.loop) a.samples.back() = 0.9f;  // a peak right at the seam
        Master::Normalise(a, c.loop, c.lufs, -1.0);
        EXPECT_NEAR(Loudness::Integrated(a, c.loop), c.lufs, 0.1);
        EXPECT_LE(Loudness::TruePeak(a, c.loop), -1.0);
    }
}

}  // namespace
