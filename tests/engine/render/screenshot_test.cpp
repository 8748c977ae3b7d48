// Runs the game's window under Xvfb with Mesa's software renderer on the showcase scene and
// checks the screenshot the way a person would glance at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/render/image_file.hpp"
#include "window_shot.hpp"

namespace {

namespace fs = std::filesystem;

using arena::testing::Rgb;
using arena::testing::Sample;

class ShowcaseScreenshot : public arena::testing::WindowShotSuite<ShowcaseScreenshot> {
  public:
    static constexpr const char* NAME = "screenshot";
    // At high, which the software renderer would not pick: the multisampled picture stays tested.
    static constexpr const char* ARGUMENTS = "--scene Showcase --quality high";
    static constexpr int FRAMES = 20;

  protected:
    // Mean colour of a box.
    static Rgb mean(int x0, int y0, int x1, int y1) {
        long r = 0, g = 0, b = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                r += c.r;
                g += c.g;
                b += c.b;
            }
        }
        const long n = static_cast<long>(x1 - x0) * (y1 - y0);
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }
};

TEST_F(ShowcaseScreenshot, HasTheWindowSizeAndIsNotBlank) {
    ASSERT_TRUE(shot_.ran());
    ASSERT_EQ(shot_.image.width, 1280);
    ASSERT_EQ(shot_.image.height, 720);
    std::set<int> colours;
    for (int y = 0; y < 720; y += 3) {
        for (int x = 0; x < 1280; x += 3) {
            const Rgb c = at(x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    }
    EXPECT_GT(colours.size(), 400u);
}

const Sample SAMPLES[] = {
    {"sky above the horizon", 600, 120, 680, 160, [](Rgb c) { return c.b > c.r + 40 && c.b > 140; },
     3000},
    {"the red crate", 420, 350, 480, 400, [](Rgb c) { return c.r > c.g + 80 && c.r > c.b + 80; },
     2500},
    {"the blue crate", 300, 400, 370, 460, [](Rgb c) { return c.b > c.r + 80 && c.b > c.g + 40; },
     3500},
    // Tone mapping rolls the sun's highlight on the ball towards white.
    {"the gold ball", 780, 380, 830, 420, [](Rgb c) { return c.r > 150 && c.g > 90 && c.b < 90; },
     1400},
    {"the lit stone ground", 600, 560, 700, 620,
     [](Rgb c) { return c.r > 120 && std::abs(c.r - c.b) < 50; }, 4000},
    {"the filled part of the health bar", 440, 658, 700, 676,
     [](Rgb c) { return c.g > 180 && c.r < 100; }, 4000},
    {"the empty part of the health bar", 740, 658, 840, 676,
     [](Rgb c) { return c.g < 80 && c.r < 80; }, 1500},
    {"yellow title text on the panel", 40, 40, 350, 75,
     [](Rgb c) { return c.r > 180 && c.g > 150 && c.b < 140; }, 300},
    {"the panel behind the text", 400, 60, 560, 200,
     [](Rgb c) { return c.r < 90 && c.b < 130 && c.b > c.r; }, 18000},
    {"the half-faded pink box", 1010, 30, 1080, 70,
     [](Rgb c) { return c.r > 140 && c.b > 140 && c.g < 140; }, 2500},
};

TEST_F(ShowcaseScreenshot, SampledPlacesShowWhatTheSceneDrawsThere) {
    ASSERT_EQ(shot_.image.width, 1280);
    expectSamples(SAMPLES);
}

TEST_F(ShowcaseScreenshot, TheSkyDeepensFromTheHorizonUp) {
    ASSERT_EQ(shot_.image.width, 1280);
    // Open sky right of the portal: a deeper blue high up than at the horizon.
    const Rgb high = mean(940, 90, 1000, 110);
    const Rgb low = mean(940, 255, 1000, 268);
    EXPECT_GT(high.b, high.r + 60);
    EXPECT_GT(high.b - high.r, low.b - low.r + 20);
    EXPECT_GT(low.r, high.r + 10);
}

TEST_F(ShowcaseScreenshot, TheSparkFountainGlowsBrighterThanTheFloorAroundIt) {
    ASSERT_EQ(shot_.image.width, 1280);
    const auto sparkling = [](Rgb c) { return c.r + c.g + c.b > 660 && c.b >= c.r; };
    // Added light: brighter than any of the lit floor, which never passes the test on its own.
    EXPECT_GT(count(980, 400, 1100, 520, sparkling), 600);
    EXPECT_EQ(count(900, 540, 1100, 660, sparkling), 0);
}

TEST_F(ShowcaseScreenshot, EachScriptLineOfThePanelHasGlyphs) {
    ASSERT_EQ(shot_.image.width, 1280);
    // Latin, Cyrillic, Chinese, Korean and Japanese lines, top to bottom.
    for (int top : {40, 90, 132, 174, 216}) {
        // The first glyphs of each line: a missing script leaves this part empty.
        const int bright =
            count(40, top, 110, top + 30, [](Rgb c) { return c.r > 170 && c.g > 170; });
        EXPECT_GT(bright, 80) << "line at y " << top;
    }
}

TEST_F(ShowcaseScreenshot, PortalShowsTheOtherCamerasView) {
    ASSERT_EQ(shot_.image.width, 1280);
    // The second camera looks down on the floor: a bright, varied picture inside a dark frame.
    std::set<int> colours;
    for (int y = 205; y < 320; y += 2) {
        for (int x = 795; x < 900; x += 2) {
            const Rgb c = at(x, y);
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    }
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GT(count(795, 205, 900, 320, [](Rgb c) { return c.r + c.g + c.b > 360; }), 1500);
}

// A saved quality the game does not know: one warning naming it, and the picture drawn at the
// renderer's default (low under the software renderer the tests run on).
TEST(SavedQualityScreenshot, AnUnknownSavedQualityIsReportedOnceAndDrawsAtTheDefault) {
    const fs::path dir = arena::testing::shotFolder("quality");
    fs::create_directories(dir / "data");
    {
        std::ofstream settings(dir / "data" / "settings.json");
        settings << R"({"format": 1, "strings": {"graphics_quality": "ultra"}})";
    }
    // Long enough for the saved setting to be looked at again while the window runs.
    const arena::testing::WindowShot shot =
        arena::testing::WindowShot::take(dir, "quality", "--scene Showcase", 70);
    ASSERT_TRUE(shot.ran());
    const std::string warning = "the saved graphics quality \"ultra\"";
    const auto first = shot.log.find(warning);
    ASSERT_NE(first, std::string::npos) << shot.log;
    EXPECT_EQ(shot.log.find(warning, first + 1), std::string::npos) << "reported again";
    if (shot.log.find(" on llvmpipe") != std::string::npos) {
        EXPECT_NE(shot.log.find("none of low, medium and high: drawing at low"), std::string::npos)
            << shot.log;
    }
    EXPECT_EQ(shot.image.width, 1280);
    arena::testing::finishShotFolder(dir);
}

}  // namespace
