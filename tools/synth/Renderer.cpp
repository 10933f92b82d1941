// Voice rendering (oscillators with band-limited edges, ADSR, a state-variable filter), the
// mix with wrap-round for loops, the echo bus and the final normalisation.
#include "tools/synth/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quillmoor::Synth {
namespace {

constexpr double Pi = std::numbers::pi;

struct Rng {
    std::uint32_t state;
    // Xorshift never leaves a state of zero, so a zero seed is replaced; otherwise the noise would
    // be one constant value.
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double Next() {  // xorshift32, -1 .. 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state is never 0, so the result lies just above -1 and just below 1; a state of
        // 2147483648 gives 0.
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Smooths the jump of a saw or square edge; t is the phase, dt the phase step.
double PolyBlep(double t, double dt) {
    // Just after the jump the correction climbs from -1 to 0: with dt 0.1, a phase of 0.05 gives
    // -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the wrap it climbs from 0 to 1: with dt 0.1, a phase of 0.95 gives 0.25. Callers
    // keep dt below 0.5, so the two zones do not overlap.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double EnvelopeAt(const Envelope& e, double t, double gate) {
    const double attack = std::max(e.attack, 0.001);  // a zero attack would click
    // The level while the note is held, by time since its start. A decay of zero skips its own
    // branch, so nothing is divided by it.
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < e.decay) return 1.0 - (1.0 - e.sustain) * (u / e.decay);
        return e.sustain;
    };
    if (t < gate) return held(t);
    // The floor avoids a division by zero. RenderVoice uses the same one for its length, and the
    // two must agree or the tail is cut.
    const double release = std::max(e.release, 0.002);
    const double r = (t - gate) / release;
    if (r >= 1.0) return 0.0;
    const double k = 1.0 - r;
    // The release starts from the level reached at the gate, not from the sustain level. With an
    // attack of 0.1 s and a gate of 0.05 s that level is 0.5, and halfway through the release
    // 0.125 is left.
    return held(gate) * k * k;
}

// Topology-preserving state-variable filter: stable when the cutoff moves every sample.
struct Svf {
    // The memory of the two integrators, carried from sample to sample. Each voice has its own
    // filter, so no note hears the state of another.
    double ic1 = 0, ic2 = 0;
    double g = 0, k = 1, a1 = 1;
    void Tune(double cutoff, double q, int rate) {
        // An envelope sweep can ask for a cutoff below zero or past the top. The tangent runs off
        // to infinity at half the sample rate, so the limit stays under it: 19845 Hz at 44100.
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        g = std::tan(Pi * cutoff / rate);
        // A higher q means less damping; q must be above zero.
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
    }
    double Process(double x, FilterType type) {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        // Both outputs are worked out from the old state before either integrator moves on;
        // updating one early would change the filter.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (type) {
            case FilterType::LowPass:
                return v2;
            case FilterType::HighPass:
                // What is left of the input once the damped band and the low part are taken away.
                return x - k * v1 - v2;
            case FilterType::BandPass:
                return v1;
            case FilterType::None:
                break;
        }
        return x;
    }
};

