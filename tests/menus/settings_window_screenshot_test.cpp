// Opens the game's window under Xvfb with Mesa's software renderer on the settings window, as a
// menu opens it, and checks what a person would see: the panel on a dimmed backdrop, its title,
// the volumes full on a fresh install with their values beside them, the switches on, the
// graphics level named, the selected control framed for a pad. At the largest interface size the
// window still fits the screen, and stacked over another window (the pause window under it, the
// controls page over it) nothing of the window below shows through. Then, driven by keys from an
// input script, the controls page opened in Russian and shown again after the language was
// changed to Japanese under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "window_shot.hpp"

namespace {

using arena::testing::Rgb;
using arena::testing::Sample;

class SettingsWindowScreenshot : public arena::testing::WindowShotSuite<SettingsWindowScreenshot> {
  public:
    static constexpr const char* NAME = "settings";
    static constexpr const char* ARGUMENTS = "--scene SettingsWindow";
    static constexpr int FRAMES = 60;  // past the window's fade in
};

bool accent(Rgb c) {
    return c.r > 200 && c.g > 150 && c.b < 110;
}
// The frame's pale gold, unlike the fills' deeper yellow.
bool frame(Rgb c) {
    return c.r > 220 && c.g > 190 && c.b > 80 && c.b < 160;
}
bool lettering(Rgb c) {
    return c.r > 180 && c.g > 180 && c.b > 180;
}
bool panel(Rgb c) {
    return c.r < 50 && c.g < 50 && c.b < 60 && c.b >= c.r;
}
bool dimmed(Rgb c) {
    return c.r < 30 && c.g < 35 && c.b < 45;
}

// 1280x720, the window laid out for 1920x1080 at two thirds.
const Sample SAMPLES[] = {
    {"the backdrop dimmed by the shade", 4, 4, 40, 716, dimmed, 36 * 712},
    {"the panel", 60, 560, 300, 660, panel, 22000},
    {"the title", 540, 75, 740, 130, lettering, 600},
    {"the music volume full", 300, 186, 460, 200, accent, 1700},
    {"the sound volume full", 300, 260, 460, 274, accent, 1700},
    {"the music volume's value", 480, 180, 548, 208, lettering, 120},
    {"the sound volume's value", 480, 253, 548, 281, lettering, 120},
    {"the music switch on", 550, 325, 585, 355, accent, 600},
    {"the sound effects switch on", 550, 398, 585, 428, accent, 600},
    {"the frame round the first control", 980, 176, 1090, 188, frame, 150},
    {"the back button", 670, 595, 930, 645, accent, 11000},
    {"the language's name", 990, 475, 1090, 500, lettering, 150},
    {"the graphics level's name", 410, 475, 500, 500, lettering, 100},
};

TEST_F(SettingsWindowScreenshot, TheSettingsWindowShowsItsControlsOverTheDimmedScene) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 1280);
    ASSERT_EQ(shot_.image.height, 720);
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    // The fade's place in frame 60 is the same on any machine: 60 frames are one second.
    EXPECT_NE(shot_.log.find("window run ended after 60 frames, 1.000 s of real time"),
              std::string::npos)
        << shot_.log;
    expectSamples(SAMPLES);
    // Only the selected control is framed: none round the next one down.
    EXPECT_LT(count(980, 249, 1090, 261, frame), 20);
}

// The interface size at the top of its slider, saved before the window opens.
constexpr const char* LARGEST_INTERFACE = R"({"format": 1, "floats": {"ui_scale": 1.5}})";

// Outside the panel: the scene behind under the window's shade, darker than the panel.
bool backdrop(Rgb c) {
    return c.r + c.g + c.b < 75;
}

class LargestSettingsScreenshot
    : public arena::testing::WindowShotSuite<LargestSettingsScreenshot> {
  public:
    static constexpr const char* NAME = "settings-largest";
    static constexpr const char* ARGUMENTS = "--scene SettingsWindow";
    static constexpr int FRAMES = 60;
    static constexpr const char* SETTINGS = LARGEST_INTERFACE;
};

// The window shrinks to the screen's width: the panel spans it, with a strip of backdrop above
// and below, and every control, from the left column's names to the right column's values and
// the back button, on screen.
const Sample LARGEST_SAMPLES[] = {
    {"the backdrop above the panel", 0, 0, 1280, 8, backdrop, 1280 * 8},
    {"the backdrop below the panel", 0, 712, 1280, 720, backdrop, 1280 * 8},
    {"the title", 540, 55, 740, 105, lettering, 1000},
    {"the left column's first name", 50, 170, 220, 195, lettering, 400},
    {"the right column's first value", 1170, 170, 1235, 195, lettering, 90},
    {"the interface size's value", 1170, 405, 1235, 430, lettering, 100},
    {"the back button", 680, 615, 940, 665, accent, 11000},
    {"the panel below the back button", 300, 684, 980, 700, panel, 680 * 16},
};

TEST_F(LargestSettingsScreenshot, TheWindowFitsAt1280x720) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 1280);
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    expectSamples(LARGEST_SAMPLES);
}

