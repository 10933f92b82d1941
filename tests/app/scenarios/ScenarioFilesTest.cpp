// Every script under tests/scenarios, run through the real `quillmoor-scenario` command. Next to
// a script NAME.json: NAME.expected.jsonl holds the dumps it must print, one a line, each with
// only the members that matter (matched by label, in order); NAME.expected-stderr the error line
// of a script that must stop with status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Turns the script files found on disk into one parameterized test each. Scripts gathers the paths
// when the suite is instantiated, RunScript starts the command through a shell and collects its
// exit status and both output streams, and the test body compares these with the files beside the
// script. A script without a file of expected dumps must print none.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// JSON files directly inside a folder named "levels" are not run as scripts. The expected dumps
// are not picked up either, since their extension is .jsonl.
std::vector<fs::path> Scripts() {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(fs::path(QM_TESTS_DIR) / "scenarios"))
        if (e.is_regular_file() && e.path().extension() == ".json" && e.path().parent_path().filename() != "levels")
            out.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of the tests the same
    // between runs.
    std::sort(out.begin(), out.end());
    return out;
}

struct Result {
    int status = -1;
    std::string out, err;
};

Result RunScript(const fs::path& script) {
    const fs::path tool = fs::path(QM_BINARY_DIR) / "app" / "quillmoor-scenario";
    // The process id keeps test processes that run side by side from writing to the same file.
    const fs::path errFile = fs::temp_directory_path() / ("qm-scenario-" + std::to_string(::getpid()) + ".err");
    const std::string cmd = "'" + tool.string() + "' '" + script.string() + "' 2>'" + errFile.string() + "'";
    Result r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    // A dump longer than the buffer arrives in several pieces, which the appending joins again.
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe) != nullptr) r.out += buf.data();
    // Waits for the command to end, so the error file is complete before it is read.
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadAll(errFile);
    fs::remove(errFile);
    return r;
}

class ScenarioFiles : public ::testing::TestWithParam<fs::path> {};

TEST_P(ScenarioFiles, PrintsTheExpectedDumps) {
    const fs::path script = GetParam();
    fs::path expectedDumps = script;
    expectedDumps.replace_extension(".expected.jsonl");
    fs::path expectedError = script;
    expectedError.replace_extension(".expected-stderr");
    const Result r = RunScript(script);

    if (fs::exists(expectedError)) {
        EXPECT_EQ(r.status, 1) << r.err;
        std::string want = ReadAll(expectedError);
        while (!want.empty() && want.back() == '\n') want.pop_back();
        EXPECT_NE(r.err.find(want), std::string::npos) << "stderr was: " << r.err;
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
    }

    std::vector<nlohmann::json> dumps;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // check reports with the line itself.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "not one JSON object a line: " << line;
        dumps.push_back(j);
    }
    std::vector<nlohmann::json> expected;
    if (fs::exists(expectedDumps)) {
        std::istringstream want(ReadAll(expectedDumps));
        for (std::string line; std::getline(want, line);)
            if (!line.empty()) expected.push_back(nlohmann::json::parse(line));
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(dumps.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (auto& [key, value] : expected[i].items()) {
            ASSERT_TRUE(dumps[i].contains(key)) << "dump " << i << " has no " << key;
            EXPECT_EQ(dumps[i][key], value) << "dump " << expected[i]["dump"] << ", member " << key;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScenarioFiles, ::testing::ValuesIn(Scripts()), [](const ::testing::TestParamInfo<fs::path>& p) {
        // Test names may hold only letters, digits and underscores: "a/b-c.json" becomes "a_b_c".
        std::string name = fs::relative(p.param, fs::path(QM_TESTS_DIR) / "scenarios").replace_extension("").string();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
