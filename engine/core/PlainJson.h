// A quick reader for plain JSON: ASCII text, strings without escapes, integers of up to 18 digits.
// Our data files are written that way, and reading them here costs a fraction of the general
// parser. Anything else (escapes, fractions, exponents, other bytes, and every syntax error) is
// left to the general parser: the scan then reports Unsupported and the caller starts again there,
// with a fresh handler, so the one error message a broken file gets is always the general one.
//
// The handler gets the calls nlohmann's SAX interface makes, in the same order and with the same
// values: null, boolean, number_integer (negative), number_unsigned (zero and up), string, key,
// start_object and start_array (with -1 for the unknown size), end_object, end_array. A handler
// returning false ends the scan with Stopped, as it ends the general parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class PlainJsonResult { Parsed, Stopped, Unsupported };

template <class Handler>
PlainJsonResult ScanPlainJson(std::string_view text, Handler& handler) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // Open containers, innermost last: true for an object.
    std::vector<bool> open;
    std::string token;
    constexpr auto unknownSize = static_cast<std::size_t>(-1);

    auto skipSpace = [&] {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    };
    // A string's content into token, p on the opening quote; false when it is not plain.
    auto readString = [&] {
        const char* start = ++p;
        while (p != end && *p != '"') {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x7f || c == '\\') return false;
            ++p;
        }
        if (p == end) return false;
        token.assign(start, p);
        ++p;
        return true;
    };
    auto literal = [&](std::string_view word) {
        if (static_cast<std::size_t>(end - p) < word.size() || std::string_view(p, word.size()) != word) return false;
        p += word.size();
        return true;
    };

    // Expecting a value at p; the grammar after it is checked by the loop below.
    enum class Step { Value, Done, Unsupported, Stopped };
    auto value = [&]() -> Step {
        if (p == end) return Step::Unsupported;
        switch (*p) {
            case '{':
                ++p;
                if (!handler.start_object(unknownSize)) return Step::Stopped;
                open.push_back(true);
                return Step::Value;
            case '[':
                ++p;
                if (!handler.start_array(unknownSize)) return Step::Stopped;
                open.push_back(false);
                return Step::Value;
            case '"':
                if (!readString()) return Step::Unsupported;
                return handler.string(token) ? Step::Done : Step::Stopped;
            case 't':
                if (!literal("true")) return Step::Unsupported;
                return handler.boolean(true) ? Step::Done : Step::Stopped;
            case 'f':
                if (!literal("false")) return Step::Unsupported;
                return handler.boolean(false) ? Step::Done : Step::Stopped;
            case 'n':
                if (!literal("null")) return Step::Unsupported;
                return handler.null() ? Step::Done : Step::Stopped;
            default:
                break;
        }
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* digits = p;
        std::uint64_t number = 0;
        while (p != end && *p >= '0' && *p <= '9') number = number * 10 + static_cast<std::uint64_t>(*p++ - '0');
        const auto count = p - digits;
        // No digits, a leading zero, a fraction or exponent, or too long to be sure of its range.
        if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return Step::Unsupported;
        if (p != end && (*p == '.' || *p == 'e' || *p == 'E')) return Step::Unsupported;
        if (negative) return handler.number_integer(-static_cast<std::int64_t>(number)) ? Step::Done : Step::Stopped;
        return handler.number_unsigned(number) ? Step::Done : Step::Stopped;
    };

    skipSpace();
    Step step = value();
    // After '{' or '[' a member or element may come, or the container may close at once.
    bool justOpened = step == Step::Value;
    for (;;) {
        if (step == Step::Unsupported) return PlainJsonResult::Unsupported;
        if (step == Step::Stopped) return PlainJsonResult::Stopped;
        skipSpace();
        if (open.empty()) return p == end ? PlainJsonResult::Parsed : PlainJsonResult::Unsupported;
        if (p == end) return PlainJsonResult::Unsupported;
        const bool inObject = open.back();
        const char close = inObject ? '}' : ']';
        if (*p == close) {
            ++p;
            open.pop_back();
            if (!(inObject ? handler.end_object() : handler.end_array())) return PlainJsonResult::Stopped;
            step = Step::Done;
            justOpened = false;
            continue;
        }
        if (!justOpened) {
            if (*p != ',') return PlainJsonResult::Unsupported;
            ++p;
            skipSpace();
        }
        if (inObject) {
            if (p == end || *p != '"' || !readString()) return PlainJsonResult::Unsupported;
            if (!handler.key(token)) return PlainJsonResult::Stopped;
            skipSpace();
            if (p == end || *p != ':') return PlainJsonResult::Unsupported;
            ++p;
            skipSpace();
        }
        step = value();
        justOpened = step == Step::Value;
    }
}

}  // namespace Engine
