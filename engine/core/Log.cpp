/*
 * Turns messages into valid UTF-8 text and delivers them to a capture buffer, registered sinks and
 * standard error. The static calls go through WriteCurrent, which picks the current runtime's log
 * or falls back to standard error. Write cleans the text, then records it and copies the sink list
 * under the mutex, and calls the sinks after the lock is released. The capture calls share that
 * mutex and buffer.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Runtime.h"

namespace Engine {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "info";
}

// Walks the bytes once, taking either a whole valid sequence or a single bad byte per step. The
// bytes c3 28 become \xc3( because 28 cannot continue a sequence and is then read afresh as ASCII.
std::string QuoteBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xbf;  // allowed range of the second byte
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            if (c == 0xe0) lo = 0xa0;  // overlong
            if (c == 0xed) hi = 0x9f;  // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        }
        // A zero len marks a byte that cannot start a sequence: a stray continuation byte, c0, c1,
        // or f5 and up. The length test comes first so that a sequence cut off at the end is never
        // read past the text.
        bool valid = len != 0 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k) {
            const unsigned char b = p[i + k];
            valid = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xbf);
        }
        if (valid) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            static const char* const hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            // Advances by one byte only, so that a valid character right after a bad lead byte is
            // kept.
            ++i;
        }
    }
    return out;
}

namespace {
void WriteCurrent(LogLevel level, std::string_view raw) {
    // Quoting again in Write changes nothing, since the escapes are plain ASCII.
    const std::string text = QuoteBytes(raw);
    if (Runtime* rt = Runtime::TryCurrent(); rt != nullptr && rt->log != nullptr) {
        rt->log->Write(level, text);
        return;
    }
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                 static_cast<int>(text.size()), text.data());
}
}  // namespace

void Log::Info(std::string_view text) { WriteCurrent(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { WriteCurrent(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { WriteCurrent(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view raw) {
    // Lines often quote what a file held; they must stay text wherever they are written.
    const std::string safe = QuoteBytes(raw);
    const std::string_view text = safe;
    // Sinks are called from a copy, outside the lock, so a sink may itself log or add and remove
    // sinks without deadlocking. A sink removed meanwhile can still receive this line.
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(mutex_);
        if (capturing_) captured_.push_back({level, std::string(text)});
        for (auto& [id, sink] : sinks_) sinks.push_back(sink);
    }
    if (echo_ && level >= minEcho_) {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                     static_cast<int>(text.size()), text.data());
    }
    for (auto& sink : sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sinks_.emplace_back(nextSink_, std::move(sink));
    // Returns the id just stored and moves on, so removing a sink does not free its id for
    // another.
    return nextSink_++;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Log::StartCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = true;
}

void Log::StopCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    // Unread lines are dropped here, so take them before stopping.
    captured_.clear();
}

std::vector<LogLine> Log::TakeCaptured() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    // The swap empties the buffer but leaves capturing on, so later lines start a new batch.
    out.swap(captured_);
    return out;
}

std::vector<LogLine> Log::Captured() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

int Log::CountAtLeast(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : captured_) n += line.level >= level ? 1 : 0;
    return n;
}

}  // namespace Engine
