/*
 * Exercises the process-wide Log and its memory, file and stderr sinks. A message passes from a
 * severity function, plain or formatted, to the sinks registered at that moment, and the file and
 * stderr sinks write it as "[tag] message" plus a newline. Since the sink list is shared by the
 * whole process, the fixture resets it around each case, and a case installs its own sinks before
 * logging. The last test logs from several threads at once to show that lines stay whole.
 */
#include "engine/core/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

const std::string kRussian = "Не найден файл «настройки.json»";

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Log is process-wide: every case starts and ends with the process-start sinks.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::reset(); }
    void TearDown() override {
        // Goes first so that Log lets go of file sinks before their directory is removed.
        Log::reset();
        std::filesystem::remove_all(directory_);
    }

    // Creates the directory on first use, so cases without files leave nothing on disk. The test
    // name and process id in its name keep cases running in parallel processes apart.
    std::filesystem::path tempFile(const std::string& name) {
        if (directory_.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            directory_ =
                std::filesystem::temp_directory_path() /
                (std::string("arena-log-") + info->name() + "-" + std::to_string(::getpid()));
            std::filesystem::create_directories(directory_);
        }
        return directory_ / name;
    }

  private:
    std::filesystem::path directory_;
};

struct SeverityCase {
    LogSeverity severity;
    // The unformatted function for this severity, held as a pointer so that one loop can go
    // through all the severities.
    void (*plain)(std::string_view);
    std::string tag;
};

const SeverityCase kSeverities[] = {
    {LogSeverity::Log, &Log::log, "log"},
    {LogSeverity::Warning, &Log::warning, "warning"},
    {LogSeverity::Error, &Log::error, "error"},
    {LogSeverity::Exception, &Log::exception, "exception"},
};

// Both sinks get the same four messages. The memory sink keeps severity and text apart, while the
// file shows the tag in front, as in "[error] error message".
TEST_F(LogTest, EachSeverityReachesEverySinkTagged) {
    auto memory = std::make_shared<MemoryLogSink>();
    const auto path = tempFile("severities.log");
    Log::clearSinks();
    Log::addSink(memory);
    Log::addSink(std::make_shared<FileLogSink>(path));

    std::string expectedFile;
    std::vector<LogEntry> expectedEntries;
    for (const SeverityCase& c : kSeverities) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(toString(c.severity), c.tag);
        const std::string message = c.tag + " message";
        c.plain(message);
        expectedEntries.push_back({c.severity, message});
        expectedFile += "[" + c.tag + "] " + message + "\n";
        // Exactly one entry per severity so far; a function that logged under the wrong severity
        // would fail here in its own round.
        EXPECT_EQ(memory->count(c.severity), 1u);
    }
    EXPECT_EQ(memory->entries(), expectedEntries);
    EXPECT_EQ(readFile(path), expectedFile);
}

TEST_F(LogTest, FormattedVariantsUseFmtRules) {
    ScopedLogCapture capture;
    Log::logf("{} of {} ready", 3, "5");
    // Numbered fields pick arguments by position, so {1} takes "a" and {0} takes "b".
    Log::warningf("{1} before {0}", "b", "a");
    // Doubled braces come out as single ones and take no argument.
    Log::errorf("{{literal}} {}", 1.5);
    Log::exceptionf("{}", kRussian);
    EXPECT_EQ(capture.sink().entries(), (std::vector<LogEntry>{
                                            {LogSeverity::Log, "3 of 5 ready"},
                                            {LogSeverity::Warning, "a before b"},
                                            {LogSeverity::Error, "{literal} 1.5"},
                                            {LogSeverity::Exception, kRussian},
                                        }));
}

TEST_F(LogTest, MemorySinkQueries) {
    MemoryLogSink sink;
    sink.write(LogSeverity::Warning, "disk almost full");
    sink.write(LogSeverity::Error, kRussian);
    sink.write(LogSeverity::Error, "second error");

    EXPECT_TRUE(sink.contains("almost"));
    EXPECT_TRUE(sink.contains("Не найден"));
    EXPECT_FALSE(sink.contains("missing"));
    EXPECT_TRUE(sink.contains(LogSeverity::Warning, "disk"));
    // Severity and text must match in the same entry: errors exist and "disk" occurs, but in a
    // warning.
    EXPECT_FALSE(sink.contains(LogSeverity::Error, "disk"));
    EXPECT_EQ(sink.count(LogSeverity::Error), 2u);
    EXPECT_EQ(sink.count(LogSeverity::Log), 0u);

    sink.clear();
    EXPECT_TRUE(sink.entries().empty());
    EXPECT_FALSE(sink.contains("disk"));
}

// A capture replaces the current sinks for its lifetime and puts them back when it goes out of
// scope, so captures nest. The message "inner" stays out of the enclosing capture, and the outer
// sink sees just what is logged after both have ended.
TEST_F(LogTest, CaptureIsTheOnlySinkAndRestoresThePreviousOnes) {
    auto outer = std::make_shared<MemoryLogSink>();
    Log::addSink(outer);
    {
        ScopedLogCapture capture;
        {
            ScopedLogCapture inner;
            Log::warning("inner");
            EXPECT_TRUE(inner.sink().contains("inner"));
        }
        Log::error("captured");
        EXPECT_FALSE(capture.sink().contains("inner"));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "captured"));
    }
    Log::log("after");
    EXPECT_EQ(outer->entries(), (std::vector<LogEntry>{{LogSeverity::Log, "after"}}));
}

