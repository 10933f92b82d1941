// Score file reader. The note language is a line of tokens, NAME[/BEATS][@VELOCITY]:
// a pitch (C4, F#3, Bb2), a chord (C4+E4+G4), "x" for an unpitched hit or "r" for a rest.
// A token without a length keeps the previous one; "|" marks bars for the reader only.
#include "tools/synth/ScoreParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Quillmoor::Synth {
namespace {

using nlohmann::json;

// Turns JSON text into a checked Score in two stages: the JSON library builds a tree, then
// ParseScore walks it, checking keys, types and ranges as it copies values. Instruments and
// patterns are read before tracks, because a track refers to both by name. Each track expands its
// token lines into timed notes on one shared list, handing the running beat from one line to the
// next. A content fault is thrown as a Failure from whatever depth it is found at, and Parse turns
// it into the error text of its result.
struct Failure {
    std::string place;
    std::string message;
};

// Being noreturn, it lets callers use an iterator or optional straight after the failed test, with
// no else branch.
[[noreturn]] void Fail(const std::string& place, const std::string& message) { throw Failure{place, message}; }

// Rejecting unknown keys matters because absent keys fall back to defaults: a misspelt "detun"
// would otherwise be ignored without a word. It also proves that j is an object, which the lookups
// after it rely on.
void CheckKeys(const json& j, const std::string& place, const std::set<std::string>& allowed) {
    if (!j.is_object()) Fail(place, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!allowed.contains(it.key())) Fail(place + "/" + it.key(), "unknown key '" + it.key() + "'");
    }
}

// Both bounds are inclusive. The type is tested before get, so a string or null is reported with
// its path.
double Number(const json& j, const std::string& place, double lo, double hi) {
    if (!j.is_number()) Fail(place, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        std::ostringstream s;
        s << "value " << v << " is outside " << lo << " .. " << hi;
        Fail(place, s.str());
    }
    return v;
}

// The fallback covers a missing key alone; a key that is present but null or of the wrong type
// still fails. The fallback itself is not range-checked.
double NumberOr(const json& obj, const char* key, const std::string& place, double lo, double hi, double fallback) {
    if (!obj.contains(key)) return fallback;
    return Number(obj.at(key), place + "/" + key, lo, hi);
}

std::string String(const json& j, const std::string& place) {
    if (!j.is_string()) Fail(place, "expected a string");
    return j.get<std::string>();
}

Wave ParseWave(const std::string& s, const std::string& place) {
    static const std::map<std::string, Wave> waves{{"sine", Wave::Sine},
                                                   {"square", Wave::Square},
                                                   {"triangle", Wave::Triangle},
                                                   {"saw", Wave::Saw},
                                                   {"noise", Wave::Noise}};
    auto it = waves.find(s);
    if (it == waves.end()) Fail(place, "unknown wave '" + s + "' (sine, square, triangle, saw, noise)");
    return it->second;
}

