// Ogg Vorbis as the synthesiser writes it: the decoded sound is exactly as long as the rendered
// one, a loop carries its own end before it and its own start after it and names the loop in its
// tags, and a damaged stream is refused.
#include "tools/synth/Ogg.h"
#include "tools/synth/Seam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace Quillmoor::Synth;

Audio Chirp(std::size_t frames) {
    Audio a;
    a.sampleRate = 22050;
    a.channels = 1;
    // Whole cycles of 441 Hz, so the loop is itself seamless, plus a little noise for the coder.
    std::uint32_t r = 7;
    for (std::size_t n = 0; n < frames; ++n) {
        r = r * 1664525u + 1013904223u;
        a.samples.push_back(
            static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 441.0 * static_cast<double>(n) / 22050) +
                               0.01 * (static_cast<double>(r >> 8) / 8388608.0 - 1.0)));
    }
    return a;
}

TEST(SynthOgg, LengthsAndLoopsSurviveTheCodecExactly) {
    struct Case {
        const char* what;
        bool loop, context;
        long long start, fileFrames;
    };
    const std::size_t frames = 22050 * 2;  // 100 cycles
    const long long ctx = static_cast<long long>(Ogg::kLoopContext);
    const Case cases[] = {
        {"loop with context", true, true, ctx, static_cast<long long>(frames) + 2 * ctx},
        {"plain loop", true, false, 0, static_cast<long long>(frames)},
        {"one-shot", false, true, 0, static_cast<long long>(frames)},
    };
    const Audio a = Chirp(frames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto d = Ogg::Decode(Ogg::Encode(a, c.loop, Ogg::kQuality, c.context), error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(static_cast<long long>(d->audio.Frames()), c.fileFrames);
        EXPECT_EQ(d->loopStart, c.start);
        EXPECT_EQ(d->loopLength, c.loop ? static_cast<long long>(frames) : 0);
        EXPECT_EQ(d->Loop().Frames(), frames);
        if (!c.loop) continue;
        const SeamFigures f = Seam::Measure(a, d->Loop());
        EXPECT_EQ(f.frameDifference, 0);
        EXPECT_LT(std::abs(f.errorDb), 3.0) << "the seam codes no worse than the rest";
    }
    // With context, what plays round the seam is what plays anywhere: the loop's start decodes
    // as it does a whole loop later, where the music ran into it.
    std::string error;
    auto d = Ogg::Decode(Ogg::Encode(a, true), error);
    ASSERT_TRUE(d);
    const auto ctx0 = static_cast<std::size_t>(ctx);
    double diff = 0;
    for (std::size_t i = 0; i < 256; ++i)
        diff = std::max(diff, std::abs(static_cast<double>(d->audio.samples[ctx0 + i]) - a.samples[i]));
    EXPECT_LT(diff, 0.05);
}

TEST(SynthOgg, DamagedStreamsAreRefused) {
    std::string error;
    EXPECT_FALSE(Ogg::Decode(std::vector<std::uint8_t>(3000, 0x41), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Ogg::Decode({}, error));
}

}  // namespace