class LargestSettingsSmallScreenshot
    : public arena::testing::WindowShotSuite<LargestSettingsSmallScreenshot> {
  public:
    static constexpr const char* NAME = "settings-largest-800x600";
    static constexpr const char* ARGUMENTS = "--scene SettingsWindow";
    static constexpr int FRAMES = 60;
    static constexpr const char* SIZE = "800x600";
    static constexpr const char* SETTINGS = LARGEST_INTERFACE;
};

// On a 4:3 screen the panel spans the width too, centred between bands of backdrop.
const Sample SMALL_SAMPLES[] = {
    {"the backdrop above the panel", 0, 0, 800, 80, backdrop, 800 * 80},
    {"the backdrop below the panel", 0, 525, 800, 600, backdrop, 800 * 75},
    {"the title", 345, 110, 455, 140, lettering, 400},
    {"the left column's first name", 30, 180, 140, 196, lettering, 180},
    {"the interface size's value", 730, 328, 770, 345, lettering, 35},
    {"the back button", 440, 460, 590, 490, accent, 3500},
    {"the panel below the back button", 380, 503, 640, 512, panel, 260 * 9},
};

TEST_F(LargestSettingsSmallScreenshot, TheWindowFitsAt800x600) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 800);
    ASSERT_EQ(shot_.image.height, 600);
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    expectSamples(SMALL_SAMPLES);
}

// A stretch of a panel with nothing of its own drawn there, where the window below has text or
// a button. Text or a button showing through would vary the brightness there.
struct Plain {
    const char* what;
    int x0, y0, x1, y1;
};

// How far apart the darkest and brightest pixels of a box are, in r + g + b.
int spread(const arena::testing::WindowShot& shot, const Plain& box) {
    int low = INT_MAX;
    int high = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const Rgb c = shot.at(x, y);
            low = std::min(low, c.r + c.g + c.b);
            high = std::max(high, c.r + c.g + c.b);
        }
    }
    return high - low;
}

// The panel's own sliced sprite varies by a step or two; the faintest ghost of a word by 7.
constexpr int PLAIN_SPREAD = 4;

class SettingsOverPauseScreenshot
    : public arena::testing::WindowShotSuite<SettingsOverPauseScreenshot> {
  public:
    static constexpr const char* NAME = "settings-over-pause";
    static constexpr const char* ARGUMENTS = "--scene PauseShowcase --open-window Settings";
    static constexpr int FRAMES = 60;  // past both fades
};

TEST_F(SettingsOverPauseScreenshot, NothingOfThePauseWindowShowsThroughTheSettings) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GE(count(540, 75, 740, 130, lettering), 600) << "the settings' title";
    EXPECT_GE(count(670, 595, 930, 645, accent), 11000) << "the settings' back button";
    const Plain plain[] = {
        {"under the pause window's resume button", 600, 290, 670, 315},
        {"under its settings button", 600, 400, 670, 435},
        {"under its way back to the menu", 600, 500, 700, 530},
        {"under its panel's left edge", 370, 530, 400, 560},
        {"under its panel's right edge", 880, 530, 905, 560},
    };
    for (const Plain& box : plain) {
        EXPECT_LE(spread(shot_, box), PLAIN_SPREAD) << box.what << " in " << shot_.picture;
    }
}

class ControlsOverSettingsScreenshot
    : public arena::testing::WindowShotSuite<ControlsOverSettingsScreenshot> {
  public:
    static constexpr const char* NAME = "controls-over-settings";
    static constexpr const char* ARGUMENTS = "--scene SettingsWindow --open-window Controls";
    static constexpr int FRAMES = 60;
};

TEST_F(ControlsOverSettingsScreenshot, NothingOfTheSettingsShowsThroughTheControlsPage) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GE(count(550, 75, 730, 130, lettering), 600) << "the controls page's title";
    const Plain plain[] = {
        {"under the settings' music volume name", 220, 180, 290, 208},
        {"under the music volume's bar", 300, 185, 520, 200},
        {"under the sound volume's bar", 300, 258, 520, 274},
        {"under the mouse sensitivity's value", 1120, 180, 1200, 210},
        {"under the interface size's value", 1120, 400, 1200, 425},
    };
    for (const Plain& box : plain) {
        EXPECT_LE(spread(shot_, box), PLAIN_SPREAD) << box.what << " in " << shot_.picture;
    }
}

using arena::testing::WindowShot;

// Key taps by frame: each key goes down at its frame and up two frames later.
struct Tap {
    int frame;
    const char* key;
};

std::string scriptOf(std::initializer_list<Tap> taps) {
    std::string events;
    for (const Tap& tap : taps) {
        for (const auto& [frame, type] :
             {std::pair{tap.frame, "keyDown"}, {tap.frame + 2, "keyUp"}}) {
            events += std::string(events.empty() ? "" : ",\n") + R"({"frame": )" +
                      std::to_string(frame) + R"(, "type": ")" + type + R"(", "key": ")" + tap.key +
                      R"("})";
        }
    }
    return "{\"events\": [\n" + events + "]}\n";
}