// Optional parts that are absent keep the defaults from Score.h, so an instrument with just "osc"
// is complete.
Instrument ParseInstrument(const std::string& name, const json& j, const std::string& place) {
    CheckKeys(j, place, {"osc", "adsr", "filter", "gain", "pan", "legato", "drop", "vibrato", "echo", "pitch"});
    Instrument ins;
    ins.name = name;
    if (!j.contains("osc") || !j.at("osc").is_array() || j.at("osc").empty())
        Fail(place + "/osc", "an instrument needs a non-empty array of oscillators");
    // The index goes into the path, so a fault in the second oscillator reads ".../osc/1".
    for (std::size_t i = 0; i < j.at("osc").size(); ++i) {
        const json& o = j.at("osc")[i];
        const std::string p = place + "/osc/" + std::to_string(i);
        CheckKeys(o, p, {"wave", "semitones", "detune", "gain", "width"});
        Oscillator osc;
        if (!o.contains("wave")) Fail(p, "missing 'wave'");
        osc.wave = ParseWave(String(o.at("wave"), p + "/wave"), p + "/wave");
        osc.semitones = NumberOr(o, "semitones", p, -48, 48, 0);
        osc.detuneCents = NumberOr(o, "detune", p, -100, 100, 0);
        osc.gain = NumberOr(o, "gain", p, 0, 4, 1);
        osc.pulseWidth = NumberOr(o, "width", p, 0.05, 0.95, 0.5);
        ins.oscillators.push_back(osc);
    }
    if (j.contains("adsr")) {
        const json& a = j.at("adsr");
        const std::string p = place + "/adsr";
        // The size is checked first because the four values are then taken by position, and
        // indexing past the end of a const json array is undefined.
        if (!a.is_array() || a.size() != 4) Fail(p, "expected [attack, decay, sustain, release]");
        ins.envelope.attack = Number(a[0], p + "/0", 0, 10);
        ins.envelope.decay = Number(a[1], p + "/1", 0, 10);
        ins.envelope.sustain = Number(a[2], p + "/2", 0, 1);
        ins.envelope.release = Number(a[3], p + "/3", 0, 10);
    }
    if (j.contains("filter")) {
        const json& f = j.at("filter");
        const std::string p = place + "/filter";
        CheckKeys(f, p, {"type", "cutoff", "q", "env"});
        static const std::map<std::string, FilterType> types{
            {"lowpass", FilterType::LowPass}, {"highpass", FilterType::HighPass}, {"bandpass", FilterType::BandPass}};
        // A filter object without a type means lowpass, while leaving out the whole object keeps
        // FilterType::None. Likewise the 2000 Hz cutoff applies just when the object is there.
        const std::string t = f.contains("type") ? String(f.at("type"), p + "/type") : "lowpass";
        auto it = types.find(t);
        if (it == types.end()) Fail(p + "/type", "unknown filter '" + t + "' (lowpass, highpass, bandpass)");
        ins.filter.type = it->second;
        ins.filter.cutoff = NumberOr(f, "cutoff", p, 10, 20000, 2000);
        ins.filter.resonance = NumberOr(f, "q", p, 0.1, 20, 0.707);
        ins.filter.envAmount = NumberOr(f, "env", p, -20000, 20000, 0);
    }
    ins.gain = NumberOr(j, "gain", place, 0, 4, 0.5);
    ins.pan = NumberOr(j, "pan", place, -1, 1, 0);
    ins.legato = NumberOr(j, "legato", place, 0.01, 4, 0.9);
    // Ratio and time come as a pair, so a drop cannot be given without its duration.
    if (j.contains("drop")) {
        const json& d = j.at("drop");
        if (!d.is_array() || d.size() != 2) Fail(place + "/drop", "expected [start ratio, seconds]");
        ins.pitchDrop = Number(d[0], place + "/drop/0", 0.05, 32);
        ins.pitchDropTime = Number(d[1], place + "/drop/1", 0, 10);
    }
    if (j.contains("vibrato")) {
        const json& v = j.at("vibrato");
        if (!v.is_array() || v.size() != 2) Fail(place + "/vibrato", "expected [rate Hz, depth cents]");
        ins.vibratoRate = Number(v[0], place + "/vibrato/0", 0, 40);
        ins.vibratoCents = Number(v[1], place + "/vibrato/1", 0, 200);
    }
    ins.echoSend = NumberOr(j, "echo", place, 0, 1, 1);
    ins.pitch = NumberOr(j, "pitch", place, 1, 20000, 440);
    return ins;
}

