// Opens the game's window under Xvfb with Mesa's software renderer as `make play` does, in the
// arena, and checks the first-person view the way a person would glance at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image_file.hpp"
#include "window_shot.hpp"

namespace {

namespace fs = std::filesystem;

using arena::testing::Rgb;
using arena::testing::Sample;

class ArenaScreenshot : public arena::testing::WindowShotSuite<ArenaScreenshot> {
  public:
    static constexpr const char* NAME = "eyes";
    // Frames run in real time, so the cheapest picture keeps these 30 inside the first moments of
    // play, before the bots' first spells land in view.
    static constexpr const char* ARGUMENTS = "--scene Game --quality low";
    static constexpr int FRAMES = 30;
};

bool sky(Rgb c) {
    return c.b > c.r + 40 && c.b > 140;
}
bool stone(Rgb c) {
    return c.r > 100 && std::abs(c.r - c.b) < 30 && std::abs(c.r - c.g) < 30;
}
bool skin(Rgb c) {
    return c.r > 150 && c.r > c.g + 20 && c.g > c.b + 20;
}

// A team's colours on a bot's body, among the arena's greys.
bool colourful(Rgb c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
}

// Standing on a spawn point of its side, eyes 1.6 m up, looking along the floor to the far wall
// some 35 m away, a spawn point drawn among three 4 m apart.
const Sample SAMPLES[] = {
    {"sky above the far wall", 500, 60, 780, 200, sky, 35000},
    {"the far wall on the horizon", 360, 330, 800, 380, stone, 20000},
    {"the floor in front", 200, 440, 1080, 520, stone, 60000},
    {"a bot on the far side, between the cover", 470, 340, 810, 398, colourful, 20},
    {"the left hand", 440, 560, 560, 660, skin, 1500},
    {"the right hand", 720, 560, 840, 660, skin, 1500},
};

TEST_F(ArenaScreenshot, ThePlayerSeesTheArenaWithItsHands) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 1280);
    ASSERT_EQ(shot_.image.height, 720);
    expectSamples(SAMPLES);
    // No sky below the horizon: the view is level, not pitched up or rolled.
    EXPECT_EQ(count(0, 420, 1280, 720, sky), 0);
}

}  // namespace