// The settings window opens on the mouse sensitivity; four steps down reach the language row's
// "<", and from that row one down and one left the controls button. From English, "<" reaches
// Russian in four presses and Japanese in five; from Russian, Japanese in one.
// clang-format off
// The page made in Russian, closed, the language stepped to Japanese under it, and the same page
// shown again.
const std::string CHANGED = scriptOf({
    {40, "downArrow"}, {46, "downArrow"}, {52, "downArrow"}, {58, "downArrow"},  // to "<"
    {64, "enter"}, {70, "enter"}, {76, "enter"}, {82, "enter"},                  // Russian
    {88, "downArrow"}, {94, "leftArrow"}, {100, "enter"},                        // the page
    {150, "escape"},                                                             // closed
    {190, "downArrow"}, {196, "downArrow"}, {202, "downArrow"}, {208, "downArrow"},
    {214, "enter"},                                                              // Japanese
    {220, "downArrow"}, {226, "leftArrow"}, {232, "enter"},                      // again
});
// The page made in Japanese, opened at the same frame.
const std::string FRESH = scriptOf({
    {40, "downArrow"}, {46, "downArrow"}, {52, "downArrow"}, {58, "downArrow"},
    {64, "enter"}, {70, "enter"}, {76, "enter"}, {82, "enter"}, {88, "enter"},   // Japanese
    {220, "downArrow"}, {226, "leftArrow"}, {232, "enter"},                      // the page
});
// clang-format on
constexpr int FRAMES = 300;          // the page faded in a second after it was asked for
constexpr int RUSSIAN_FRAMES = 140;  // the page while it still reads Russian

class ControlsPageScreenshot : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = arena::testing::shotFolder("controls");
        changed_ = run("changed", CHANGED, FRAMES);
        fresh_ = run("fresh", FRESH, FRAMES);
        russian_ = run("russian", CHANGED, RUSSIAN_FRAMES);
    }
    static void TearDownTestSuite() { arena::testing::finishShotFolder(dir_); }

    // Each run has a folder of its own, so no run reads the language another saved.
    static WindowShot run(const std::string& name, const std::string& script, int frames) {
        const std::filesystem::path folder = dir_ / name;
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "keys.json";
        std::ofstream(file) << script;
        return WindowShot::take(
            folder, name, "--scene SettingsWindow --input-script '" + file.string() + "'", frames);
    }

    // Pixels of a box that differ between two pictures by more than a rounding.
    static int differing(const WindowShot& a, const WindowShot& b, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb p = a.at(x, y);
                const Rgb q = b.at(x, y);
                count +=
                    std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 40
                        ? 1
                        : 0;
            }
        }
        return count;
    }

    static inline std::filesystem::path dir_;
    static inline WindowShot changed_;
    static inline WindowShot fresh_;
    static inline WindowShot russian_;
};

// The page's columns at 1280x720 and their rows, 1 to 17: how much lettering each holds in
// Japanese, and how much of it reads otherwise in Russian.
struct Column {
    const char* what;
    int x0, x1;
    int lettering;
    int russianDiffers;
};
constexpr Column COLUMNS[] = {
    {"the actions", 100, 480, 1200, 5000},
    {"the keys", 540, 806, 400, 1000},
    {"the pad's buttons", 840, 1106, 300, 700},
};
constexpr int ROWS_TOP = 170;
constexpr int ROWS_BOTTOM = 555;
// The title and the column headers.
constexpr int HEAD_TOP = 70;
constexpr int HEAD_BOTTOM = 165;

TEST_F(ControlsPageScreenshot, ThePageShownAgainAfterAChangeFromRussianReadsJapaneseThroughout) {
    for (const WindowShot* shot : {&changed_, &fresh_, &russian_}) {
        ASSERT_TRUE(shot->ran());
        ASSERT_EQ(shot->image.width, 1280);
        EXPECT_EQ(shot->log.find("[error]"), std::string::npos) << shot->log;
    }
    EXPECT_NE(changed_.log.find("window run ended after 300 frames"), std::string::npos)
        << changed_.log;
    for (const Column& column : COLUMNS) {
        SCOPED_TRACE(column.what);
        EXPECT_GE(fresh_.count(column.x0, ROWS_TOP, column.x1, ROWS_BOTTOM, lettering),
                  column.lettering)
            << fresh_.picture;
        // The page that was made in Russian is now the page made in Japanese, pixel for pixel,
        // and it was not before.
        const int pixels = (column.x1 - column.x0) * (ROWS_BOTTOM - ROWS_TOP);
        EXPECT_LE(differing(changed_, fresh_, column.x0, ROWS_TOP, column.x1, ROWS_BOTTOM),
                  pixels / 500)
            << changed_.picture << " against " << fresh_.picture;
        EXPECT_GE(differing(russian_, fresh_, column.x0, ROWS_TOP, column.x1, ROWS_BOTTOM),
                  column.russianDiffers)
            << russian_.picture << " against " << fresh_.picture;
    }
    EXPECT_LE(differing(changed_, fresh_, 100, HEAD_TOP, 1180, HEAD_BOTTOM),
              1080 * (HEAD_BOTTOM - HEAD_TOP) / 500)
        << "the title and the headers";
}

}  // namespace