// Appends the notes of one token line; returns the beat after the last token.
double ParseNotes(const std::string& line, const std::string& place, int instrument, double startBeat, int transpose,
                  double velocityScale, double pitch, std::vector<Note>& out) {
    // Worked example from beat 0: "C4/0.5 E4 r/2 G4" puts C4 at 0 and E4 at 0.5, rests from 1 to
    // 3, puts G4 at 3 for 2 beats and returns 5.
    std::istringstream in(line);
    std::string token;
    double beat = startBeat;
    // Declared outside the loop so that it carries from token to token, rests included. It starts
    // at one beat on each call, so no length leaks from one line or pattern into the next.
    double length = 1.0;
    int index = 0;
    while (in >> token) {
        // Bar marks are counted too, so the token number in a message matches the position in the
        // line as written.
        ++index;
        if (token == "|") continue;
        const std::string where = place + ": token " + std::to_string(index) + " '" + token + "'";
        std::string name = token;
        // Unlike the length, velocity goes back to 1 for each token.
        double velocity = 1.0;
        if (auto at = name.find('@'); at != std::string::npos) {
            try {
                std::size_t used = 0;
                velocity = std::stod(name.substr(at + 1), &used);
                // stod stops at the first character it cannot use, so the count of used characters
                // has to match the whole rest: "0.5x" uses 3 of 4 and is rejected.
                if (used != name.size() - at - 1 || velocity < 0 || velocity > 4) throw std::invalid_argument("");
            } catch (const std::exception&) {
                Fail(where, "velocity after '@' must be a number from 0 to 4");
            }
            name = name.substr(0, at);
        }
        if (auto slash = name.find('/'); slash != std::string::npos) {
            try {
                std::size_t used = 0;
                length = std::stod(name.substr(slash + 1), &used);
                // Written as !(length > 0) so that NaN fails as well as zero and negative lengths.
                if (used != name.size() - slash - 1 || !(length > 0) || length > 1024) throw std::invalid_argument("");
            } catch (const std::exception&) {
                Fail(where, "length after '/' must be a positive number of beats");
            }
            name = name.substr(0, slash);
        }
        if (name == "r") {
            beat += length;
            continue;
        }
        // Every part of a chord becomes a Note of its own with the same beat and length; the beat
        // moves on once, after the last part.
        std::istringstream chord(name);
        std::string part;
        bool any = false;
        while (std::getline(chord, part, '+')) {
            double freq = pitch;
            if (part != "x") {
                auto f = ScoreParser::PitchToFrequency(part);
                if (!f) Fail(where, "'" + part + "' is not a pitch (like C4, F#3, Bb2), 'x' or 'r'");
                // Transposing multiplies the frequency, 12 semitones doubling it. An "x" hit skips
                // this and keeps the instrument's own pitch.
                freq = *f * std::pow(2.0, transpose / 12.0);
            }
            out.push_back(Note{instrument, beat, length, freq, velocity * velocityScale});
            any = true;
        }
        // Reached when nothing stands before the '/' or '@', as in "/2": getline then yields no
        // part at all.
        if (!any) Fail(where, "empty chord");
        beat += length;
    }
    return beat;
}

