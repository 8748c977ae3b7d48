/*
 * Turns each log call into a tagged message and hands it to every registered sink. Log::write and
 * all changes to the sink list go through the single LogState and its mutex, so sinks get one
 * message at a time, in list order. The stderr and file sinks share formatLine and writeLine,
 * while the memory sink keeps its entries behind its own mutex because readers reach it directly.
 * clearSinks, reset and ScopedLogCapture all swap the whole list through replaceSinks.
 */
#include "engine/core/log.hpp"

#include <algorithm>

namespace engine {

namespace {

std::string formatLine(LogSeverity severity, std::string_view message) {
    const std::string_view tag = toString(severity);
    std::string line;
    // The 4 covers '[', ']', the space and the newline: "warning" (7) with "text" (4) gives
    // exactly 15 bytes.
    line.reserve(tag.size() + message.size() + 4);
    line += '[';
    line += tag;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

// One fwrite per line: stdio locks the stream for the call, so even writers outside Log cannot
// split a line.
void writeLine(std::FILE* file, LogSeverity severity, std::string_view message) {
    const std::string line = formatLine(severity, message);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

std::vector<std::shared_ptr<LogSink>> defaultSinks() {
    return {std::make_shared<StderrLogSink>()};
}

// Never destroyed, so destructors of other statics can still log during shutdown.
LogState& state() {
    // Built on the first call, by one thread only, so statics in other files can log before main.
    static LogState* const instance = new LogState{{}, defaultSinks()};
    return *instance;
}

}  // namespace

std::string_view toString(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Log:
            return "log";
        case LogSeverity::Warning:
            return "warning";
        case LogSeverity::Error:
            return "error";
        case LogSeverity::Exception:
            return "exception";
    }
    return "unknown";
}

void StderrLogSink::write(LogSeverity severity, std::string_view message) {
    writeLine(stderr, severity, message);
}

// Append mode creates a missing file and keeps earlier lines; if the open fails, file_ is null and
// write drops its messages.
FileLogSink::FileLogSink(const std::filesystem::path& path)
    : file_(std::fopen(path.c_str(), "ab")) {}

FileLogSink::~FileLogSink() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FileLogSink::write(LogSeverity severity, std::string_view message) {
    if (file_ != nullptr) {
        writeLine(file_, severity, message);
    }
}

void MemoryLogSink::write(LogSeverity severity, std::string_view message) {
    std::lock_guard lock(mutex_);
    // The view is only good for the call, so the text is copied.
    entries_.push_back({severity, std::string(message)});
}

std::vector<LogEntry> MemoryLogSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool MemoryLogSink::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [text](const LogEntry& entry) {
        return entry.message.find(text) != std::string::npos;
    });
}

bool MemoryLogSink::contains(LogSeverity severity, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [severity, text](const LogEntry& entry) {
        return entry.severity == severity && entry.message.find(text) != std::string::npos;
    });
}

std::size_t MemoryLogSink::count(LogSeverity severity) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [severity](const LogEntry& entry) { return entry.severity == severity; }));
}

void MemoryLogSink::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Log::write(LogSeverity severity, std::string_view message) {
    LogState& s = state();
    // Held while the sinks run, so adding or removing a sink from inside write() would lock the
    // same mutex twice.
    std::lock_guard lock(s.mutex);
    for (const auto& sink : s.sinks) {
        sink->write(severity, message);
    }
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    if (sink == nullptr) {
        return;
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Compared by pointer: two file sinks on one path count as different.
    if (std::find(s.sinks.begin(), s.sinks.end(), sink) == s.sinks.end()) {
        s.sinks.push_back(std::move(sink));
    }
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::clearSinks() {
    replaceSinks({});
}

void Log::reset() {
    replaceSinks(defaultSinks());
}

std::vector<std::shared_ptr<LogSink>> Log::replaceSinks(
    std::vector<std::shared_ptr<LogSink>> sinks) {
    LogState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.sinks.swap(sinks);
    }
    // The old sinks are released outside the lock: a closing file sink may take a while.
    return sinks;
}

// sink_ is declared first, so it exists when previous_ is initialised from the swap.
ScopedLogCapture::ScopedLogCapture()
    : sink_(std::make_shared<MemoryLogSink>()), previous_(Log::replaceSinks({sink_})) {}

ScopedLogCapture::~ScopedLogCapture() {
    // The whole list is put back, so sinks added during the capture are dropped, and nested
    // captures must end in reverse order.
    Log::replaceSinks(std::move(previous_));
}

}  // namespace engine
