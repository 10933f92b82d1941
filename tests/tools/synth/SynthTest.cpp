// The synthesiser: scores render to well-formed WAV files of the written length, bad scores are
// refused with the file and the place, music loops wrap without a click, and the sounds the
// build made measure as a player should hear them.
#include "tests/support/TempFolder.h"
#include "tools/synth/Loudness.h"
#include "tools/synth/Ogg.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/ScoreParser.h"
#include "tools/synth/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace Quillmoor::Synth;

// LOOP and CHANNELS are placeholders, so this text is not valid JSON until Small() fills them in.
// The upper case matters: a search for LOOP must not stop at the "loop" key. The hat track adds up
// to 0.5 + 0.5 + 1 + 1 + 1 = 4 beats, which exactly fills the loop.
const char* const SmallScore = R"({
  "sampleRate": 8000, "tempo": 120, "beats": 4, "loop": LOOP, "channels": CHANNELS, "seed": 5,
  "echo": {"delay": 0.5, "feedback": 0.4, "mix": 0.3},
  "instruments": {
    "lead": {"osc": [{"wave": "saw"}, {"wave": "square", "detune": 5}], "adsr": [0.01, 0.1, 0.6, 0.4],
             "filter": {"type": "lowpass", "cutoff": 1500, "env": 800}, "pan": -0.5},
    "hat": {"osc": [{"wave": "noise"}], "adsr": [0.001, 0.05, 0.0, 0.02]}
  },
  "patterns": {"p": "C4/0.5 E4 G4+C5/1"},
  "tracks": [
    {"instrument": "lead", "play": "p p^2"},
    {"instrument": "hat", "notes": "x/0.5 r/0.5 x/1 | x/1 x/1@0.5"}
  ]
})";

// Works on a copy, so the template keeps its placeholders for the next call. Each find must
// succeed: replace throws std::out_of_range when given npos, so rewording the template means
// changing these searches too.
std::string Small(bool loop, int channels) {
    std::string s = SmallScore;
    s.replace(s.find("LOOP"), 4, loop ? "true" : "false");
    // The 10 is the length of the searched text, quotes, colon and space included. The spacing in
    // SmallScore has to stay the same for it to match.
    if (!loop) s.replace(s.find("\"beats\": 4"), 10, "\"beats\": 0");  // a one-shot sized by its notes
    s.replace(s.find("CHANNELS"), 8, std::to_string(channels));
    return s;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On a parse failure
// the test is marked failed with the parser's message and carries on with a default Score, so the
// empty optional is not read.
Score MustParse(const std::string& text) {
    ParseResult r = ScoreParser::Parse(text, "small.score.json");
    EXPECT_TRUE(r.score.has_value()) << r.error;
    return r.score.value_or(Score{});
}

// Reads four bytes, lowest first: 40 1F 00 00 in hex gives 0x1F40, or 8000. The top byte is made
// unsigned before the shift because a uint8_t promotes to int, where a set high bit would not fit.
// There is no bounds check, so callers assert the buffer's size first.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes exactly four raw bytes, so a chunk name shorter than that is compared with its padding, as
// in "fmt " with the trailing space.
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// Checks the fixed 44-byte header field by field for mono and stereo. Both sizes are asserted
// before any field is read, so the offsets below stay inside the buffer.
TEST(SynthWav, HeaderAndLengthMatchTheScore) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const Score score = MustParse(Small(true, channels));
        const Audio audio = Renderer::Render(score);
        const std::vector<std::uint8_t> wav = Wav::Encode(audio);
        // 4 beats at 120 bpm is 2 s: 16000 frames at 8000 Hz.
        const std::uint32_t frames = 16000;
        ASSERT_EQ(audio.Frames(), frames);
        // Each sample takes 2 bytes: mono is 44 + 32000 = 32044 bytes, stereo 44 + 64000 = 64044.
        ASSERT_EQ(wav.size(), 44u + frames * 2u * static_cast<unsigned>(channels));
        EXPECT_EQ(Tag(wav, 0), "RIFF");
        // The RIFF size leaves out the tag and the size field itself, 8 bytes together, so the
        // mono file stores 32036.
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(Tag(wav, 8), "WAVE");
        EXPECT_EQ(Tag(wav, 12), "fmt ");
        EXPECT_EQ(Le32(wav, 16), 16u);
        EXPECT_EQ(Le16(wav, 20), 1u);  // PCM
        EXPECT_EQ(Le16(wav, 22), channels);
        EXPECT_EQ(Le32(wav, 24), 8000u);
        // Bytes per second is the rate times the bytes in one frame: 16000 for mono, 32000 for
        // stereo. The field at 32 holds the bytes per frame, 2 or 4.
        EXPECT_EQ(Le32(wav, 28), 8000u * 2u * static_cast<unsigned>(channels));
        EXPECT_EQ(Le16(wav, 32), 2 * channels);
        EXPECT_EQ(Le16(wav, 34), 16u);
        EXPECT_EQ(Tag(wav, 36), "data");
        EXPECT_EQ(Le32(wav, 40), frames * 2u * static_cast<unsigned>(channels));
    }
}

