// A script is outside input: the level files it names, its integers and its steps are checked
// before anything is played, and each fault is one line naming where it is.
#include "harness/ScenarioScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ScenarioScriptTest : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-script-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scripts");
        std::ofstream(dir_ / "level.json") << R"({"size": {"x": 1, "y": 1}})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::optional<Quillmoor::Scenario::Script> WithLevel(const std::string& path, std::string& error) {
        const std::string text = R"({"levels": {"3": )" + nlohmann::json(path).dump() + "}}";
        return Quillmoor::Scenario::ParseScript(text, dir_ / "scripts", error);
    }

    fs::path dir_;
};

TEST_F(ScenarioScriptTest, LevelsAreReadOnlyFromRegularFilesOfModestSize) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    { std::ofstream big(dir_ / "big.json"); }
    fs::resize_file(dir_ / "big.json", (1 << 20) + 1);
    const struct {
        const char* name;
        std::string path;
        std::string why;
    } refused[] = {
        {"a device", "/dev/zero", "levels.3: /dev/zero is not a regular file"},
        {"a FIFO, which would wait for ever", (dir_ / "fifo").string(), "is not a regular file"},
        {"a folder", "..", "is not a regular file"},
        {"a file over 1 MiB", "../big.json", "larger than 1 MiB"},
        {"a missing file", "none.json", "no such file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WithLevel(c.path, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

// A script is its author's own file: absolute paths and ".." reach their files.
TEST_F(ScenarioScriptTest, AbsoluteAndParentPathsAreTheAuthorsToUse) {
    for (const std::string& path : {(dir_ / "level.json").string(), std::string("../level.json")}) {
        SCOPED_TRACE(path);
        std::string error;
        const auto script = WithLevel(path, error);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->levels.at(3), R"({"size": {"x": 1, "y": 1}})");
    }
}

// JSON text is UTF-8, but the folder a script lies in need not be.
TEST_F(ScenarioScriptTest, ErrorsQuoteBytesThatAreNotUtf8) {
    std::string error;
    EXPECT_FALSE(Quillmoor::Scenario::ParseScript(R"({"levels": {"3": "none.json"}})", dir_ / "folder-\xff", error));
    EXPECT_NE(error.find("folder-\\xff"), std::string::npos) << error;
    EXPECT_NO_THROW((void)nlohmann::json(error).dump());
}

}  // namespace
