// Assets a player or a modder can break, and the screenshot a player asks for where it cannot be
// written, through the real programs: the game must finish what it plays, name the fault, and
// never report a failure as success.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the built assets made of links, with some files replaced.
void MirrorAssets(const fs::path& from, const fs::path& to, const std::map<std::string, std::string>& replaced,
                  const std::string& prefix = "") {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string rel = prefix + e.path().filename().string();
        // Replacements apply only to entries found in the source folder; a path that matches
        // nothing there adds no file.
        if (auto it = replaced.find(rel); it != replaced.end()) {
            std::ofstream(to / e.path().filename(), std::ios::binary) << it->second;
            continue;
        }
        // A folder holding a replaced file cannot be a link, or the new file would land in the
        // built assets. With "Animators/Block_Cloud.json" replaced, Animators is made as a real
        // folder and mirrored entry by entry, while Sprites becomes a single link.
        bool inside = false;
        // rfind from position 0 is a prefix test. The added slash keeps an entry named "Anim" from
        // matching "Animators/...".
        for (const auto& [path, text] : replaced) inside = inside || path.rfind(rel + "/", 0) == 0;
        if (inside)
            MirrorAssets(e.path(), to / e.path().filename(), replaced, rel + "/");
        else
            fs::create_symlink(e.path(), to / e.path().filename());
    }
}

// Level 1 played by its reference solution, ending on a dump.
std::string LevelOneScript() {
    return R"({"seed": 1, "start": {"level": 1}, "steps": [{"still": true}, {"swipe": [1, 1, "down"]},
               {"still": true}, {"wait": 1}, {"dump": "end"}]})";
}

struct Played {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
    std::string Log() const { return dumps.empty() ? std::string() : dumps.back()["log"].dump(); }
};

class BrokenAssetsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("qm-assets-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "level1.json") << LevelOneScript();
    }
    void TearDown() override {
        // The mount has to go before the folder can be removed. A detached unmount works even if a
        // process still holds a file there.
        if (mounted_) umount2((dir_ / "full").c_str(), MNT_DETACH);
        // A failed test keeps its folder, so its output can be looked at.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Runs a command line (already quoted) in the test folder; stdout as dumps.
    Played Run(const std::string& command) {
        // Each run overwrites both files, so a test must read them before it starts the next one.
        const fs::path out = dir_ / "out.jsonl", err = dir_ / "err.txt";
        const int raw = std::system(
            ("cd '" + dir_.string() + "' && " + command + " > '" + out.string() + "' 2> '" + err.string() + "'")
                .c_str());
        Played p;
        // Stays -1 when the shell did not exit normally, so such a run cannot pass for status 0.
        p.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::istringstream lines(ReadBytes(out));
        // Each non-empty line of stdout has to be JSON; parse throws on anything else and the test
        // fails.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) p.dumps.push_back(nlohmann::json::parse(line));
        p.err = ReadBytes(err);
        return p;
    }
    Played Scenario(const fs::path& assets) {
        return Run("QM_ASSETS='" + assets.string() + "' timeout 60 '" + QM_BINARY_DIR +
                   "/app/quillmoor-scenario' level1.json");
    }
    // The game in its window under Xvfb, playing level 1 and taking a screenshot.
    Played Window(const fs::path& assets, const std::string& screenshot) {
        const std::string suppressions = std::string(QM_TESTS_DIR) + "/app/smoke/lsan.supp";
        // The dummy audio driver lets the game run without a sound device, and -a makes xvfb-run
        // pick a free display number.
        return Run("LSAN_OPTIONS=suppressions='" + suppressions +
                   "':print_suppressions=0 SDL_AUDIODRIVER=dummy QM_ASSETS='" + assets.string() +
                   "' timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" + QM_GAME_EXE +
                   "' --data-dir data --script level1.json --screenshot '" + screenshot + "'");
    }
    // Gives the reason to skip, or an empty string when the windowed tests can run.
    static std::string NoWindow() {
        if (std::string(QM_GAME_EXE).empty()) return "the game is not built (QM_BUILD_SDL is off)";
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return "xvfb-run is not installed";
        return {};
    }

    fs::path dir_;
    bool mounted_ = false;
};

