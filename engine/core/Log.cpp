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
    return "info";
}

namespace {
void WriteCurrent(LogLevel level, std::string_view text) {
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

void Log::Write(LogLevel level, std::string_view text) {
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
    captured_.clear();
}

std::vector<LogLine> Log::TakeCaptured() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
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
