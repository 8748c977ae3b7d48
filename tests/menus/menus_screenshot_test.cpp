#include "window_shot.hpp"

namespace {

using arena::testing::Rgb;

bool gold(Rgb c) {
    return c.r > 180 && c.g > 130 && c.g < 220 && c.b < 110;
}
bool light(Rgb c) {
    return c.r > 170 && c.g > 170 && c.b > 170;
}

// The game as it opens, from its start scene: the menu.
struct MenuShot {
    static constexpr const char* NAME = "menu";
    static constexpr const char* ARGUMENTS = "";
    static constexpr int FRAMES = 12;
};
class MenuScreenshot : public arena::testing::WindowShotSuite<MenuShot> {};

TEST_F(MenuScreenshot, ShowsTheTitleTheCoinsTheTwoModesAndQuit) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GT(count(500, 50, 780, 150, gold), 1500);     // the gold title
    EXPECT_GT(count(1000, 70, 1060, 125, gold), 600);    // the coin beside the balance
    EXPECT_GT(count(390, 230, 460, 300, light), 300);    // the battle mode's icon
    EXPECT_GT(count(820, 230, 890, 300, light), 300);    // the locked mode's lock
    EXPECT_GT(count(1060, 630, 1210, 680, light), 100);  // "Quit"
    EXPECT_EQ(count(420, 410, 860, 500, gold), 0);       // no start button before a choice
}

struct LoadingShot {
    static constexpr const char* NAME = "loading";
    static constexpr const char* ARGUMENTS = "--scene Loading";
    static constexpr int FRAMES = 8;
};
class LoadingScreenshot : public arena::testing::WindowShotSuite<LoadingShot> {};

TEST_F(LoadingScreenshot, ShowsTheProgressTextAboveAnEmptyBar) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_GT(count(470, 295, 810, 350, light), 1500);  // "Loading... 0%..."
    const Rgb bar = at(640, 400);
    EXPECT_GT(bar.b, bar.r);  // the bar's dark blue back, nothing filled yet
    EXPECT_EQ(count(280, 392, 1000, 408, gold), 0);
}

struct PauseShot {
    static constexpr const char* NAME = "pause";
    static constexpr const char* ARGUMENTS = "--scene PauseShowcase";
    static constexpr int FRAMES = 30;
};
class PauseScreenshot : public arena::testing::WindowShotSuite<PauseShot> {};

TEST_F(PauseScreenshot, ShowsTheTitleResumeAndTheWayBackToTheMenu) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GT(count(550, 160, 730, 215, gold), 1000);   // "Paused"
    EXPECT_GT(count(505, 300, 775, 365, gold), 12000);  // the resume button, faded in
    EXPECT_GT(count(560, 475, 720, 515, light), 400);   // "Main menu"
    const Rgb shade = at(100, 360);
    EXPECT_LT(shade.r + shade.g + shade.b, 40);  // the game behind is shaded
}

}  // namespace
