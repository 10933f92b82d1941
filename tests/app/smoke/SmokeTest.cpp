// The game in its real window under Xvfb: level 1 played out with its reference solution through
// --script, a screenshot that is not blank, the board visible at the start, and no error in the
// log. Skipped with a message where xvfb-run is not installed.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <sys/wait.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Runs the real executable on a virtual display and judges it from outside, by its exit status,
// printed dumps, error stream and screenshot. A test builds a JSON script and hands it to Play,
// which writes it to the fixture's folder, runs the game there and returns a GameRun. The
// screenshot stays in that folder under the name given to Play, where LoadPicture reads it into
// grey levels for Picture to measure.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Level 1 as shipped, for a tree without the level files.
const char* const kFixtureLevel = R"({"size": {"x": 3, "y": 2},
 "level_info": {"pack_id": 1, "level_id": 1, "isTutorial": true},
 "solution": [{"x": 1, "y": 1, "direction": "down"}],
 "board": [{"x": 0, "y": 0, "type": "Cloud"}, {"x": 1, "y": 0, "type": "Gold"}, {"x": 2, "y": 0, "type": "Cloud"},
           {"x": 0, "y": 1, "type": "Gold"}, {"x": 1, "y": 1, "type": "Cloud"}, {"x": 2, "y": 1, "type": "Gold"}]})";

// Grey levels of a region of a PNG (fractions of its size), or none when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<double> grey;  // row-major
    // Mean of the squares minus the square of the mean, so a region of one flat colour gives about
    // 0. With half the pixels at 0 and half at 10, the mean is 5, the mean square 50 and the
    // variance 25. The far edges are exclusive, and a region without pixels gives 0 rather than a
    // division by zero.
    double Variance(double x0, double y0, double x1, double y1) const {
        double sum = 0, sq = 0;
        long n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const double g =
                    grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                sum += g;
                sq += g * g;
                ++n;
            }
        if (n == 0) return 0;
        const double mean = sum / static_cast<double>(n);
        return sq / static_cast<double>(n) - mean * mean;
    }
};

// Both surfaces are freed here on each path that created them; on failure the picture is left as
// it was.
bool LoadPicture(const fs::path& file, Picture& out) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) return false;
    // One fixed format puts red, green and blue in bytes 0, 1 and 2 of each pixel, whatever format
    // the PNG was loaded in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.grey.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are stepped by pitch and not by width times 4, because a surface may pad its
            // rows.
            const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // The weights add up to 1, so grey stays in the range 0 to 255, the scale on which the
            // variance thresholds below are set.
            out.grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) + static_cast<std::size_t>(x)] =
                0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    SDL_FreeSurface(rgba);
    return true;
}

struct GameRun {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
};

