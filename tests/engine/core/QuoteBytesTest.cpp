// Log lines quote what files held; any byte that is not UTF-8 must become printable text that a
// JSON writer accepts, and valid text must come through unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

TEST(QuoteBytesTest, KeepsUtf8AndWritesOtherBytesAsEscapes) {
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xffb" would be read as one escape and not as a byte and a letter.
    const struct {
        const char* name;
        // These are std::string and not char pointers so that the NUL case, built with an explicit
        // length of 3, keeps its last two bytes.
        std::string in, out;
    } cases[] = {
        {"plain and multi-byte text", "Level 7 – Ünïcode ✓ 𝄞", "Level 7 – Ünïcode ✓ 𝄞"},
        {"a lone high byte",
         "a\xff"
         "b",
         "a\\xffb"},
        {"a stray continuation byte", "\x80", "\\x80"},
        {"a sequence cut short", "x\xe2\x82", "x\\xe2\\x82"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a NUL is valid", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string quoted = Engine::QuoteBytes(c.in);
        EXPECT_EQ(quoted, c.out);
        // With its default settings dump throws on a string that is not valid UTF-8, which makes
        // it the judge of whether the quoted text can go into JSON.
        EXPECT_NO_THROW((void)nlohmann::json(quoted).dump());
    }
}

TEST(QuoteBytesTest, LogLinesAreQuotedWhenWritten) {
    Engine::Log log;
    log.SetEcho(false);
    log.StartCapture();
    Engine::Runtime runtime;
    runtime.log = &log;
    // Log::Error is called without a log object, so the runtime in scope decides where the line
    // goes. The log and the runtime are declared first and therefore outlive the scope.
    Engine::ScopedRuntime scope(runtime);
    Engine::Log::Error("level file: last read '\xfe'");
    const auto lines = log.TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "level file: last read '\\xfe'");
}

}  // namespace
