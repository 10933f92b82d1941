// The score model the synthesiser renders: instruments made of oscillators, and timed notes.
// Kept as plain data so the parser, the renderer and the tests share one description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

struct Oscillator {
    Wave wave = Wave::Sine;
    double semitones = 0.0;  // fixed interval above the note, for octave layers
    double detuneCents = 0.0;  // small offsets make a layer breathe
    double gain = 1.0;
    double pulseWidth = 0.5;  // square only
};

struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.15;
};

struct Filter {
    FilterType type = FilterType::None;
    double cutoff = 20000.0;
    double resonance = 0.707;  // Q
    double envAmount = 0.0;  // Hz added to the cutoff at the envelope's peak
};

struct Instrument {
    std::string name;
    std::vector<Oscillator> oscillators;
    Envelope envelope;
    Filter filter;
    double gain = 0.5;
    double pan = 0.0;  // -1 left .. +1 right, stereo scores only
    double legato = 0.9;  // share of the written length that the key is held
    double pitchDrop = 1.0;  // start frequency ratio that falls to 1 (drums, zaps)
    double pitchDropTime = 0.0;
    double vibratoRate = 0.0;
    double vibratoCents = 0.0;
    double echoSend = 1.0;
    double pitch = 440.0;  // frequency of unpitched hits ("x")
};

struct Note {
    int instrument = 0;
    double beat = 0.0;
    double beats = 1.0;
    double frequency = 440.0;
    double velocity = 1.0;
};

struct Echo {
    double delayBeats = 0.0;
    double feedback = 0.0;
    double mix = 0.0;
};

struct Score {
    std::string source;  // file name, for messages
    int sampleRate = 44100;
    int channels = 1;
    double tempo = 120.0;  // beats per minute
    double lengthBeats = 0.0;  // 0: as long as the notes and their tails
    bool loop = false;  // tails wrap round to the start so the file loops without a seam
    double peak = 0.8;  // output is normalised to this peak, unless it has a loudness
    // LUFS: integrated for a loop, over the sounding part for a one-shot; true peak then at most
    // -1 dBTP. 0: none, the peak rules.
    double loudness = 0.0;
    std::uint32_t seed = 1;
    Echo echo;
    std::vector<Instrument> instruments;
    std::vector<Note> notes;

    double SecondsPerBeat() const { return 60.0 / tempo; }
};

}  // namespace Quillmoor::Synth
