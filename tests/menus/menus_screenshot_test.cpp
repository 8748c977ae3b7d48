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

// The locked mode chosen by a click: its start button, shaded, with a lock, says "Coming soon"
// once; no second label below it.
struct LockedModeShot {
    static constexpr const char* NAME = "menu-locked-mode";
    static constexpr const char* ARGUMENTS =
        "--input-script '" ARENA_MENU_SCRIPTS "/locked-mode.json'";
    static constexpr int FRAMES = 40;
};
class LockedModeScreenshot : public arena::testing::WindowShotSuite<LockedModeShot> {};

bool dimGold(Rgb c) {
    return c.r > 70 && c.r < 150 && c.g > 50 && c.g < 120 && c.b < 60 && c.r > c.b + 40;
}

TEST_F(LockedModeScreenshot, TheStartButtonIsShadedWithALockAndSaysComingSoonOnce) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GT(count(735, 340, 970, 370, gold), 600);       // the chosen mode's gold name
    EXPECT_GT(count(460, 440, 820, 508, dimGold), 18000);  // the start button, shaded
    EXPECT_LT(count(460, 440, 820, 508, gold), 200);       // not the gold of a live button
    EXPECT_GT(count(470, 458, 500, 490, light), 200);      // the lock
    EXPECT_EQ(count(520, 520, 760, 570, gold), 0);         // nothing said again below
}

// The scripted mouse over the battle mode's card: the card wears the gold frame a pad's
// selection shows, and the other card does not.
struct MenuHoverShot {
    static constexpr const char* NAME = "menu-hover";
    static constexpr const char* ARGUMENTS =
        "--input-script '" ARENA_MENU_SCRIPTS "/hover-battle-mode.json'";
    static constexpr int FRAMES = 20;
};
class MenuHoverScreenshot : public arena::testing::WindowShotSuite<MenuHoverShot> {};

bool frameGold(Rgb c) {
    return c.r > 200 && c.g > 160 && c.b < 170 && c.r - c.b > 80;
}

TEST_F(MenuHoverScreenshot, TheCardUnderThePointerIsFramedInGold) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GT(count(230, 250, 245, 350, frameGold), 150);  // the battle card's left edge
    EXPECT_GT(count(250, 192, 600, 202, frameGold), 300);  // and its top
    EXPECT_EQ(count(655, 250, 672, 350, frameGold), 0);    // the locked card's is not framed
    EXPECT_EQ(count(680, 192, 1030, 202, frameGold), 0);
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

// The pause window's menu control clicked: the question on an opaque panel over the pause window,
// which it hides as any window hides the one below, with the choice to stay framed for keys and
// pads.
struct LeaveBattleShot {
    static constexpr const char* NAME = "leave-battle";
    static constexpr const char* ARGUMENTS =
        "--scene PauseShowcase --input-script '" ARENA_MENU_SCRIPTS "/leave-battle-question.json'";
    static constexpr int FRAMES = 60;  // the click at frame 31, both fades done by 60
};
class LeaveBattleScreenshot : public arena::testing::WindowShotSuite<LeaveBattleShot> {};

bool stayFrame(Rgb c) {
    return c.r > 220 && c.g > 190 && c.b > 80 && c.b < 160;
}
bool secondary(Rgb c) {
    return c.b > c.r + 20 && c.b > 80;
}

TEST_F(LeaveBattleScreenshot, TheQuestionCoversThePauseWindowWithItsTwoAnswers) {
    ASSERT_TRUE(shot_.ran());
    EXPECT_EQ(shot_.log.find("[error]"), std::string::npos) << shot_.log;
    EXPECT_GT(count(350, 270, 930, 360, light), 2500);       // the question, two lines
    EXPECT_GT(count(380, 410, 610, 470, gold), 11000);       // "Stay"
    EXPECT_GT(count(366, 400, 628, 406, stayFrame), 150);    // framed: it is selected
    EXPECT_GT(count(670, 410, 900, 470, secondary), 11000);  // "Leave"
    EXPECT_GT(count(740, 425, 830, 455, light), 200);        // its caption
    EXPECT_EQ(count(540, 155, 740, 190, dimGold), 0);        // the pause window's title is hidden
    EXPECT_EQ(count(505, 300, 775, 365, gold), 0);           // and its resume button
    const Rgb shade = at(100, 360);
    EXPECT_LT(shade.r + shade.g + shade.b, 20);
}

}  // namespace
