// The open portal in the game's window under Xvfb with Mesa: what its surface shows is checked
// against a second render of the arena taken from where the portal's camera stands behind the
// exit. The two still views are scenes the arena's generator writes (PortalView, PortalExitView).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "window_shot.hpp"

namespace {

using arena::testing::Rgb;
using arena::testing::WindowShot;

class PortalViewScreenshot : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = arena::testing::shotFolder("portal");
        view_ = WindowShot::take(dir_, "portal", "--scene PortalView", 10);
        exit_ = WindowShot::take(dir_, "exit", "--scene PortalExitView", 10);
    }
    static void TearDownTestSuite() { arena::testing::finishShotFolder(dir_); }

    static inline std::filesystem::path dir_;
    static inline WindowShot view_;
    static inline WindowShot exit_;
};

// The opening 4 m ahead, 2 x 2.4 m: inside its frame on screen, with a margin for the half-size
// texture's softer edges.
constexpr int X0 = 525, X1 = 755, Y0 = 272, Y1 = 532;

int difference(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(PortalViewScreenshot, TheSurfaceShowsTheArenaAsSeenFromBehindTheExit) {
    ASSERT_TRUE(view_.ran());
    ASSERT_TRUE(exit_.ran());
    ASSERT_EQ(view_.image.width, 1280);
    ASSERT_EQ(exit_.image.width, 1280);
    long total = 0;
    int samples = 0;
    int close = 0;
    for (int y = Y0; y < Y1; y += 4) {
        for (int x = X0; x < X1; x += 4) {
            const int d = difference(view_.at(x, y), exit_.at(x, y));
            total += d;
            close += d < 30 ? 1 : 0;
            ++samples;
        }
    }
    // Mostly the same picture; edges of the half-size texture blur a little.
    EXPECT_LT(total / samples, 18) << "mean difference over the surface";
    EXPECT_GT(close * 10, samples * 8) << "pixels within 10 levels a channel";
}

TEST_F(PortalViewScreenshot, ThroughTheOpeningTheSkyShowsWhereTheWallStandsBehindIt) {
    ASSERT_EQ(view_.image.width, 1280);
    const auto sky = [](Rgb c) { return c.b > c.r + 40 && c.b > 140; };
    const auto stone = [](Rgb c) { return c.r > 90 && std::abs(c.r - c.b) < 30; };
    // Just beside the frame the north wall stands; inside it, above the far wall, the sky.
    EXPECT_GT(view_.count(X0, 275, X1, 315, sky), (X1 - X0) * 40 * 8 / 10);
    EXPECT_GT(view_.count(880, 275, 1000, 315, stone), 120 * 40 * 8 / 10);
}

TEST_F(PortalViewScreenshot, TheFrameGlowsAroundTheSurface) {
    ASSERT_EQ(view_.image.width, 1280);
    const auto glow = [](Rgb c) { return c.r > 180 && c.b > 200 && c.g < c.b - 40; };
    EXPECT_GT(view_.count(490, 300, 508, 500, glow), 18 * 200 * 8 / 10) << "left bar";
    EXPECT_GT(view_.count(772, 300, 790, 500, glow), 18 * 200 * 8 / 10) << "right bar";
    EXPECT_GT(view_.count(560, 236, 720, 254, glow), 160 * 18 * 8 / 10) << "top bar";
}

}  // namespace
