#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogSeverity { Log, Warning, Error, Exception };

// "log", "warning", "error", "exception".
std::string_view toString(LogSeverity severity);

struct LogEntry {
    LogSeverity severity = LogSeverity::Log;
    std::string message;

    bool operator==(const LogEntry&) const = default;
};

// Receives one whole message per call. Log calls sinks with its lock held, so a sink added to Log
// needs no locking of its own for writes and must not log from write().
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(LogSeverity severity, std::string_view message) = 0;
};

// Lines look like "[warning] text\n"; the text is written byte for byte.
class StderrLogSink final : public LogSink {
  public:
    void write(LogSeverity severity, std::string_view message) override;
};

// Appends lines in the StderrLogSink format, flushing each one so a crash loses nothing written.
class FileLogSink final : public LogSink {
  public:
    explicit FileLogSink(const std::filesystem::path& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void write(LogSeverity severity, std::string_view message) override;

  private:
    std::FILE* file_ = nullptr;
};

// Keeps entries in memory for tests; readable from any thread while others log.
class MemoryLogSink final : public LogSink {
  public:
    void write(LogSeverity severity, std::string_view message) override;

    std::vector<LogEntry> entries() const;
    // Whether any message contains `text`.
    bool contains(std::string_view text) const;
    bool contains(LogSeverity severity, std::string_view text) const;
    std::size_t count(LogSeverity severity) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// The process-wide log. Safe to call from any thread; at process start it has one stderr sink.
class Log {
  public:
    static void write(LogSeverity severity, std::string_view message);

    static void log(std::string_view message) { write(LogSeverity::Log, message); }
    static void warning(std::string_view message) { write(LogSeverity::Warning, message); }
    static void error(std::string_view message) { write(LogSeverity::Error, message); }
    static void exception(std::string_view message) { write(LogSeverity::Exception, message); }

    template <class... A>
    static void logf(fmt::format_string<A...> format, A&&... args) {
        write(LogSeverity::Log, fmt::format(format, std::forward<A>(args)...));
    }
    template <class... A>
    static void warningf(fmt::format_string<A...> format, A&&... args) {
        write(LogSeverity::Warning, fmt::format(format, std::forward<A>(args)...));
    }
    template <class... A>
    static void errorf(fmt::format_string<A...> format, A&&... args) {
        write(LogSeverity::Error, fmt::format(format, std::forward<A>(args)...));
    }
    template <class... A>
    static void exceptionf(fmt::format_string<A...> format, A&&... args) {
        write(LogSeverity::Exception, fmt::format(format, std::forward<A>(args)...));
    }

    // Adding a sink that is already present does nothing.
    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    static void clearSinks();
    // Back to the process-start state: exactly one stderr sink.
    static void reset();

  private:
    friend class ScopedLogCapture;
    static std::vector<std::shared_ptr<LogSink>> replaceSinks(
        std::vector<std::shared_ptr<LogSink>> sinks);
};

// For tests: while alive, its MemoryLogSink is the only sink; the previous sinks come back after.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    MemoryLogSink& sink() { return *sink_; }

  private:
    std::shared_ptr<MemoryLogSink> sink_;
    std::vector<std::shared_ptr<LogSink>> previous_;
};

}  // namespace engine
