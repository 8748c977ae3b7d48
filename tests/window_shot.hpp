#pragma once

// One run of the game's window under Xvfb with Mesa's software renderer, as `make play` opens it,
// and its last frame as a picture to glance at. For tests made with arena_window_test (CMake),
// which gives ARENA_BINARY and ARENA_SHOT_DIR.
//
// Every run steps the game by a fixed 1/60 s a frame (--fixed-step), so frame N shows the same
// moment however busy the machine is, and gets an X server of its own: Xvfb picks a free display
// and tells it through -displayfd, so two runs can never share or race for one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image_file.hpp"

extern char** environ;

namespace arena::testing {

struct Rgb {
    int r, g, b;
};

// How many pixels of a box passed a test, with the box's mean colour, so that a failed
// expectation says what the box showed instead.
struct BoxCount {
    int passed = 0;
    int pixels = 0;
    Rgb mean{0, 0, 0};
    operator int() const { return passed; }  // NOLINT: compared and added as a plain count
};
inline std::ostream& operator<<(std::ostream& out, const BoxCount& c) {
    return out << c.passed << " of " << c.pixels << " pixels (the box's mean colour rgb("
               << c.mean.r << ", " << c.mean.g << ", " << c.mean.b << "))";
}

// A box of the picture (pixels from the top left) where something recognisable is drawn, with a
// loose test of its colour and how many of the box's pixels must pass it.
struct Sample {
    const char* what;
    int x0, y0, x1, y1;
    bool (*looks)(Rgb);
    int atLeast;
};

// A folder of the build tree for one test process's runs: ARENA_SHOT_DIR/NAME-PID.
inline std::filesystem::path shotFolder(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(ARENA_SHOT_DIR) / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// At the end of a suite: a failed one keeps its pictures and logs to look at, and says where.
inline void finishShotFolder(const std::filesystem::path& dir) {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite && suite->Failed()) {
        std::fprintf(stderr, "the pictures and logs of this run are kept in %s\n", dir.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// An X server of its own for one run, stopped when this goes.
class PrivateDisplay {
  public:
    // Starts Xvfb at 1280x720, writing what it says to `logFile`; on failure `display()` is empty
    // and `problem()` says why.
    explicit PrivateDisplay(const std::filesystem::path& logFile) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            problem_ = "no pipe for Xvfb's display number";
            return;
        }
        const std::string fd = std::to_string(pipe[1]);
        std::vector<std::string> words{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                       "1280x720x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (spawned != 0) {
            ::close(pipe[0]);
            server_ = -1;
            problem_ = "cannot start Xvfb (is the xvfb package installed?)";
            return;
        }
        // Xvfb writes the display's number and a line end once it accepts clients.
        std::string number;
        pollfd wait{pipe[0], POLLIN, 0};
        char c = 0;
        while (::poll(&wait, 1, START_MILLISECONDS) == 1 && ::read(pipe[0], &c, 1) == 1 &&
               c != '\n') {
            number += c;
        }
        ::close(pipe[0]);
        if (c != '\n' || number.empty()) {
            problem_ = "Xvfb gave no display within " + std::to_string(START_MILLISECONDS / 1000) +
                       " s; its log: " + logFile.string();
            return;
        }
        display_ = ":" + number;
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            int status = 0;
            ::waitpid(server_, &status, 0);
        }
    }

    const std::string& display() const { return display_; }
    const std::string& problem() const { return problem_; }

  private:
    static constexpr int START_MILLISECONDS = 30000;
    pid_t server_ = -1;
    std::string display_;
    std::string problem_;
};

struct WindowShot {
    int status = -1;
    engine::ImagePixels image;
    std::string log;
    std::filesystem::path picture;
    std::filesystem::path logFile;
    // Set when the run never reached the game: no display, for one.
    std::string problem;

