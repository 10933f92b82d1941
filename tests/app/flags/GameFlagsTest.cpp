// The game's flags: every flag read, every kind of bad input refused with a message that names
// the flag, and the executable's exit statuses (no window is opened for either).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameFlags.h"

using Quillmoor::App::GameFlags;
using Quillmoor::App::ParseGameFlags;

// Checks the flag parser at two levels: the first two tests call ParseGameFlags in process with
// argument lists, and the last starts the built executable through a shell and looks at its exit
// status. The parser gives back a result that may be empty and fills an error string, so a success
// is read through the result and a refusal through the text. Values are passed both as a separate
// argument and after an equals sign.
TEST(GameFlags, EveryFlagIsRead) {
    std::string error;
    auto f = ParseGameFlags(
        {"--level", "7", "--lang=de", "--data-dir", "/tmp/q", "--script", "s.json", "--screenshot", "shot.png",
         "--windowed", "720x1280", "--safe-top=88", "--test-panel", "--record", "r.json", "--frame-log", "frames.log"},
        error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->level, 7);
    EXPECT_EQ(f->lang, "de");
    EXPECT_EQ(f->dataDir, "/tmp/q");
    EXPECT_EQ(f->script, std::filesystem::path("s.json"));
    EXPECT_EQ(f->screenshot, std::filesystem::path("shot.png"));
    EXPECT_EQ(f->record, std::filesystem::path("r.json"));
    EXPECT_EQ(f->frameLog, std::filesystem::path("frames.log"));
    EXPECT_EQ(f->windowed, std::make_pair(720, 1280));
    EXPECT_EQ(f->safeTop, 88);
    EXPECT_TRUE(f->testPanel);
    EXPECT_FALSE(f->help);

    // An empty argument list is valid: level and windowed stay unset, and safeTop is 0.
    auto none = ParseGameFlags({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->level);
    EXPECT_FALSE(none->windowed);
    EXPECT_EQ(none->safeTop, 0);
    EXPECT_TRUE(ParseGameFlags({"-h"}, error)->help);
}

TEST(GameFlags, BadInputIsRefusedNamingTheFlag) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The pair "--level=", "3" must fail: the empty text after the equals sign counts as the value
    // and is not filled from the next argument, or level 3 would be accepted.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"level"}, "level"},
        {{"--level"}, "--level needs a value"},
        {{"--level", "0"}, "--level"},
        {{"--level", "7x"}, "\"7x\""},
        {{"--level", "-3"}, "--level"},
        {{"--level", "99999999999"}, "--level"},
        {{"--level=", "3"}, "--level"},
        {{"--windowed", "540"}, "--windowed"},
        {{"--windowed", "0x960"}, "--windowed"},
        {{"--windowed", "540x"}, "--windowed"},
        {{"--safe-top", "-1"}, "--safe-top"},
        {{"--lang", ""}, "--lang"},
        {{"--script="}, "--script"},
        {{"--frame-log"}, "--frame-log needs a value"},
        {{"--test-panel=1"}, "--test-panel takes no value"},
        {{"--level", "2", "--level", "3"}, "twice"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by an earlier case cannot satisfy the
        // search.
        std::string error;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_FALSE(ParseGameFlags(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(GameFlags, TheGameExitsWithStatusTwoOnBadFlagsAndZeroForHelp) {
    if (std::string(QM_GAME_EXE).empty()) GTEST_SKIP() << "the game is not built";
    auto status = [](const std::string& args) {
        const std::string command = "'" + std::string(QM_GAME_EXE) + "' " + args + " > /dev/null 2>&1";
        const int raw = std::system(command.c_str());
        // A normal exit gives its own code, while death by a signal gives -1, which matches
        // neither 0 nor 2, so a crash cannot pass for a refusal.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--help"), 0);
    EXPECT_EQ(status("--frobnicate"), 2);
    EXPECT_EQ(status("--level abc"), 2);
    EXPECT_EQ(status("--lang xx-nowhere"), 2);
    EXPECT_EQ(status("--level 9998 --data-dir /tmp/qm-flags-test"), 2);  // no such level file
    EXPECT_EQ(status("--script /nonexistent/script.json"), 2);
    EXPECT_EQ(status("--frame-log /nonexistent/folder/frames.log"), 2);  // cannot be written
}