TEST(SynthWav, OneShotRingsOutAndEndsOnSilence) {
    const Score score = MustParse(Small(false, 1));
    const Audio audio = Renderer::Render(score);
    // Longer than the written 4 beats: the release and the echo tail are kept.
    EXPECT_GT(audio.Frames(), 16000u);
    // Exact zeros at both ends mean playback starts and stops without a step, which would be heard
    // as a click.
    EXPECT_EQ(audio.samples.front(), 0.0f);
    EXPECT_EQ(audio.samples.back(), 0.0f);
    // Compares by magnitude but returns the sample itself, which may be negative. That is why the
    // sign is dropped again when the peak is checked against 0.8.
    const float peak = *std::max_element(audio.samples.begin(), audio.samples.end(),
                                         [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_NEAR(std::abs(peak), 0.8f, 1e-4f);
}

TEST(SynthWav, WriteReplacesTheFileWhole) {
    const QmTest::TempFolder folder("synth");
    const auto dir = folder.path();
    const std::string path = (dir / "out.wav").string();
    const Audio audio = Renderer::Render(MustParse(Small(true, 1)));
    std::string error;
    // On success the file must have its full size and no ".part" file may be left beside it.
    ASSERT_TRUE(Wav::Write(path, audio, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(path), 44u + audio.samples.size() * 2u);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // The folder "missing" is never created, so the write has to fail and its message has to
    // contain the path that could not be written.
    EXPECT_FALSE(Wav::Write((dir / "missing" / "x.wav").string(), audio, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// Renders the same score twice and expects identical samples, not merely close ones. The second
// score is a copy that differs in its seed alone, 6 instead of 5, so a difference in the output
// must come from the seed.
TEST(SynthRender, SameScoreSameSamplesAndTheSeedMatters) {
    const Score score = MustParse(Small(true, 2));
    EXPECT_EQ(Renderer::Render(score).samples, Renderer::Render(score).samples);
    Score other = score;
    other.seed = 6;
    EXPECT_NE(Renderer::Render(score).samples, Renderer::Render(other).samples);
}

TEST(SynthRender, TailsPastTheLoopEndAreHeardAtTheStart) {
    // 4 beats at 60 bpm is 4 s, or 32000 frames at 8000 Hz. The three-beat rest keeps the start
    // empty, so sound found in the first 4000 samples can only be the last note's release carried
    // round the loop.
    const Score score = MustParse(R"({"sampleRate": 8000, "tempo": 60, "beats": 4, "loop": true,
        "instruments": {"s": {"osc": [{"wave": "sine"}], "adsr": [0.01, 0.1, 0.8, 1.0], "legato": 1.0}},
        "tracks": [{"instrument": "s", "notes": "r/3 A4/1"}]})");
    const Audio audio = Renderer::Render(score);
    ASSERT_EQ(audio.Frames(), 32000u);
    double early = 0;
    for (std::size_t i = 0; i < 4000; ++i) early = std::max(early, std::abs(static_cast<double>(audio.samples[i])));
    EXPECT_GT(early, 0.1);  // the release of the note on beat 3 rings into beat 0
}

struct PitchCase {
    const char* name;
    double hz;  // 0: not a pitch
};

// The refused names each break one rule: an unknown letter, a missing octave, an octave of two
// digits, a lower-case letter, and trailing characters.
TEST(SynthScore, PitchNames) {
    const PitchCase cases[] = {{"A4", 440.0},  {"C4", 261.626}, {"F#3", 184.997}, {"Bb2", 116.541},
                               {"C0", 16.352}, {"H4", 0},       {"C", 0},         {"C#", 0},
                               {"C10", 0},     {"c4", 0},       {"A4x", 0}};
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = ScoreParser::PitchToFrequency(c.name);
        if (c.hz == 0) {
            EXPECT_FALSE(f.has_value());
        } else {
            // Asserted before the value is read, since dereferencing an empty optional is
            // undefined.
            ASSERT_TRUE(f.has_value());
            // The tolerance still tells neighbouring notes apart at the bottom of the table: C0
            // and the semitone above it lie almost 1 Hz apart.
            EXPECT_NEAR(*f, c.hz, 0.01);
        }
    }
}

struct BadScore {
    std::string text;
    const char* place;  // must appear in the message, after the file name
};

TEST(SynthScore, MalformedScoresNameTheFileAndThePlace) {
    // A valid instruments block shared by the later cases, so that what gets refused is the track,
    // pattern or timing around it. It has no outer braces because each case adds its own.
    const std::string ins = R"("instruments": {"s": {"osc": [{"wave": "sine"}]}})";
    const BadScore cases[] = {
        {"{\n  \"tempo\": 120,\n  \"beats\" 4\n}", "bad.score.json:3:"},
        {"", "bad.score.json:1:"},
        {R"({"tempo": 120, "tempp": 1, "instruments": {}, "tracks": []})", "/tempp: unknown key"},
        {R"({"tempo": 0, "instruments": {"s": {"osc": [{"wave": "sine"}]}}, "tracks": []})", "/tempo: value 0"},
        {R"({"tracks": []})", "/instruments:"},
        {R"({"instruments": {"s": {"osc": [{"wave": "sinus"}]}}, "tracks": []})",
         "/instruments/s/osc/0/wave: unknown wave 'sinus'"},
        {R"({"instruments": {"s": {"osc": []}}, "tracks": []})", "/instruments/s/osc:"},
        {R"({"instruments": {"s": {"osc": [{"wave": "sine"}], "adsr": [1, 2]}}, "tracks": []})",
         "/instruments/s/adsr:"},
        {R"({"instruments": {"s": {"osc": [{"wave": "sine"}], "filter": {"type": "comb"}}}, "tracks": []})",
         "/instruments/s/filter/type:"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "t", "notes": "C4"}]})",
         "/tracks/0/instrument: no instrument named 't'"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4/1 H4/1"}]})",
         "/tracks/0/notes: token 2 'H4/1'"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4/0"}]})", "token 1 'C4/0': length"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4/1@x"}]})",
         "token 1 'C4/1@x': velocity"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "play": "A B"}], "patterns": {"A": "C4"}})",
         "/tracks/0/play: entry 2 'B': no pattern"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "play": "A^x"}], "patterns": {"A": "C4"}})",
         "entry 1 'A^x'"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4", "play": "A"}]})",
         "/tracks/0: a track has either"},
        {std::string("{\"loop\": true, ") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4"}]})",
         "/beats: a looping score needs"},
        {std::string("{\"loop\": true, \"beats\": 2, ") + ins +
             R"(, "tracks": [{"instrument": "s", "notes": "C4/1 D4/1 E4/1"}]})",
         "/tracks/0: the track runs to beat 3"},
        {std::string("{") + ins + R"(, "tracks": [{"instrument": "s", "notes": "r/4"}]})",
         "/tracks: the score has no notes"},
        {std::string("{\"tempo\": 10, ") + ins + R"(, "tracks": [{"instrument": "s", "notes": "C4/1000"}]})",
         "/: the score would last"},
    };
    for (const BadScore& c : cases) {
        SCOPED_TRACE(c.text);
        const ParseResult r = ScoreParser::Parse(c.text, "bad.score.json");
        EXPECT_FALSE(r.score.has_value());
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the file name.
        EXPECT_EQ(r.error.rfind("bad.score.json", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.place), std::string::npos) << r.error;
    }
}

