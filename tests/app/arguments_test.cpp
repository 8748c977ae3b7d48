/*
 * Starts the game's executable as a child process with various command lines and checks its exit
 * status and what it writes to standard error. runArena() does the process work and returns an
 * Outcome; the two tests feed it tables of arguments. As the game runs in a process of its own, a
 * crash or an exit in it becomes a result to check and does not end the tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on below, so the game inherits the
// tests' environment.
extern char** environ;

namespace {

struct Outcome {
    // Stays false when the game was ended by a signal or never started. The status is then -1,
    // which no real exit status, 0 to 255, can equal.
    bool exited = false;
    int status = -1;
    std::string errors;
};

// Runs the game with these arguments and collects what it writes to standard error.
Outcome runArena(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ARENA_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Points into the strings of words, which must therefore not be changed or resized until the
    // child has been spawned.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order they are added: standard error goes into the pipe,
    // standard output is dropped, and the reading end, which belongs to the parent, is closed.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t child = 0;
    // Returns the error number itself, 0 for success, and does not report through errno.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    Outcome run;
    if (spawned != 0) {
        ::close(pipe[0]);
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    char buffer[4096];
    // Reading ends when no writing end is left open, which is why the parent has closed its own
    // copy above. The pipe is emptied before the wait below: a child with more to say than the
    // pipe holds would block in writing while the parent waited for its exit.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        run.errors.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exited = WIFEXITED(status);
    // The exit status has a meaning just for a child that exited by itself, so WIFEXITED is asked
    // first.
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

// Numbers a hostile user may type: each is refused with the usage and status 2, never a crash.
TEST(ArenaArguments, NumbersOutOfRangePrintTheUsageAndExitWithStatusTwo) {
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit number can hold, and the
    // longer numbers are beyond it too. The quality words are matched with their case, so "High"
    // is refused, and the last row leaves the value out. The reason is the option's name, which
    // the message must contain.
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{"--bench-frames", "99999999999999999999"}, "--bench-frames"},
        {{"--bench-frames", "18446744073709551616"}, "--bench-frames"},
        {{"--bench-frames", "0"}, "--bench-frames"},
        {{"--bench-frames", "-1"}, "--bench-frames"},
        {{"--size", "99999999999999999999x720"}, "--size"},
        {{"--size", "1280x99999999999999999999"}, "--size"},
        {{"--size", "16385x720"}, "--size"},
        {{"--size", "x720"}, "--size"},
        {{"--size", "1280x"}, "--size"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--headless", "--seed", "99999999999999999999"}, "--seed"},
        // A word outside the quality levels goes the same way.
        {{"--quality", "ultra"}, "--quality"},
        {{"--quality", "High"}, "--quality"},
        {{"--quality"}, "--quality"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const Outcome run = runArena(c.arguments);
        EXPECT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("usage:"), std::string::npos) << run.errors;
    }
}

// --open-window stacks a window the game has over the start scene's window; a missing id, a
// window the game does not have or a battle simulation is refused with the reason and status 2.
TEST(ArenaArguments, OpenWindowTakesAWindowOfTheGame) {
    const std::string data = ::testing::TempDir() + "arena-open-window";
    // With two frames to run, an accepted command line ends by itself with status 0.
    const std::vector<std::string> headless{"--headless", "--frames",     "2", "--data-dir", data,
                                            "--scene",    "PauseShowcase"};
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"--open-window"}, 2, "--open-window needs the id of a window"},
        {{"--open-window", "Nowhere"}, 2, "there is no window \"Nowhere\""},
        {{"--simulate", "--battles", "1", "--open-window", "Settings"}, 2, "not --simulate"},
        {{"--open-window", "Settings", "--open-window", "Controls"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments = headless;
        // The case's words go last, so that an "--open-window" without an id really is the end of
        // the command line and does not take the next option for its id.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome run = runArena(arguments);
        EXPECT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    // The cases share this folder, so it is removed once, after the last of them.
    std::filesystem::remove_all(data);
}

}  // namespace
