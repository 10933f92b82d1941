// The quick JSON reader against nlohmann's parser: on what it reads, the same calls with the same
// values; everything else handed back untouched in meaning.
#include "engine/core/PlainJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes every call as a line, and can refuse the call at a given line.
struct Recorder {
    // The transcript both parsers are compared by: one line for each accepted or refused call, in
    // the order the calls came.
    std::string calls;
    // The counter starts at 0 and only goes up, so -1 matches no call and the recorder accepts
    // everything.
    int refuseAt = -1;
    int count = 0;

    bool Note(const std::string& line) {
        calls += line;
        calls += '\n';
        // The line is written before the answer is worked out, so a refused call still appears in
        // the transcript. With refuseAt at 2, calls 0 and 1 return true, and the third is noted
        // and then returns false.
        return count++ != refuseAt;
    }
    bool null() { return Note("null"); }
    bool boolean(bool b) { return Note(b ? "true" : "false"); }
    bool number_integer(std::int64_t i) { return Note("int " + std::to_string(i)); }
    bool number_unsigned(std::uint64_t u) { return Note("unsigned " + std::to_string(u)); }
    // The parser also hands over the number as it was spelled; only the value is noted, so
    // spelling plays no part in a comparison.
    bool number_float(double d, const std::string&) { return Note("float " + std::to_string(d)); }
    bool string(std::string& s) { return Note("string " + s); }
    bool binary(nlohmann::json::binary_t&) { return Note("binary"); }
    // The announced size is part of the transcript. nlohmann's text parser does not know it in
    // advance and passes the largest size_t, so the quick reader has to announce the same value to
    // match.
    bool start_object(std::size_t n) { return Note("{ " + std::to_string(n)); }
    bool end_object() { return Note("}"); }
    bool start_array(std::size_t n) { return Note("[ " + std::to_string(n)); }
    bool end_array() { return Note("]"); }
    bool key(std::string& k) { return Note("key " + k); }
    // An error adds no line, so the transcript ends with the last call before it. Returning false
    // makes sax_parse report failure.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }
};

// Runs nlohmann's parser over the text and returns its transcript, which serves as the expected
// value. The verdict goes through ok only when a caller asks for it; on invalid text the
// transcript holds just the calls made before the error.
std::string General(std::string_view text, bool* ok = nullptr) {
    Recorder recorder;
    const bool parsed = nlohmann::json::sax_parse(text, &recorder);
    if (ok != nullptr) *ok = parsed;
    return recorder.calls;
}

TEST(PlainJsonTest, ReadsPlainTextAsTheGeneralParserDoes) {
    // These cover the edges of what the quick reader takes on: empty containers, whitespace around
    // the value, a bare scalar at the top and both signs at 18 digits. The signed and unsigned
    // calls are noted differently, so 0 and -0 test which one is chosen. A repeated key is
    // reported twice, since a stream of calls merges nothing.
    const char* cases[] = {
        R"({"size": {"x": 8, "y": 10}, "board": [{"x": 0, "y": 1, "type": "Fire"}], "t": true, "f": false, "n": null})",
        "  [ ]  ",
        "{}",
        "[[], {}, [[1]], -3, 0, -0, 123456789012345678, -123456789012345678]",
        "\t\r\n\"text with spaces and / slashes\"\n",
        "7",
        R"({"a": 1, "a": 2})",
        R"(["", "~", {"": []}])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Recorder quick;
        ASSERT_EQ(Engine::ScanPlainJson(text, quick), Engine::PlainJsonResult::Parsed);
        bool ok = false;
        const std::string general = General(text, &ok);
        // Guards the comparison: two readers giving up at the same place would also produce equal
        // transcripts.
        ASSERT_TRUE(ok);
        EXPECT_EQ(quick.calls, general);
    }
}

TEST(PlainJsonTest, LeavesAnythingElseToTheGeneralParser) {
    struct Case {
        const char* text;
        bool valid;  // what the general parser says of it
    };
    // The first group is valid JSON that the quick reader declines, the second is broken JSON. It
    // answers Unsupported to both, so telling them apart is left to the general parser, whose
    // verdict is the second column.
    const Case cases[] = {
        {R"(["escaped \" quote"])", true},
        {R"(["\u00e9"])", true},
        {"[\"caf\xc3\xa9\"]", true},
        {"\xef\xbb\xbf{}", true},  // byte order mark
        {"[1.5]", true},
        {"[1e3]", true},
        {"[1234567890123456789]", true},  // 19 digits: past what the quick reader trusts
        {"[\"a\x7f\"]", true},
        {"", false},
        {"   ", false},
        {"[1,]", false},
        {R"({"a": 1,})", false},
        {R"({"a" 1})", false},
        {R"({a: 1})", false},
        {"[01]", false},
        {"[-]", false},
        {"[1 2]", false},
        {"[tru]", false},
        {"[nulll]", false},
        {"{} {}", false},
        {"[\"tab\tinside\"]", false},
        {"[\"unterminated", false},
        {"[[[", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder quick;
        // Only the result is checked. Calls made before the reader gave up are shown if this
        // fails, but they are not compared with anything.
        EXPECT_EQ(Engine::ScanPlainJson(c.text, quick), Engine::PlainJsonResult::Unsupported) << quick.calls;
        bool ok = false;
        General(c.text, &ok);
        EXPECT_EQ(ok, c.valid);
    }
    Recorder quick;
    // The length is given because a view built from the bare literal would end at the NUL and see
    // only a valid [1].
    EXPECT_EQ(Engine::ScanPlainJson(std::string_view("[1]\0", 4), quick), Engine::PlainJsonResult::Unsupported)
        << "a NUL after the value";
}

TEST(PlainJsonTest, AHandlerThatRefusesACallStopsTheRead) {
    const std::string text = R"({"a": [1, 2], "b": "c"})";
    const std::string all = General(text);
    // One line per call, and no string in the text holds a newline, so this counts the calls. Here
    // it is 9: two for the object, two keys, two for the array, two numbers and one string.
    const auto lines = std::count(all.begin(), all.end(), '\n');
    // The last round refuses the closing brace, when the text is already used up; that must still
    // count as Stopped and not as Parsed.
    for (int refuse = 0; refuse < lines; ++refuse) {
        SCOPED_TRACE(refuse);
        Recorder quick;
        quick.refuseAt = refuse;
        EXPECT_EQ(Engine::ScanPlainJson(text, quick), Engine::PlainJsonResult::Stopped);
        Recorder general;
        general.refuseAt = refuse;
        EXPECT_FALSE(nlohmann::json::sax_parse(text, &general));
        // Equal transcripts show that both stop right after the refused call, which is itself the
        // last line.
        EXPECT_EQ(quick.calls, general.calls);
    }
}

// The levels are read this way at every start; a tool that began writing them otherwise would
// quietly send them all down the slow path.
TEST(PlainJsonTest, EveryBuiltInLevelIsPlain) {
    const std::filesystem::path folder = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Levels";
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Binary mode keeps the line endings as they are on disk, so the reader sees the file's
        // real bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Recorder quick;
        ASSERT_EQ(Engine::ScanPlainJson(text.str(), quick), Engine::PlainJsonResult::Parsed);
        EXPECT_EQ(quick.calls, General(text.str()));
        ++levels;
    }
    // Without a count, an empty folder would pass, as the loop would check nothing. The number has
    // to change whenever a level file is added or removed.
    EXPECT_EQ(levels, 240);
}

}  // namespace