// Runs the command line tool; returns its exit status and what it printed.
int RunSynth(const std::string& args, std::string& output) {
    const QmTest::TempFolder folder("synth_run");
    const auto log = folder / "output.txt";
    // The order of the redirections matters: stdout goes to the log first, then stderr joins it.
    // The other way round, error messages would miss the log and the tests could not find them.
    const std::string command = std::string(QM_SYNTH_EXE) + " " + args + " > " + log.string() + " 2>&1";
    // The value of std::system depends on the platform; on POSIX it is an encoded wait status, not
    // the plain exit code. Callers therefore compare it with 0 and nothing else.
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    // Replaces the caller's string, so one variable can serve several runs without old text
    // satisfying a later check.
    output = text.str();
    return status;
}

TEST(SynthCommand, BadScoreFailsWithTheFileAndPlaceAndWritesNothing) {
    const QmTest::TempFolder folder("synth_cmd");
    const auto dir = folder.path();
    const auto bad = dir / "Broken.score.json";
    // The stream is a temporary that closes at the end of the statement, so the score is fully on
    // disk before the tool starts.
    std::ofstream(bad) << "{\n \"tempo\": 120,\n \"instruments\": {\"s\": {\"osc\": [{\"wave\": \"sine\"}]}},\n"
                          " \"tracks\": [{\"instrument\": \"s\", \"notes\": \"C4 Q9\"}]\n}\n";
    std::string output;
    EXPECT_NE(RunSynth(bad.string() + " " + (dir / "Broken.wav").string(), output), 0);
    EXPECT_NE(output.find("Broken.score.json"), std::string::npos) << output;
    EXPECT_NE(output.find("/tracks/0/notes: token 2 'Q9'"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "Broken.wav"));

    EXPECT_NE(RunSynth((dir / "Absent.score.json").string() + " " + (dir / "a.wav").string(), output), 0);
    EXPECT_NE(output.find("Absent.score.json: cannot open"), std::string::npos) << output;
    EXPECT_NE(RunSynth("", output), 0);
    EXPECT_NE(output.find("usage"), std::string::npos);

    const auto good = dir / "Tick.score.json";
    std::ofstream(good)
        << R"({"instruments": {"s": {"osc": [{"wave": "sine"}]}}, "tracks": [{"instrument": "s", "notes": "C5/0.1"}]})";
    // With --out-dir the output name comes from the score's: Tick.score.json becomes Tick.wav. The
    // test does not create "out", so the tool has to.
    EXPECT_EQ(RunSynth("--out-dir " + (dir / "out").string() + " " + good.string(), output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "Tick.wav"));
}