// Checks that span several values come after those values are read, since each range alone cannot
// catch a bad combination.
Score ParseScore(const json& root) {
    Score score;
    CheckKeys(root, "",
              {"sampleRate", "channels", "tempo", "beats", "loop", "peak", "loudness", "seed", "echo", "instruments",
               "patterns", "tracks", "comment"});
    // Whole-number settings go through double and are truncated, so 44100.7 becomes 44100. The
    // range check comes first, which keeps the conversion within the target type.
    score.sampleRate = static_cast<int>(NumberOr(root, "sampleRate", "", 8000, 96000, 44100));
    score.channels = static_cast<int>(NumberOr(root, "channels", "", 1, 2, 1));
    score.tempo = NumberOr(root, "tempo", "", 10, 400, 120);
    score.lengthBeats = NumberOr(root, "beats", "", 0, 4096, 0);
    if (root.contains("loop")) {
        if (!root.at("loop").is_boolean()) Fail("/loop", "expected true or false");
        score.loop = root.at("loop").get<bool>();
    }
    // The length is also the point where tails wrap, so a loop cannot derive it from its notes as
    // a one-shot can.
    if (score.loop && score.lengthBeats <= 0) Fail("/beats", "a looping score needs its length in beats");
    score.peak = NumberOr(root, "peak", "", 0.01, 1, 0.8);
    // The outer test keeps an absent loudness at 0, which means that the peak rules. Calling
    // NumberOr alone would give such a score its fallback of -16.
    if (root.contains("loudness")) score.loudness = NumberOr(root, "loudness", "", -40, -6, -16);
    score.seed = static_cast<std::uint32_t>(NumberOr(root, "seed", "", 0, 4294967295.0, 1));
    if (root.contains("echo")) {
        const json& e = root.at("echo");
        CheckKeys(e, "/echo", {"delay", "feedback", "mix"});
        score.echo.delayBeats = NumberOr(e, "delay", "/echo", 0, 64, 0);
        score.echo.feedback = NumberOr(e, "feedback", "/echo", 0, 0.95, 0);
        score.echo.mix = NumberOr(e, "mix", "/echo", 0, 1, 0);
    }

    if (!root.contains("instruments") || !root.at("instruments").is_object() || root.at("instruments").empty())
        Fail("/instruments", "a score needs an object of instruments");
    std::map<std::string, int> byName;
    for (auto it = root.at("instruments").begin(); it != root.at("instruments").end(); ++it) {
        // The size before push_back is the index the new instrument gets; notes store that index,
        // so the vector must not be reordered later.
        byName[it.key()] = static_cast<int>(score.instruments.size());
        score.instruments.push_back(ParseInstrument(it.key(), it.value(), "/instruments/" + it.key()));
    }

    std::map<std::string, std::string> patterns;
    if (root.contains("patterns")) {
        const json& p = root.at("patterns");
        if (!p.is_object()) Fail("/patterns", "expected an object of named note lines");
        for (auto it = p.begin(); it != p.end(); ++it) patterns[it.key()] = String(it.value(), "/patterns/" + it.key());
    }

    if (!root.contains("tracks") || !root.at("tracks").is_array()) Fail("/tracks", "a score needs an array of tracks");
    const json& tracks = root.at("tracks");
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const json& tr = tracks[t];
        const std::string place = "/tracks/" + std::to_string(t);
        CheckKeys(tr, place, {"instrument", "start", "notes", "play", "transpose", "velocity", "repeat"});
        if (!tr.contains("instrument")) Fail(place, "missing 'instrument'");
        const std::string insName = String(tr.at("instrument"), place + "/instrument");
        auto ins = byName.find(insName);
        if (ins == byName.end()) Fail(place + "/instrument", "no instrument named '" + insName + "'");
        // The two tests are equal when both keys are present and when neither is, so one
        // comparison rejects both cases.
        if (tr.contains("notes") == tr.contains("play")) Fail(place, "a track has either 'notes' or 'play'");
        const double start = NumberOr(tr, "start", place, 0, 4096, 0);
        const int transpose = static_cast<int>(NumberOr(tr, "transpose", place, -48, 48, 0));
        const double velocity = NumberOr(tr, "velocity", place, 0, 4, 1);
        const int repeat = static_cast<int>(NumberOr(tr, "repeat", place, 1, 256, 1));
        const double pitch = score.instruments[ins->second].pitch;
        double beat = start;
        // The beat is not reset between passes: a line of 8 beats starting at beat 4 with repeat 2
        // plays at 4 and 12 and ends at 20.
        for (int r = 0; r < repeat; ++r) {
            if (tr.contains("notes")) {
                beat = ParseNotes(String(tr.at("notes"), place + "/notes"), place + "/notes", ins->second, beat,
                                  transpose, velocity, pitch, score.notes);
                continue;
            }
            // "play": pattern names, each optionally shifted (A^5, A^-2) and repeated (A*4).
            std::istringstream in(String(tr.at("play"), place + "/play"));
            std::string ref;
            int refIndex = 0;
            while (in >> ref) {
                ++refIndex;
                const std::string where = place + "/play: entry " + std::to_string(refIndex) + " '" + ref + "'";
                std::string name = ref;
                int times = 1;
                int shift = 0;
                try {
                    // The count is stripped before the shift, so both together are written A^5*4.
                    // In A*4^5 the count text is "4^5", which stoi does not use up, and the entry
                    // fails.
                    if (auto star = name.find('*'); star != std::string::npos) {
                        std::size_t used = 0;
                        times = std::stoi(name.substr(star + 1), &used);
                        if (used != name.size() - star - 1 || times < 1 || times > 256) throw std::invalid_argument("");
                        name = name.substr(0, star);
                    }
                    if (auto caret = name.find('^'); caret != std::string::npos) {
                        std::size_t used = 0;
                        shift = std::stoi(name.substr(caret + 1), &used);
                        if (used != name.size() - caret - 1 || shift < -48 || shift > 48)
                            throw std::invalid_argument("");
                        name = name.substr(0, caret);
                    }
                } catch (const std::exception&) {
                    Fail(where, "expected NAME, NAME^SEMITONES or NAME*COUNT");
                }
                auto pat = patterns.find(name);
                if (pat == patterns.end()) Fail(where, "no pattern named '" + name + "'");
                // The entry's shift adds to the track's transpose. Faults inside the line are
                // reported under the pattern's path, where the text to correct stands, not under
                // the track.
                for (int k = 0; k < times; ++k)
                    beat = ParseNotes(pat->second, "/patterns/" + name, ins->second, beat, transpose + shift, velocity,
                                      pitch, score.notes);
            }
        }
        // The slack absorbs rounding in the summed lengths: three tokens of 0.1 add up to
        // 0.30000000000000004, which would otherwise overrun a loop of 0.3 beats. Trailing rests
        // count towards the end as well.
        if (score.loop && beat > score.lengthBeats + 1e-9) {
            std::ostringstream s;
            s << "the track runs to beat " << beat << ", past the loop length of " << score.lengthBeats << " beats";
            Fail(place, s.str());
        }
    }
    // Tracks made of rests alone, or an empty list of tracks, end here.
    if (score.notes.empty()) Fail("/tracks", "the score has no notes");
    // A typo in a tempo or a length must not turn into gigabytes of samples.
    constexpr double MaxSeconds = 600.0;
    // The single ranges do not bound the duration: 4096 beats at tempo 10 would be 24576 seconds.
    double seconds = score.lengthBeats * score.SecondsPerBeat();
    for (const Note& n : score.notes) {
        const Instrument& ins = score.instruments[static_cast<std::size_t>(n.instrument)];
        // A note at beat 3 for 2 beats with legato 0.9 and release 0.15 ends, at tempo 120, at (3
        // + 1.8) * 0.5 + 0.15 = 2.55 s. The maximum is taken over all notes because tracks overlap
        // and the list is not in time order.
        seconds = std::max(seconds, (n.beat + n.beats * ins.legato) * score.SecondsPerBeat() + ins.envelope.release);
    }
    if (seconds > MaxSeconds) {
        std::ostringstream s;
        s << "the score would last " << seconds << " s; at most " << MaxSeconds << " s";
        Fail("/", s.str());
    }
    return score;
}

}  // namespace

