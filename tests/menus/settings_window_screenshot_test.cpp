// Opens the game's window under Xvfb with Mesa's software renderer on the settings window, as a
// menu opens it, and checks what a person would see: the panel on a dimmed backdrop, its title,
// the volumes full on a fresh install with their values beside them, the switches on, the
// graphics level named, the selected control framed for a pad.
#include <gtest/gtest.h>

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

}  // namespace