// The largest step between neighbouring samples in frames [from, to) of one channel.
double LargestStep(const Audio& a, int channel, std::size_t from, std::size_t to) {
    double step = 0;
    // Starts one frame in because each frame is compared with the one before it. The end is
    // exclusive, and a range of fewer than two frames gives 0.
    for (std::size_t n = from + 1; n < to; ++n) {
        const auto c = static_cast<std::size_t>(channel), ch = static_cast<std::size_t>(a.channels);
        // Samples are interleaved by channel, so channel 1 of frame 3 in a stereo sound is at
        // index 3 * 2 + 1 = 7, and its neighbour is one whole frame back, at 5.
        step = std::max(step, std::abs(static_cast<double>(a.samples[n * ch + c]) - a.samples[(n - 1) * ch + c]));
    }
    return step;
}

// The game's own scores: every sound the game asks for exists, has the length it is meant to
// have, and every music loop runs from its last sample into its first as smoothly as anywhere.
TEST(SynthShippedScores, NamesLengthsAndSeamlessLoops) {
    const std::filesystem::path dir = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Sounds";
    // A score not named here is held to the rules for music: it must loop and last 20 to 40 s. A
    // new effect therefore has to be added to this set.
    const std::set<std::string> effects{"Click", "Swipe", "Destroy", "Win", "Lose", "Refuse"};
    std::set<std::string> music{"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"};
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".score.json")) continue;
        // Cuts the whole double extension; path::stem() would leave "Pack1.score" from
        // Pack1.score.json.
        const std::string name = file.substr(0, file.size() - std::string(".score.json").size());
        SCOPED_TRACE(name);
        seen.insert(name);
        const ParseResult parsed = ScoreParser::ParseFile(entry.path().string());
        ASSERT_TRUE(parsed.score) << parsed.error;
        const Audio audio = Renderer::Render(*parsed.score);
        const double seconds = static_cast<double>(audio.Frames()) / audio.sampleRate;
        if (effects.contains(name)) {
            EXPECT_FALSE(parsed.score->loop);
            if (name == "Win" || name == "Lose") {
                EXPECT_GE(seconds, 1.5);
                EXPECT_LE(seconds, 3.0);
            } else {
                // Short, or the next request would be dropped while it still plays.
                EXPECT_LE(seconds, 0.6);
            }
            continue;
        }
        ASSERT_TRUE(parsed.score->loop) << "every other score is a music loop";
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        const std::size_t frames = audio.Frames();
        // No DC offset: it wastes headroom and thumps when the track starts or is cross-faded.
        double sum = 0;
        for (float v : audio.samples) sum += v;
        EXPECT_LT(std::abs(sum / static_cast<double>(audio.samples.size())), 0.005);
        for (int c = 0; c < audio.channels; ++c) {
            const auto ch = static_cast<std::size_t>(audio.channels);
            const double wrap = std::abs(static_cast<double>(audio.samples[c]) -
                                         audio.samples[(frames - 1) * ch + static_cast<std::size_t>(c)]);
            // Compare with the music on both sides of the seam: a click is a step far beyond them.
            const double around = std::max(LargestStep(audio, c, 0, 256), LargestStep(audio, c, frames - 256, frames));
            // The limit scales with the steps near the seam: if the largest is 0.02, the wrap may
            // be up to 0.0301. The small constant leaves room where the music is almost silent
            // there and the scaled limit would be close to zero.
            EXPECT_LE(wrap, around * 1.5 + 1e-4) << "wrap step " << wrap << ", steps nearby " << around;
        }
    }
    // The loop above sees just the files that exist, so a missing score shows up here.
    for (const std::string& n : effects) EXPECT_TRUE(seen.contains(n)) << n;
    for (const std::string& n : music) EXPECT_TRUE(seen.contains(n)) << n;
}