std::optional<double> ScoreParser::PitchToFrequency(const std::string& name) {
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, since octave numbers change at C: A and B belong to the top of their
    // octave.
    static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = offsets[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one octave digit must remain. The length test comes first, so for "C#" the digit is
    // not looked at.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    // C4 gives 12 * 5 + 0 = 60, nine semitones under A4 at 69, so about 261.63 Hz. An accidental
    // may cross the octave: Cb4 gives 59, the same as B3.
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

ParseResult ScoreParser::Parse(const std::string& text, const std::string& sourceName) {
    ParseResult result;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Turn the byte offset into line and column, which an editor can jump to.
        std::size_t line = 1, column = 1;
        const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (std::size_t k = 0; k < end; ++k) {
            if (text[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // Keep nlohmann's reason, drop its own position prefix: ours is in editor form.
        if (auto at = what.find("column "); at != std::string::npos) {
            if (auto colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
        }
        result.error = sourceName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return result;
    }
    try {
        Score score = ParseScore(root);
        score.source = sourceName;
        // Set as the last step, so a failure part-way leaves score empty and a half-read Score
        // does not get out.
        result.score = std::move(score);
    } catch (const Failure& f) {
        result.error = sourceName + ": " + (f.place.empty() ? std::string("/") : f.place) + ": " + f.message;
    } catch (const json::exception& e) {
        result.error = sourceName + ": " + e.what();
    }
    return result;
}

ParseResult ScoreParser::ParseFile(const std::string& path) {
    // Binary mode passes the bytes on unchanged, line endings included. An empty file opens
    // normally and then fails in Parse as a syntax error at 1:1.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot open the file"};
    std::ostringstream buf;
    buf << in.rdbuf();
    return Parse(buf.str(), path);
}

}  // namespace Quillmoor::Synth
