// Resource names: what is found, and which names are refused before any file is opened.
#include "engine/platform/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Builds a small assets folder with a secret file one level above it, so a name that escapes the
// folder would find real content instead of failing by chance. The Resources object and the
// runtime scope are made in the tests that need them.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running at the same time do not delete
        // each other's files.
        root_ = fs::temp_directory_path() /
                ("qm-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "assets" / "Levels");
        Write(root_ / "assets" / "Levels" / "Level_7.json", "level seven");
        Write(root_ / "assets" / "notes.txt", "notes");
        Write(root_ / "assets" / "plain", "plain");
        // A file outside the assets folder that a traversal would reach.
        Write(root_ / "secret.json", "secret");
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
    }
    void TearDown() override { fs::remove_all(root_); }

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line runs. The parent folder must already exist.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path root_;
    Engine::Log log_;
    Engine::Runtime runtime_;
};

// LoadText accepts the exact name and also finds the .json or .txt file behind a bare one. Resolve
// takes only the exact name, so "Levels/Level_7" loads but does not resolve.
TEST_F(ResourcesTest, FindsTextByNameWithOrWithoutExtension) {
    Engine::ScopedRuntime scope(runtime_);
    Engine::Resources resources(root_ / "assets");
    EXPECT_EQ(resources.LoadText("Levels/Level_7"), "level seven");
    EXPECT_EQ(resources.LoadText("notes"), "notes");
    EXPECT_EQ(resources.LoadText("plain"), "plain");
    EXPECT_EQ(resources.LoadText("Levels/Level_7.json"), "level seven");
    EXPECT_EQ(resources.LoadText("Levels/Level_8"), std::nullopt);
    EXPECT_EQ(resources.LoadText("Levels"), std::nullopt) << "a folder is not a text";
    EXPECT_EQ(resources.Resolve("Levels/Level_7.json"), root_ / "assets" / "Levels" / "Level_7.json");
    EXPECT_EQ(resources.Resolve("Levels/Level_7"), std::nullopt);
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0) << "a missing resource is not an error";
}

TEST_F(ResourcesTest, RefusesNamesThatCouldLeaveTheFolder) {
    Engine::ScopedRuntime scope(runtime_);
    Engine::Resources resources(root_ / "assets");
    // Leaves off ".json", so the search for an extension would reach the secret file if absolute
    // names were let through.
    const std::string absolute = (root_ / "secret").string();
    struct Case {
        std::string name;
        std::string reason;
    };
    // The reason matters as well as the refusal. The name with both a NUL and ".." must report the
    // NUL, which fixes the order of those two checks. The s suffix keeps the bytes after the NUL
    // in the string.
    const Case cases[] = {
        {"", "empty name"},
        {"../secret", "\"..\" in name"},
        {"Levels/../../secret", "\"..\" in name"},
        {"..", "\"..\" in name"},
        {absolute, "absolute path"},
        {"/etc/passwd", "absolute path"},
        {"Levels\\..\\..\\secret", "backslash in name"},
        {"Levels\\Level_7", "backslash in name"},
        {"Levels/Level_7\0../../secret"s, "NUL in name"},
        {"notes\0"s, "NUL in name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Validate returns the reason for a refusal, or an empty text when the name is acceptable.
        EXPECT_EQ(Engine::Resources::Validate(c.name), c.reason);
        EXPECT_EQ(resources.LoadText(c.name), std::nullopt);
        EXPECT_EQ(resources.Resolve(c.name), std::nullopt);
        // Taking the lines empties the capture, so each case counts only its own: one from
        // LoadText and one from Resolve. Validate itself logs nothing.
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 2u) << "one error per refused request";
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
    }
    // Dots and slashes are fine in themselves; only a name that could climb out is refused.
    for (const char* fine : {"Levels/Level_7", "a.b/c", "Levels/Level_1.json", "x"}) {
        EXPECT_EQ(Engine::Resources::Validate(fine), "") << fine;
    }
}

TEST_F(ResourcesTest, AssetsRootFromTheEnvironmentFirst) {
    const char* previous = std::getenv("QM_ASSETS");
    // Copied at once, because setenv below may invalidate the pointer.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("QM_ASSETS", (root_ / "assets").c_str(), 1);
    EXPECT_EQ(Engine::Resources::FindAssetsRoot(), root_ / "assets");
    unsetenv("QM_ASSETS");
    // Without it: next to the test program if there is such a folder, else the build tree's copy.
    const fs::path found = Engine::Resources::FindAssetsRoot();
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(found == fs::path(QM_BUILD_ASSETS_DIR) || found.filename() == "assets") << found;
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (previous != nullptr) setenv("QM_ASSETS", saved.c_str(), 1);
}

}  // namespace
