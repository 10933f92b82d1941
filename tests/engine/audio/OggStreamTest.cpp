// Streaming the built music: a loop runs from its last frame into its first as smoothly as
// anywhere else, seeks wrap round the loop, a one-shot ends, and a damaged file is refused with
// its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/OggInfo.h"
#include "engine/audio/OggStream.h"

using namespace Engine;

namespace {

std::filesystem::path Built(const std::string& name) {
    return std::filesystem::path(QM_BUILD_ASSETS_DIR) / "Sounds" / (name + ".ogg");
}

double LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double step = 0;
    for (std::size_t n = from + 1; n < to; ++n) step = std::max(step, std::abs(static_cast<double>(x[n]) - x[n - 1]));
    return step;
}

TEST(OggStream, LoopsRunSeamlesslyRoundTheirLoopPoints) {
    for (const char* name : {"Main", "Pack1", "Pack2", "Pack3", "Pack4", "Pack5", "Pack6", "Pack7", "Pack8"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto s = OggStream::Open(Built(name), &error);
        ASSERT_TRUE(s) << error;
        const OggInfo info = s->info();
        ASSERT_EQ(info.channels, 1);
        const auto length = static_cast<std::size_t>(info.loopLength);
        // Round the loop and 4096 frames on, in reads of an odd size so that the wrap falls
        // inside one read.
        std::vector<float> played(length + 4096);
        std::size_t at = 0;
        while (at < played.size()) {
            const long n =
                s->Read(played.data() + at, std::min<long>(997, static_cast<long>(played.size() - at)), true);
            ASSERT_GT(n, 0);
            at += static_cast<std::size_t>(n);
        }
        for (std::size_t i = 0; i < 4096; ++i) ASSERT_EQ(played[length + i], played[i]) << "frame " << i;
        const double wrap = std::abs(static_cast<double>(played[length]) - played[length - 1]);
        const double around =
            std::max(LargestStep(played, length - 256, length), LargestStep(played, length, length + 256));
        EXPECT_LE(wrap, around * 1.5 + 1e-4) << "wrap step " << wrap << ", steps nearby " << around;

        // A seek lands where reading would have: wrapped round the loop.
        std::vector<float> sought(512);
        ASSERT_TRUE(s->Seek(static_cast<long long>(3 * length + 1000), true));
        ASSERT_EQ(s->Read(sought.data(), 512, true), 512);
        EXPECT_TRUE(std::equal(sought.begin(), sought.end(), played.begin() + 1000));
    }
}

TEST(OggStream, WithoutLoopingTheSoundEnds) {
    auto s = OggStream::Open(Built("Pack2"));
    ASSERT_TRUE(s);
    const long long length = s->info().loopLength;
    EXPECT_FALSE(s->Seek(length, false)) << "past the end";
    ASSERT_TRUE(s->Seek(length - 100, false));
    std::vector<float> out(1000);
    EXPECT_EQ(s->Read(out.data(), 1000, false), 100);
    EXPECT_EQ(s->Read(out.data(), 1000, false), 0);
}

TEST(OggStream, DamagedFilesAreRefusedByName) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qm-ogg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    std::ifstream in(Built("Main"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage.ogg", std::string(5000, 'x')},
        {"headers-only.ogg", whole.substr(0, 3000)},
        {"empty.ogg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = dir / c.file;
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(OggStream::Open(path, &error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
    // Cut mid-way, the loop's tags promise more than the file holds.
    const auto cut = dir / "cut.ogg";
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::string error;
    EXPECT_FALSE(OggInfo::Read(cut, &error));
    EXPECT_NE(error.find("runs past"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