// Without its end event the vanish would keep the board waiting with input off for ever.
TEST_F(BrokenAssetsTest, AVanishWithoutItsEndEventEndsByItsLengthAndIsNamed) {
    auto controller =
        nlohmann::json::parse(ReadBytes(fs::path(QM_BUILD_ASSETS_DIR) / "Animators" / "Block_Cloud.json"));
    // Only the events go; the clip's other members stay as built.
    controller["clips"]["Delete"].erase("events");
    MirrorAssets(QM_BUILD_ASSETS_DIR, dir_ / "assets", {{"Animators/Block_Cloud.json", controller.dump()}});
    const Played p = Scenario(dir_ / "assets");
    ASSERT_EQ(p.status, 0) << p.err;
    // The script has a single dump step, so one dump shows that the run got to its end.
    ASSERT_EQ(p.dumps.size(), 1u) << p.err;
    EXPECT_EQ(p.dumps[0]["dialogs"], nlohmann::json::array({"WinDialog"}));
    // Both rows are free: the block without its event left the board too.
    EXPECT_EQ(p.dumps[0]["board"], nlohmann::json::array({".....", "....."}));
    const std::string log = ReadBytes(dir_ / "out.jsonl");
    EXPECT_NE(log.find("Animators/Block_Cloud: state Delete has no AfterDeleteAnimation event"), std::string::npos)
        << log;
}

TEST_F(BrokenAssetsTest, AnArtFileOverTheLimitIsRefusedByName) {
    if (auto why = NoWindow(); !why.empty()) GTEST_SKIP() << why;
    // A valid picture padded past 4 MiB with a comment: read whole, it would stall the first frame.
    std::string svg = ReadBytes(fs::path(QM_BUILD_ASSETS_DIR) / "Sprites" / "Elements" / "Cloud.svg");
    // 5 << 20 is 5242880 spaces, or 5 MiB, which is over the limit by themselves. Placed before
    // the closing tag, the comment leaves the file well-formed, so size is the only ground for
    // refusal.
    svg.insert(svg.rfind("</svg>"), "<!--" + std::string(5 << 20, ' ') + "-->");
    MirrorAssets(QM_BUILD_ASSETS_DIR, dir_ / "assets", {{"Sprites/Elements/Cloud.svg", svg}});
    const Played p = Window(dir_ / "assets", "shot.png");
    // The refused picture must not stop the game: the run still succeeds and the screenshot is
    // written.
    ASSERT_EQ(p.status, 0) << p.err;
    const std::string out = ReadBytes(dir_ / "out.jsonl");
    EXPECT_NE(out.find("picture Sprites/Elements/Cloud: "), std::string::npos) << out;
    EXPECT_NE(out.find("over the 4 MiB limit for art"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "shot.png"));
}

TEST_F(BrokenAssetsTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    if (auto why = NoWindow(); !why.empty()) GTEST_SKIP() << why;
    {
        SCOPED_TRACE("a device that takes no bytes");
        // On Linux, writes to /dev/full fail as if the disk had no space left.
        const Played p = Window(QM_BUILD_ASSETS_DIR, "/dev/full");
        EXPECT_NE(p.status, 0);
        EXPECT_NE(p.err.find("screenshot: /dev/full is not a regular file"), std::string::npos) << p.err;
        EXPECT_FALSE(fs::exists("/dev/full.part"));
    }
    // The comma expression creates the mount point before its path is passed to mount. Without
    // root the mount is not tried at all.
    if (geteuid() != 0 ||
        mount("tmpfs", (fs::create_directories(dir_ / "full"), dir_ / "full").c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small tmpfs here (needs root and mount rights): " << std::strerror(errno);
    }
    // Set only once the mount has succeeded, so TearDown unmounts nothing else.
    mounted_ = true;
    SCOPED_TRACE("a full disk");
    // Written while there is still room; the temporary stream closes at the end of the statement.
    std::ofstream(dir_ / "full" / "shot.png") << "the last picture";
    {
        std::ofstream filler(dir_ / "full" / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        // Writes 1 KiB blocks until the stream fails, which on a 64 KiB mount soon happens. The
        // scope closes the filler before the game starts.
        while (filler.write(block.data(), block.size())) {}
    }
    const Played p = Window(QM_BUILD_ASSETS_DIR, (dir_ / "full" / "shot.png").string());
    EXPECT_NE(p.status, 0);
    EXPECT_NE(p.err.find("screenshot: cannot write"), std::string::npos) << p.err;
    // The failed run must leave the earlier picture as it was and no partial file beside it.
    EXPECT_EQ(ReadBytes(dir_ / "full" / "shot.png"), "the last picture") << "the old picture is kept whole";
    EXPECT_FALSE(fs::exists(dir_ / "full" / "shot.png.part"));
}

}  // namespace