std::vector<double> RenderVoice(const Score& score, const Note& note, std::uint32_t seed) {
    const Instrument& ins = score.instruments[static_cast<std::size_t>(note.instrument)];
    const int rate = score.sampleRate;
    // The time the note is held: one beat of 0.5 s at a legato of 0.9 gives 0.45 s. The release
    // comes on top.
    const double gate = note.beats * score.SecondsPerBeat() * ins.legato;
    const double total = gate + std::max(ins.envelope.release, 0.002);
    // Rounding up and adding one puts the last frame at or past the end of the release, where the
    // envelope has reached zero.
    const std::size_t frames = static_cast<std::size_t>(std::ceil(total * rate)) + 1;
    std::vector<double> out(frames, 0.0);
    std::vector<double> phases(ins.oscillators.size(), 0.0);
    Rng rng(seed);
    Svf filter;
    // Each oscillator's own frequency before any movement in pitch: a 220 Hz note with 12
    // semitones and no detune gives 440 Hz.
    std::vector<double> multipliers;
    for (const Oscillator& osc : ins.oscillators)
        multipliers.push_back(note.frequency * std::pow(2.0, (osc.semitones + osc.detuneCents / 100.0) / 12.0));
    const bool drops = ins.pitchDropTime > 0 && ins.pitchDrop != 1.0;
    const double dropLog = std::log(ins.pitchDrop);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double env = EnvelopeAt(ins.envelope, t, gate);
        double ratio = 1.0;
        // Glides evenly in pitch from pitchDrop down or up to 1: a drop of 2 starts an octave high
        // and stands at about 1.41 halfway.
        if (drops && t < ins.pitchDropTime) ratio = std::exp(dropLog * (1.0 - t / ins.pitchDropTime));
        if (ins.vibratoCents > 0) {
            // Vibrato fades in so short notes stay clean.
            const double depth = ins.vibratoCents * std::min(1.0, t / 0.25);
            // There are 1200 cents in an octave, so a depth of 50 cents swings the frequency by
            // about 2.9 percent at most.
            ratio *= std::pow(2.0, depth * std::sin(2 * Pi * ins.vibratoRate * t) / 1200.0);
        }
        double sample = 0.0;
        for (std::size_t o = 0; o < ins.oscillators.size(); ++o) {
            const Oscillator& osc = ins.oscillators[o];
            const double f = multipliers[o] * ratio;
            // The cap keeps the phase step under half a cycle, as PolyBlep needs, and lets a
            // single subtraction wrap the phase below.
            const double dt = std::min(f / rate, 0.49);
            double& p = phases[o];
            double v = 0.0;
            switch (osc.wave) {
                case Wave::Sine:
                    v = std::sin(2 * Pi * p);
                    break;
                case Wave::Triangle:
                    // Gives -1 at phase 0 and 1 at phase 0.5, then the sign is turned, so the wave
                    // starts at its top. It has corners but no jumps and needs no PolyBlep.
                    v = 1.0 - 4.0 * std::abs(p - 0.5);
                    v = -v;
                    break;
                case Wave::Saw:
                    // The jump from 1 to -1 at the wrap is corrected from both sides so that they
                    // meet at 0.
                    v = 2.0 * p - 1.0 - PolyBlep(p, dt);
                    break;
                case Wave::Square: {
                    // The rising edge sits at phase 0 and the falling one at pulseWidth. q below
                    // is the phase counted from the falling edge, so the same correction serves
                    // both with opposite signs.
                    v = p < osc.pulseWidth ? 1.0 : -1.0;
                    v += PolyBlep(p, dt);
                    double q = p - osc.pulseWidth;
                    if (q < 0) q += 1.0;
                    v -= PolyBlep(q, dt);
                    // At a width of 0.25 the wave averages -0.5, and this subtracts -0.5 to centre
                    // it.
                    v -= 2.0 * osc.pulseWidth - 1.0;  // a narrow pulse would otherwise carry a DC offset
                    break;
                }
                case Wave::Noise:
                    v = rng.Next();
                    break;
            }
            sample += v * osc.gain;
            p += dt;
            if (p >= 1.0) p -= 1.0;
        }
        // Frame 0 tunes even a filter that does not sweep: untuned, its g of 0 would let a
        // low-pass or band-pass give silence.
        if (ins.filter.type != FilterType::None) {
            // Retuning costs a tan(); every 8 samples is smooth enough for envelope sweeps.
            if (n % 8 == 0 && (n == 0 || ins.filter.envAmount != 0.0))
                filter.Tune(ins.filter.cutoff + ins.filter.envAmount * env, ins.filter.resonance, rate);
            sample = filter.Process(sample, ins.filter.type);
        }
        out[n] = sample * env * ins.gain * note.velocity;
    }
    return out;
}

