// WAV headers: lengths from well-formed files, clear refusals for broken ones, and the length
// fallback that keeps timing code working when a sound file is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggInfo.h"

#include <vorbis/vorbisfile.h>
#include "engine/audio/WavInfo.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/platform/Resources.h"

using namespace Engine;

namespace {

// Writes the lowest byte first, as WAV requires, whatever the machine's own byte order: 0x01020304
// becomes 04 03 02 01.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// The tests fill this by position, as in {1, 1000, 16, 600, 0, ""}, so reordering the fields would
// silently change every case.
struct WavSpec {
    int channels = 1;
    int rate = 44100;
    int bits = 16;
    std::uint32_t dataBytes = 0;
    std::uint32_t declaredDataBytes = 0;  // 0: the real size
    // The first four characters are the chunk id and the rest its body; MakeWav works out the size
    // itself.
    std::string extraChunk;  // id + body, put before "data"
};

// Builds a whole file in memory. The fmt chunk is put together first because its size has to be
// written ahead of it, and the same holds for the body and the RIFF header.
std::string MakeWav(const WavSpec& w) {
    std::string fmt;
    // Format tag 1 is plain PCM.
    Put16(fmt, 1);
    Put16(fmt, static_cast<std::uint16_t>(w.channels));
    Put32(fmt, static_cast<std::uint32_t>(w.rate));
    // Bytes per frame, over all channels: 2 channels of 16 bits give 4. Multiplied by the rate it
    // is also the byte rate in the header.
    int block = w.channels * w.bits / 8;
    Put32(fmt, static_cast<std::uint32_t>(w.rate * block));
    Put16(fmt, static_cast<std::uint16_t>(block));
    Put16(fmt, static_cast<std::uint16_t>(w.bits));
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    if (!w.extraChunk.empty()) {
        body += w.extraChunk.substr(0, 4);
        std::string extra = w.extraChunk.substr(4);
        Put32(body, static_cast<std::uint32_t>(extra.size()));
        body += extra;
        // RIFF chunks start at even offsets. A body of 5 bytes declares a size of 5 but takes 6,
        // so a reader that trusts the size alone would miss the next chunk by one byte.
        if (extra.size() % 2 == 1) body.push_back('\0');
    }
    body += "data";
    Put32(body, w.declaredDataBytes != 0 ? w.declaredDataBytes : w.dataBytes);
    body += std::string(w.dataBytes, '\0');
    std::string file = "RIFF";
    // The RIFF size counts from "WAVE" on, without the 8 bytes of id and size in front.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

TEST(WavInfo, LengthsOfWellFormedFiles) {
    struct Case {
        const char* name;
        WavSpec format;
        double seconds;
    };
    // Seconds are data bytes over bytes per frame over rate. The stereo case has 44100 bytes, so
    // 11025 frames, which at 22050 Hz last 0.5 s. The truncated one has 1000 real bytes, so 500
    // frames at 1000 Hz, also 0.5 s.
    const Case cases[] = {
        {"mono 16-bit", {1, 44100, 16, 44100 * 2, 0, ""}, 1.0},
        {"stereo 16-bit", {2, 22050, 16, 22050 * 4 / 2, 0, ""}, 0.5},
        {"8-bit", {1, 8000, 8, 2000, 0, ""}, 0.25},
        {"odd metadata chunk before data", {1, 44100, 16, 4410 * 2, 0, "LIST" + std::string(5, 'x')}, 0.1},
        // A writer that died leaves a declared size beyond the file: count what is there.
        {"truncated data", {1, 1000, 16, 1000, 4000000, ""}, 0.5},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string wav = MakeWav(c.format);
        auto info = WavInfo::Parse(wav, &error);
        ASSERT_TRUE(info) << c.name << ": " << error;
        EXPECT_NEAR(info->Seconds(), c.seconds, 1e-9) << c.name;
        EXPECT_EQ(info->channels, c.format.channels) << c.name;
        // The search starts at 12, past the RIFF header, and the 8 added skip the chunk's id and
        // size to reach the first sample.
        EXPECT_EQ(info->dataOffset, wav.find("data", 12) + 8) << c.name;
    }
}

TEST(WavInfo, BrokenFilesAreRefusedWithAReason) {
    std::string good = MakeWav({1, 44100, 16, 100, 0, ""});
    std::string zeroChannels = MakeWav({0, 44100, 16, 100, 0, ""});
    // 12 bytes of RIFF header, 8 of chunk header and 16 of fmt body make 36.
    std::string noData = good.substr(0, 36);  // RIFF header and fmt chunk only
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The two cases with zero bytes inside pass their length explicitly, since a string built from
    // the bare literal would end at the first zero. The last case keeps 24 bytes, which leaves
    // only 4 of the 16 in the fmt body.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE"},
        {"other RIFF", std::string("RIFF\x04\0\0\0AVI ", 12), "not a RIFF WAVE"},
        {"no fmt", std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20), "data chunk before fmt"},
        {"no data", noData, "no data chunk"},
        {"zero channels", zeroChannels, "no channels"},
        {"cut inside fmt", good.substr(0, 24), "truncated fmt"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WavInfo::Parse(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

class ClipLength : public testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the tests of this fixture do not share a
        // directory when run side by side.
        dir = std::filesystem::temp_directory_path() /
              ("qm-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "Sounds");
        // 600 bytes of 16-bit mono are 300 frames, which at 1000 Hz last 0.3 s. The tagged file
        // below holds the same samples and must give the same length.
        std::ofstream(dir / "Sounds" / "Beep.wav", std::ios::binary) << MakeWav({1, 1000, 16, 600, 0, ""});
        // A tool's metadata ahead of the samples, longer than the first read of a header.
        std::ofstream(dir / "Sounds" / "Tagged.wav", std::ios::binary)
            << MakeWav({1, 1000, 16, 600, 0, "LIST" + std::string(20000, 'x')});
        std::ofstream(dir / "Sounds" / "Junk.wav", std::ios::binary) << "not a wav";
        host.SetResources(dir);
    }
    // Runs even after a failed ASSERT in the test body, so the directory does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir); }
    HeadlessHost host;
    std::filesystem::path dir;
};

TEST_F(ClipLength, FromTheHeaderOrTheDefaultWithAWarningNamingTheClip) {
    EXPECT_FLOAT_EQ(AudioClip::LengthOf(host.resources(), "Sounds/Beep"), 0.3f);
    EXPECT_FLOAT_EQ(AudioClip::LengthOf(host.resources(), "Sounds/Tagged"), 0.3f);
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Warning), 0);
    // A file that is not there, one that is no WAV, a path that climbs out of the root and an
    // absolute path all end the same way: the default length and a warning.
    for (const char* name : {"Sounds/Missing", "Sounds/Junk", "../Sounds/Beep", "/etc/passwd"}) {
        // Drops the lines captured for the previous name, so each name needs a warning of its own.
        host.log().TakeCaptured();
        EXPECT_FLOAT_EQ(AudioClip::LengthOf(host.resources(), name), AudioClip::DefaultLength) << name;
        auto lines = host.log().TakeCaptured();
        bool named = false;
        for (auto& l : lines) named = named || (l.level == LogLevel::Warning && l.text.find(name) != std::string::npos);
        EXPECT_TRUE(named) << name;
    }
}

TEST_F(ClipLength, LoadWithoutAMixerStillKnowsTheLength) {
    auto clip = AudioClip::Load("Sounds/Beep");
    EXPECT_EQ(clip->name(), "Sounds/Beep");
    EXPECT_FLOAT_EQ(clip->length(), 0.3f);
    // Handles come from a mixer. With none in the runtime the clip gets 0, while its length is
    // still read from the header.
    EXPECT_EQ(clip->handle(), 0);
}

TEST(BuiltSounds, EveryGameClipHasALengthFromItsFile) {
    Resources resources(QM_BUILD_ASSETS_DIR);
    for (const char* name : {"Click", "Swipe", "Destroy", "Win", "Lose"}) {
        auto path = resources.Resolve(std::string("Sounds/") + name + ".wav");
        ASSERT_TRUE(path) << name << " was not generated into " << QM_BUILD_ASSETS_DIR;
        std::string error;
        auto info = WavInfo::Read(*path, &error);
        ASSERT_TRUE(info) << name << ": " << error;
        EXPECT_GT(info->Seconds(), 0.05) << name;
    }
    // Music streams from Ogg Vorbis; its length is its loop's, inside the file.
    for (const char* name : {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"}) {
        // The name carries no extension; Find picks the file, and for music that must be the Ogg
        // one.
        auto path = AudioClip::Find(resources, std::string("Sounds/") + name);
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(path->extension(), ".ogg") << name;
        std::string error;
        auto info = OggInfo::Read(*path, &error);
        ASSERT_TRUE(info) << name << ": " << error;
        EXPECT_GT(info->loopLength, 0) << name;
        EXPECT_GT(info->loopStart, 0) << name << ": the encoder's lead-in comes before the loop";
        EXPECT_LT(info->loopStart + info->loopLength, info->frames) << name << ": and its run-out after it";
        EXPECT_NEAR(AudioClip::LengthOf(resources, std::string("Sounds/") + name), info->Seconds(), 1e-3) << name;
        // The quick header reader agrees with what the decoder itself makes of the file.
        OggVorbis_File vf;
        // A failed open leaves nothing to free, so leaving the test here is fine. After a
        // successful one, ov_clear below closes the file and frees the decoder.
        ASSERT_EQ(ov_fopen(path->c_str(), &vf), 0) << name;
        EXPECT_EQ(info->frames, ov_pcm_total(&vf, -1)) << name;
        EXPECT_EQ(info->sampleRate, ov_info(&vf, -1)->rate) << name;
        EXPECT_EQ(info->channels, ov_info(&vf, -1)->channels) << name;
        // Vorbis comments are text, so the number is turned into a string for the comparison.
        // Index 0 asks for the first tag of that name.
        EXPECT_EQ(std::to_string(info->loopStart), vorbis_comment_query(ov_comment(&vf, -1), "LOOPSTART", 0)) << name;
        ov_clear(&vf);
    }
}

TEST(BuiltSounds, AllTogetherStayUnderThreeMegabytes) {
    std::uintmax_t bytes = 0;
    // Looks only at files directly in Sounds and counts both formats together against 3,000,000
    // bytes. Other files there do not count.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QM_BUILD_ASSETS_DIR) / "Sounds"))
        if (e.path().extension() == ".wav" || e.path().extension() == ".ogg") bytes += e.file_size();
    EXPECT_LT(bytes, 3u * 1000 * 1000);
}

}  // namespace