class Smoke : public ::testing::Test {
protected:
    // Both skips come before dir_ is set, and TearDown relies on that: an empty dir_ means there
    // is nothing to remove.
    void SetUp() override {
        if (std::string(QM_GAME_EXE).empty()) GTEST_SKIP() << "the game is not built (QM_BUILD_SDL is off)";
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed; no window to test in";
        dir_ = fs::path(::testing::TempDir()) / ("qm_smoke_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder kept by an earlier failed run may have the same
        // name.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        // After a failure the folder stays, with the script, both outputs and the screenshot to
        // look at.
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    // Plays a script in the window and returns what it printed.
    GameRun Play(const nlohmann::json& script, const std::string& name) {
        // The name links the files of one run: "start" gives start.json, start.out, start.err and
        // start.png.
        WriteFile(dir_ / (name + ".json"), script.dump(1));
        const fs::path out = dir_ / (name + ".out"), err = dir_ / (name + ".err");
        // In the sanitizer builds, what SDL and D-Bus keep until the process ends is not ours.
        const std::string suppressions = std::string(QM_TESTS_DIR) + "/app/smoke/lsan.supp";
        // The command first changes into the test folder, which is why the script and screenshot
        // can be given by bare names. xvfb-run -a picks a free display number, the dummy driver
        // needs no sound card, and timeout ends a hung game after 120 seconds with a non-zero
        // status.
        const std::string command =
            "cd '" + dir_.string() + "' && LSAN_OPTIONS=suppressions='" + suppressions +
            "':print_suppressions=0 SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
            std::string(QM_GAME_EXE) + "' --data-dir '" + (dir_ / "data").string() + "' --script '" + name +
            ".json' --screenshot '" + name + ".png' > '" + out.string() + "' 2> '" + err.string() + "'";
        GameRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::istringstream lines(ReadFile(out));
        // A line that is not JSON becomes a discarded entry instead of an exception. It still
        // counts in the number of dumps, so the callers' checks can notice it.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) run.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
        run.err = ReadFile(err);
        return run;
    }

    static void ExpectNoErrors(const GameRun& run) {
        std::istringstream err(run.err);
        for (std::string line; std::getline(err, line);) {
            // A search from the back limited to position 0 can match only at the start of the
            // line, so "[error]" further in does not count.
            EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
        }
        for (const auto& d : run.dumps) {
            if (!d.is_object() || !d.contains("log")) continue;
            for (const auto& l : d["log"]) {
                EXPECT_NE(l.get<std::string>().rfind("error", 0), 0u) << l;
            }
        }
    }

    fs::path dir_;
};

}  // namespace

TEST_F(Smoke, LevelOneIsPlayedOutInTheWindowWithItsReferenceSolution) {
    nlohmann::json level;
    const fs::path shipped = fs::path(QM_SOURCE_DIR) / "assets/Levels/Level_1.json";
    nlohmann::json script = {{"seed", 1}, {"start", {{"level", 1}}}};
    if (fs::exists(shipped)) {
        level = nlohmann::json::parse(ReadFile(shipped));
    } else {
        level = nlohmann::json::parse(kFixtureLevel);
        WriteFile(dir_ / "Level_1.json", kFixtureLevel);
        // The path is relative, and the fixture level is written beside the script for that
        // reason.
        script["levels"] = {{"1", "Level_1.json"}};
    }
    // The first dump is taken once the board is still, before any swipe.
    nlohmann::json steps = nlohmann::json::array({{{"still", true}}, {{"dump", "start"}}});
    for (const auto& move : level["solution"]) {
        steps.push_back({{"swipe", {move["x"], move["y"], move["direction"]}}});
        // Each swipe is followed by a wait for stillness, so the next one does not meet a board
        // that is still moving.
        steps.push_back({{"still", true}});
    }
    steps.push_back({{"wait", 1.0}});
    steps.push_back({{"dump", "end"}});
    script["steps"] = steps;

    const GameRun run = Play(script, "solution");
    // These two must stop the test: the code below reads the second dump by index.
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u) << run.err;
    const auto& end = run.dumps[1];
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["level"], 1);
    EXPECT_EQ(end["currentMove"], level["solution"].size());
    // A cleared row holds nothing but dots, so the search for another character finds none.
    for (const auto& row : end["board"])
        EXPECT_EQ(row.get<std::string>().find_first_not_of('.'), std::string::npos) << row;
    ExpectNoErrors(run);
    // The pack's music is heard, streamed from its file, and every sound loaded without a word.
    EXPECT_EQ(end["music"], "Sounds/Pack1");
    EXPECT_EQ(run.err.find("audio"), std::string::npos) << run.err;

    Picture picture;
    ASSERT_TRUE(LoadPicture(dir_ / "solution.png", picture));
    // Cross-multiplied to stay in whole numbers: 720 by 1280 gives 11520 on both sides.
    EXPECT_EQ(picture.width * 16, picture.height * 9);  // the default window is the game's 9:16
    EXPECT_GT(picture.Variance(0, 0, 1, 1), 4.0) << "the picture is blank";
}

TEST_F(Smoke, TheBoardIsSeenAtTheStartOfTheLevel) {
    const nlohmann::json script = {
        {"seed", 1}, {"start", {{"level", 1}}}, {"steps", {{{"still", true}}, {{"dump", "start"}}}}};
    const GameRun run = Play(script, "start");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectNoErrors(run);
    Picture picture;
    ASSERT_TRUE(LoadPicture(dir_ / "start.png", picture));
    // The board fills the lower middle of the portrait screen; its blocks are many-coloured.
    EXPECT_GT(picture.Variance(0.15, 0.5, 0.85, 0.9), 100.0);
}