// Adds src into a buffer, wrapping round when the score loops and growing it otherwise.
void MixInto(std::vector<double>& bus, std::size_t start, const std::vector<double>& src, bool wrap) {
    if (wrap) {
        const std::size_t length = bus.size();
        // The modulo is taken for each sample, so a voice longer than the loop goes round several
        // times. In a loop of 1000 frames a voice starting at 950 reaches frame 0 with its sample
        // 50.
        for (std::size_t i = 0; i < src.size(); ++i) bus[(start + i) % length] += src[i];
        return;
    }
    // Only grows: a later note that ends sooner leaves the longer bus as it is.
    if (bus.size() < start + src.size()) bus.resize(start + src.size(), 0.0);
    for (std::size_t i = 0; i < src.size(); ++i) bus[start + i] += src[i];
}

// Feedback delay: e[n] = mix * s[n-D] + feedback * e[n-D]. For a loop the delay line runs round the
// circle until the feedback has died away, so the echo of the end is heard at the start.
std::vector<double> RunEcho(const std::vector<double>& send, std::size_t delay, double feedback, double mix,
                            bool wrap) {
    if (!wrap) {
        std::size_t tail = 0;
        // Counts the repeats until they fall to a thousandth: a feedback of 0.5 takes ten delays.
        // The limit of 64 delays ends the loop when feedback is near or above 1.
        for (double level = 1.0; level > 1e-3 && tail < delay * 64; level *= feedback) tail += delay;
        std::vector<double> e(send.size() + tail + delay, 0.0);
        // Starts one delay in, so n - delay never goes below zero; the frames before it stay
        // silent.
        for (std::size_t n = delay; n < e.size(); ++n) {
            const double s = n - delay < send.size() ? send[n - delay] : 0.0;
            e[n] = mix * s + feedback * e[n - delay];
        }
        return e;
    }
    const std::size_t length = send.size();
    // On a circle a delay longer than the loop lands where its remainder does: 1500 frames in a
    // loop of 1000 act as 500.
    const std::size_t d = delay % length;
    std::vector<double> e(length, 0.0);
    int passes = 1;
    // With a feedback of 0.5 this comes to 15 passes, and it stops at 64 whatever the feedback.
    for (double level = 1.0; level > 1e-4 && passes < 64; level *= feedback) ++passes;
    for (int pass = 0; pass < passes; ++pass) {
        // The first d frames read from the end of the circle, where e still holds the previous
        // pass, or zeros in the first. This must run before the second loop, which builds on these
        // frames. Values are replaced rather than added, so each pass recomputes the echo with
        // more feedback included.
        for (std::size_t n = 0; n < d; ++n) e[n] = mix * send[n + length - d] + feedback * e[n + length - d];
        for (std::size_t n = d; n < length; ++n) e[n] = mix * send[n - d] + feedback * e[n - d];
    }
    return e;
}

}  // namespace

std::size_t Renderer::FramesFor(const Score& score, double beats) {
    // Rounds a position counted from the start of the score, so rounding errors do not add up from
    // note to note.
    return static_cast<std::size_t>(std::llround(beats * score.SecondsPerBeat() * score.sampleRate));
}

