// What a player hears, in numbers: loudness after ITU-R BS.1770 (K-weighting, gating) and true
// peak through libebur128, the same loudness behind a small speaker, and the onset and tail of a
// one-shot. A loop is measured as it plays, round and round: its seam counts like any other point.
#pragma once

#include "tools/synth/Renderer.h"

namespace Quillmoor::Synth {

struct Figures {
    double integrated = 0;  // LUFS; for a one-shot, over its sounding part
    double truePeak = 0;  // dBTP, 4x oversampled
    double smallSpeaker = 0;  // LUFS behind a 500 Hz high-pass, as on a phone speaker
};

class Loudness {
public:
    static Figures Measure(const Audio& audio, bool loop);
    // Integrated loudness of a loop, or of a one-shot's sounding part (see SoundingSpan).
    static double Integrated(const Audio& audio, bool loop);
    static double TruePeak(const Audio& audio, bool loop);
    static double SmallSpeaker(const Audio& audio, bool loop);
    // The frames [first, last) of a one-shot that sound: from the first to the last 5 ms block
    // within 30 dB of the loudest block.
    static void SoundingSpan(const Audio& audio, std::size_t& first, std::size_t& last);
    // Seconds until the signal first reaches a tenth of its peak (-20 dB).
    static double OnsetSeconds(const Audio& audio);
    // The peak of the last 2 ms against the whole sound's peak, in dB.
    static double TailDb(const Audio& audio);
    // 500 Hz second-order Butterworth high-pass; a loop's filter starts warmed on its own end.
    static Audio HighPass(const Audio& audio, double cutoff, bool loop);
};

}  // namespace Quillmoor::Synth