TEST_F(LogTest, SinksAreAddedOnceAndRemovable) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::clearSinks();
    Log::addSink(sink);
    // Adding the same sink again has no effect; a second registration would record "once" twice.
    Log::addSink(sink);
    Log::log("once");
    Log::removeSink(sink);
    Log::log("gone");
    EXPECT_EQ(sink->entries(), (std::vector<LogEntry>{{LogSeverity::Log, "once"}}));
}

TEST_F(LogTest, FileSinkAppendsUtf8ByteForByteAndFlushesEachLine) {
    const auto path = tempFile("game.log");
    {
        // Existing content shows that the sink appends instead of truncating. The inner scope
        // closes this stream before the sink opens the file.
        std::ofstream existing(path, std::ios::binary);
        existing << "earlier run\n";
    }
    auto sink = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(sink->isOpen());
    Log::clearSinks();
    Log::addSink(sink);

    Log::error(kRussian);
    // Read while the sink is still open: nothing may wait in a buffer.
    EXPECT_EQ(readFile(path), "earlier run\n[error] " + kRussian + "\n");

    // Log and the local pointer share ownership of the sink, so both have to let go before the
    // file is closed and can be reopened.
    Log::reset();
    sink.reset();
    FileLogSink reopened(path);
    reopened.write(LogSeverity::Log, "日本語 ok");
    EXPECT_EQ(readFile(path), "earlier run\n[error] " + kRussian + "\n[log] 日本語 ok\n");
}

TEST_F(LogTest, FileSinkThatCannotOpenIgnoresWrites) {
    // tempFile creates the test's directory but not this subfolder, so opening the file fails.
    FileLogSink sink(tempFile("missing-folder") / "game.log");
    EXPECT_FALSE(sink.isOpen());
    sink.write(LogSeverity::Error, "dropped");
}

// The exact comparison also rules out a doubled stderr sink, which would print the line twice. The
// memory sink must stay empty because reset drops the sinks added before it.
TEST_F(LogTest, ResetRestoresASingleStderrSink) {
    auto memory = std::make_shared<MemoryLogSink>();
    Log::clearSinks();
    Log::addSink(memory);
    Log::reset();

    ::testing::internal::CaptureStderr();
    Log::warning(kRussian);
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "[warning] " + kRussian + "\n");
    EXPECT_TRUE(memory->entries().empty());
}

TEST_F(LogTest, NoSinksMeansNothingIsWritten) {
    Log::clearSinks();
    ::testing::internal::CaptureStderr();
    Log::error("nowhere");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Records whether two writes ever overlapped.
class OverlapDetectingSink final : public LogSink {
  public:
    void write(LogSeverity, std::string_view) override {
        // fetch_add returns the value from before the addition, so anything but 0 means another
        // thread is already inside write. The flag is never cleared, so one overlap is remembered
        // to the end.
        if (inside_.fetch_add(1) != 0) {
            overlapped_ = true;
        }
        // Gives other threads a chance to run while this one is inside, which makes a missing lock
        // far more likely to show.
        std::this_thread::yield();
        inside_.fetch_sub(1);
    }
    bool overlapped() const { return overlapped_; }

  private:
    std::atomic<int> inside_{0};
    std::atomic<bool> overlapped_{false};
};

TEST_F(LogTest, ConcurrentLoggingWritesWholeLines) {
    constexpr int kThreads = 6;
    constexpr int kLinesEach = 200;
    const auto path = tempFile("threads.log");
    auto overlap = std::make_shared<OverlapDetectingSink>();
    Log::clearSinks();
    Log::addSink(std::make_shared<FileLogSink>(path));
    Log::addSink(overlap);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the threads run.
        threads.emplace_back([t] {
            // Long enough that a split write would show up inside a line.
            const std::string padding(120, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesEach; ++i) {
                Log::logf("{} {} {} Поток", t, i, padding);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Drops the file sink, whose sole owner is Log, so the file is closed before it is read back.
    Log::reset();

    std::istringstream lines(readFile(path));
    std::set<std::pair<int, int>> seen;
    std::string line;
    while (std::getline(lines, line)) {
        int t = -1;
        int i = -1;
        std::istringstream fields(line);
        std::string tag;
        fields >> tag >> t >> i;
        // An empty line leaves t at -1 and stops here. The range is checked before t picks the
        // padding letter below.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Rebuilds the whole line from the two numbers read, for instance 120 times 'c' for t = 2,
        // so a piece of another thread's line anywhere in it is caught.
        const std::string expected =
            fmt::format("[log] {} {} {} Поток", t, i, std::string(120, static_cast<char>('a' + t)));
        ASSERT_EQ(line, expected);
        seen.emplace(t, i);
    }
    // 6 threads times 200 lines make 1200 distinct pairs, so a lost line would leave the set too
    // small.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLinesEach));
    EXPECT_FALSE(overlap->overlapped());
}

}  // namespace
}  // namespace engine