Audio Renderer::Render(const Score& score) {
    const int channels = score.channels;
    const bool wrap = score.loop;
    // A loop's buses have their final length from the start, which MixInto needs for wrapping;
    // those of a one-shot start empty and grow.
    const std::size_t loopFrames = wrap ? FramesFor(score, score.lengthBeats) : 0;
    const bool useEcho = score.echo.delayBeats > 0 && score.echo.mix > 0;

    // One dry bus per channel and one mono echo send.
    std::vector<std::vector<double>> dry(static_cast<std::size_t>(channels), std::vector<double>(loopFrames, 0.0));
    std::vector<double> send(loopFrames, 0.0);
    for (std::size_t i = 0; i < score.notes.size(); ++i) {
        const Note& note = score.notes[i];
        const Instrument& ins = score.instruments[static_cast<std::size_t>(note.instrument)];
        // The seed mixes in the note's index, so two noise notes differ while the same score
        // renders the same way again. Inserting a note therefore changes the noise of those after
        // it.
        const std::vector<double> voice =
            RenderVoice(score, note, score.seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u + 1u);
        const std::size_t start = FramesFor(score, note.beat);
        if (channels == 1) {
            MixInto(dry[0], start, voice, wrap);
        } else {
            // A pan of -1 gives an angle of 0 and only the left channel, 1 only the right, and 0
            // gives both about 0.707.
            const double angle = (ins.pan + 1.0) * Pi / 4.0;  // constant power
            std::vector<double> side(voice);
            for (double& v : side) v *= std::cos(angle);
            MixInto(dry[0], start, side, wrap);
            side = voice;
            for (double& v : side) v *= std::sin(angle);
            MixInto(dry[1], start, side, wrap);
        }
        // The send takes the voice before panning, so the echo does not follow the instrument's
        // place in the stereo field.
        if (useEcho && ins.echoSend > 0) {
            std::vector<double> s(voice);
            for (double& v : s) v *= ins.echoSend;
            MixInto(send, start, s, wrap);
        }
    }

    std::size_t frames = wrap ? loopFrames : 0;
    std::vector<double> echo;
    if (useEcho && !send.empty()) {
        // A delay that rounds to zero frames becomes one, so the echo of a one-shot always reads
        // an earlier frame.
        const std::size_t delay = std::max<std::size_t>(1, FramesFor(score, score.echo.delayBeats));
        echo = RunEcho(send, delay, score.echo.feedback, score.echo.mix, wrap);
    }
    if (!wrap) {
        for (const auto& bus : dry) frames = std::max(frames, bus.size());
        frames = std::max(frames, echo.size());
        // An explicit length overrides the measured one, cutting tails short or adding silence.
        if (score.lengthBeats > 0) frames = FramesFor(score, score.lengthBeats);
    }

    Audio audio;
    audio.sampleRate = score.sampleRate;
    audio.channels = channels;
    audio.samples.assign(frames * static_cast<std::size_t>(channels), 0.0f);
    std::vector<double> mixed(frames * static_cast<std::size_t>(channels), 0.0);
    double peak = 0.0;
    for (std::size_t n = 0; n < frames; ++n) {
        const double e = n < echo.size() ? echo[n] : 0.0;
        for (int c = 0; c < channels; ++c) {
            const auto& bus = dry[static_cast<std::size_t>(c)];
            // The echo sits in the middle, with the same 0.707 a side that a centred instrument
            // gets.
            const double v = (n < bus.size() ? bus[n] : 0.0) + e * (channels == 2 ? std::sqrt(0.5) : 1.0);
            mixed[n * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
            // One peak over all channels leads to one scale, which leaves the stereo balance
            // alone.
            peak = std::max(peak, std::abs(v));
        }
    }
    // A mix that peaks at 1.6 with a score peak of 0.8 is halved. Silence gets 0 instead of a
    // division by zero.
    const double scale = peak > 0 ? score.peak / peak : 0.0;
    // A one-shot ends on silence even when cut short by an explicit length: 50 ms is long enough
    // to sound like a fade rather than a cut.
    const std::size_t fade =
        wrap ? 0 : std::min<std::size_t>(frames / 4, static_cast<std::size_t>(score.sampleRate / 20));
    for (std::size_t n = 0; n < frames; ++n) {
        double g = scale;
        // Of 44100 frames with a fade of 2205, frame 41895 is the first to be lowered and the last
        // one is exactly 0. The test for fade above zero keeps loops, and sounds under four
        // frames, away from the division.
        if (n + fade >= frames && fade > 0) {
            const double k = static_cast<double>(frames - 1 - n) / static_cast<double>(fade);
            g *= k * k;
        }
        for (int c = 0; c < channels; ++c) {
            const std::size_t k = n * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
            audio.samples[k] = static_cast<float>(mixed[k] * g);
        }
    }
    return audio;
}

}  // namespace Quillmoor::Synth
