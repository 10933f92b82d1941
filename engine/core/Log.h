// The runtime's log: three levels, any number of sinks, and a capture for tests and dumps.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// The text with every byte that is not part of valid UTF-8 written as \xNN, so that a message
// quoting a file's bytes can go anywhere text goes (dumps, JSON, a terminal). Valid text is kept.
std::string QuoteBytes(std::string_view text);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Lines go to the log of the current runtime, or to standard error when none is set.
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    void Write(LogLevel level, std::string_view text);

    int AddSink(Sink sink);
    void RemoveSink(int id);

    // Keeps every line written from now on, until Captured is taken or the capture stops.
    void StartCapture();
    void StopCapture();
    std::vector<LogLine> TakeCaptured();
    // Every captured line so far, left in place.
    std::vector<LogLine> Captured() const;
    int CountAtLeast(LogLevel level) const;

    // Also write lines to standard error, with their level (the default for the game).
    void SetEcho(bool echo) { echo_ = echo; }
    void SetMinimumEchoLevel(LogLevel level) { minEcho_ = level; }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSink_ = 1;
    bool capturing_ = false;
    bool echo_ = true;
    LogLevel minEcho_ = LogLevel::Info;
    std::vector<LogLine> captured_;
};

}  // namespace Engine