// What the build wrote, as the game plays it: music at one loudness with room under full scale
// and the same balance on a phone speaker, effects a little above the music, heard at once, and
// ending in their tail; loops exactly as long as their scores and not repeating within.
TEST(SynthShippedSounds, AsAPlayerHearsThem) {
    const std::filesystem::path built = std::filesystem::path(QM_BINARY_DIR) / "assets" / "Sounds";
    const std::filesystem::path scores = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Sounds";
    std::map<std::string, Figures> music;
    for (const char* name :
         {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8", "Endless"}) {
        SCOPED_TRACE(name);
        std::ifstream in(built / (std::string(name) + ".ogg"), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto decoded = Ogg::Decode(bytes, error);
        ASSERT_TRUE(decoded) << error;
        const Audio loop = decoded->Loop();
        const ParseResult parsed = ScoreParser::ParseFile((scores / (std::string(name) + ".score.json")).string());
        ASSERT_TRUE(parsed.score) << parsed.error;
        EXPECT_EQ(loop.Frames(), Renderer::FramesFor(*parsed.score, parsed.score->lengthBeats))
            << "the codec added or lost frames";
        const Figures f = Loudness::Measure(loop, true);
        EXPECT_NEAR(f.integrated, -16.0, 0.5);
        EXPECT_LE(f.truePeak, -1.0);
        music[name] = f;
        // Half a loop on, the tune is not the same again. Compared below about 700 Hz, where the
        // drums' noise (new on every hit) does not hide a repeat.
        const std::size_t half = loop.Frames() / 2;
        std::vector<double> tune(loop.Frames());
        double smooth = 0;
        // A one-pole low-pass: each sample moves the running value a fifth of the way to the
        // input, so a jump from 0 to 1 gives 0.2, 0.36, 0.488. The assignment chain stores each
        // new value and keeps it as the state for the next.
        for (std::size_t n = 0; n < loop.Frames(); ++n) tune[n] = smooth += 0.2 * (loop.samples[n] - smooth);
        double diff = 0, level = 0;
        for (std::size_t n = 0; n < half; ++n) {
            diff += (tune[n] - tune[n + half]) * (tune[n] - tune[n + half]);
            level += tune[n] * tune[n];
        }
        // An exact repeat gives a difference of 0, while two unrelated halves of equal energy give
        // about twice the level. The threshold is relative, so it does not depend on how loud the
        // track is. The strict comparison also fails a silent loop, where both sums are 0.
        EXPECT_GT(diff, level * 0.01) << "repeats every half loop";
    }
    // Takes a pointer to a member so one function can serve several figures, and returns the range
    // and the mean. The mean divides by the number of tracks, so this must run after the loop has
    // filled the map.
    auto spread = [&](double Figures::*of) {
        double lo = 1e9, hi = -1e9, sum = 0;
        for (const auto& [name, f] : music) {
            lo = std::min(lo, f.*of);
            hi = std::max(hi, f.*of);
            sum += f.*of;
        }
        return std::pair{hi - lo, sum / static_cast<double>(music.size())};
    };
    const auto [loudSpread, loudMean] = spread(&Figures::integrated);
    EXPECT_LE(loudSpread, 1.0);
    EXPECT_LE(spread(&Figures::smallSpeaker).first, 2.0) << "balance on a phone speaker";

    std::map<std::string, Figures> effects;
    for (const char* name : {"Click", "Swipe", "Destroy", "Win", "Lose"}) {
        SCOPED_TRACE(name);
        Audio a;
        std::string error;
        ASSERT_TRUE(Wav::Read((built / (std::string(name) + ".wav")).string(), a, error)) << error;
        const Figures f = Loudness::Measure(a, false);
        effects[name] = f;
        // Measured against the mean of the music, not a fixed level: with the music at -16, an
        // effect has to lie between -14 and -10.
        EXPECT_GE(f.integrated - loudMean, 2.0) << "over the music";
        EXPECT_LE(f.integrated - loudMean, 6.0) << "not a jump";
        EXPECT_LE(f.truePeak, -1.0);
        EXPECT_LE(Loudness::OnsetSeconds(a), 0.010);
        EXPECT_LE(Loudness::TailDb(a), -50.0) << "cut off";
    }
    // The two endings of a level are heard alike on a phone, neither drowned by the other.
    EXPECT_NEAR(effects["Lose"].smallSpeaker, effects["Win"].smallSpeaker, 2.0) << "lose against win, small speaker";
}

}  // namespace