    // Runs the window at `size` (no larger than the X server's 1280x720) for `frames` frames
    // with `arguments` (already quoted for the shell), writing `name`.png and `name`.log in
    // `folder` and a data folder beside them.
    static WindowShot take(const std::filesystem::path& folder, const std::string& name,
                           const std::string& arguments, int frames,
                           const std::string& size = "1280x720") {
        WindowShot run;
        run.picture = folder / (name + ".png");
        run.logFile = folder / (name + ".log");
        std::error_code ignored;
        std::filesystem::remove(run.picture, ignored);
        const PrivateDisplay display(folder / (name + ".xvfb.log"));
        if (display.display().empty()) {
            run.problem = "no display for the window: " + display.problem();
            run.log = run.problem;
            return run;
        }
        const std::string command =
            "DISPLAY=" + display.display() +
            " SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null timeout 600 "
            "'" ARENA_BINARY "' " +
            arguments + " --fixed-step --size " + size + " --frames " + std::to_string(frames) +
            " --screenshot '" + run.picture.string() + "' --data-dir '" +
            (folder / "data").string() + "' > '" + run.logFile.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.image = engine::readImage(run.picture);
        std::ifstream in(run.logFile);
        std::stringstream text;
        text << in.rdbuf();
        run.log = text.str();
        if (run.status != 0) {
            run.problem = "the window exited with status " + std::to_string(run.status) +
                          "; its log (" + run.logFile.string() + "):\n" + run.log;
        } else if (run.image.width == 0) {
            run.problem = "the window wrote no picture to " + run.picture.string();
        }
        return run;
    }

    // Whether the run gave a picture; if not, why (for ASSERT_TRUE).
    ::testing::AssertionResult ran() const {
        if (problem.empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << problem;
    }

    // (x, y) in pixels from the top left, as an image viewer shows them.
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
    }
    // How many pixels of a box pass a test.
    template <class Pred>
    BoxCount count(int x0, int y0, int x1, int y1, Pred pred) const {
        BoxCount c;
        long sum[3] = {0, 0, 0};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb p = at(x, y);
                c.passed += pred(p) ? 1 : 0;
                sum[0] += p.r;
                sum[1] += p.g;
                sum[2] += p.b;
                ++c.pixels;
            }
        }
        if (c.pixels > 0) {
            c.mean = {static_cast<int>(sum[0] / c.pixels), static_cast<int>(sum[1] / c.pixels),
                      static_cast<int>(sum[2] / c.pixels)};
        }
        return c;
    }
    void expectSamples(std::span<const Sample> samples) const {
        for (const Sample& s : samples) {
            const BoxCount c = count(s.x0, s.y0, s.x1, s.y1, s.looks);
            EXPECT_GE(c.passed, s.atLeast)
                << s.what << ": wanted at least " << s.atLeast << " pixels in (" << s.x0 << ", "
                << s.y0 << ")-(" << s.x1 << ", " << s.y1 << "), found " << c << " in "
                << picture.string();
        }
    }
};

// A test suite over one run of the window, made once for all its cases: `Suite` names it
// (NAME), says what to open (ARGUMENTS) and for how many frames (FRAMES); it may give the window's
// size (SIZE, "WxH") and the user's saved settings (SETTINGS, the text of settings.json).
template <class Suite>
class WindowShotSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = shotFolder(Suite::NAME);
        std::string size = "1280x720";
        if constexpr (requires { Suite::SIZE; }) {
            size = Suite::SIZE;
        }
        if constexpr (requires { Suite::SETTINGS; }) {
            std::filesystem::create_directories(dir_ / "data");
            std::ofstream(dir_ / "data" / "settings.json") << Suite::SETTINGS;
        }
        shot_ = WindowShot::take(dir_, Suite::NAME, Suite::ARGUMENTS, Suite::FRAMES, size);
    }
    static void TearDownTestSuite() { finishShotFolder(dir_); }

    static Rgb at(int x, int y) { return shot_.at(x, y); }
    template <class Pred>
    static BoxCount count(int x0, int y0, int x1, int y1, Pred pred) {
        return shot_.count(x0, y0, x1, y1, pred);
    }
    static void expectSamples(std::span<const Sample> samples) { shot_.expectSamples(samples); }

    static inline std::filesystem::path dir_;
    static inline WindowShot shot_;
};

}  // namespace arena::testing
