#pragma once

// One run of the game's window under Xvfb with Mesa's software renderer, as `make play` opens it,
// and its last frame as a picture to glance at. For tests made with arena_window_test (CMake),
// which gives ARENA_BINARY.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "engine/render/image_file.hpp"

namespace arena::testing {

struct Rgb {
    int r, g, b;
};

// A box of the picture (pixels from the top left) where something recognisable is drawn, with a
// loose test of its colour and how many of the box's pixels must pass it.
struct Sample {
    const char* what;
    int x0, y0, x1, y1;
    bool (*looks)(Rgb);
    int atLeast;
};

struct WindowShot {
    int status = -1;
    engine::ImagePixels image;
    std::string log;

    // Runs the window at 1280x720 for `frames` frames with `arguments` (already quoted for the
    // shell), writing `name`.png and `name`.log in `folder` and a data folder beside them.
    static WindowShot take(const std::filesystem::path& folder, const std::string& name,
                           const std::string& arguments, int frames) {
        const std::filesystem::path shot = folder / (name + ".png");
        const std::filesystem::path logFile = folder / (name + ".log");
        const std::string command =
            "SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null "
            "xvfb-run -a -s '-screen 0 1280x720x24' '" ARENA_BINARY "' " +
            arguments + " --size 1280x720 --frames " + std::to_string(frames) + " --screenshot '" +
            shot.string() + "' --data-dir '" + (folder / "data").string() + "' > '" +
            logFile.string() + "' 2>&1";
        WindowShot run;
        run.status = std::system(command.c_str());
        run.image = engine::readImage(shot);
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        run.log = text.str();
        return run;
    }

    // (x, y) in pixels from the top left, as an image viewer shows them.
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
    }
    // How many pixels of a box pass a test.
    template <class Pred>
    int count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += pred(at(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    void expectSamples(std::span<const Sample> samples) const {
        for (const Sample& s : samples) {
            EXPECT_GE(count(s.x0, s.y0, s.x1, s.y1, s.looks), s.atLeast) << s.what;
        }
    }
};

// A test suite over one run of the window, made once for all its cases: `Suite` names it
// (NAME), says what to open (ARGUMENTS) and for how many frames (FRAMES).
template <class Suite>
class WindowShotSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("arena-") + Suite::NAME + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        shot_ = WindowShot::take(dir_, Suite::NAME, Suite::ARGUMENTS, Suite::FRAMES);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static Rgb at(int x, int y) { return shot_.at(x, y); }
    template <class Pred>
    static int count(int x0, int y0, int x1, int y1, Pred pred) {
        return shot_.count(x0, y0, x1, y1, pred);
    }
    static void expectSamples(std::span<const Sample> samples) { shot_.expectSamples(samples); }

    static inline std::filesystem::path dir_;
    static inline WindowShot shot_;
};

}  // namespace arena::testing
