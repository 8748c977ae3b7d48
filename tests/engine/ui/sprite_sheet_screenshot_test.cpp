// Opens the game's window under Xvfb with Mesa on a sheet of the generated sprites (sliced panels
// at two sizes, a half-filled sliced bar, a few icons) and checks where the slices land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "window_shot.hpp"

namespace {

namespace fs = std::filesystem;

using arena::testing::Rgb;

// A UI element placed from the canvas's bottom left, in screen pixels.
struct Element {
    const char* name;
    const char* sprite;
    int x, y, width, height;
    const char* fields;  // more Image fields, each followed by a comma
};

// Two sizes of one sliced panel, a bar at half fill over its back, icons.
constexpr Element SMALL_PANEL{"SmallPanel", "Panel", 40, 440, 120, 100, R"("type": "Sliced",)"};
constexpr Element LARGE_PANEL{"LargePanel", "Panel", 200, 340, 420, 300, R"("type": "Sliced",)"};
constexpr Element BAR_BACK{
    "BarBack", "BarBack", 40, 240, 400, 32, R"("type": "Sliced", "color": [0.08, 0.08, 0.1, 1],)"};
constexpr const char* HALF_FILLED_GREEN =
    R"("type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5, "color": "#33D94D",)";
constexpr Element BAR_FILL{"BarFill", "BarFill", 40, 240, 400, 32, HALF_FILLED_GREEN};
constexpr Element HEART{"Heart", "IconHeart", 700, 80, 96, 96, R"("color": [1, 0.2, 0.25, 1],)"};
constexpr Element GEAR{"Gear", "IconSettings", 820, 80, 96, 96, ""};
constexpr Element COIN{"Coin", "Coin", 940, 80, 96, 96, ""};
// Only for the eye: the other nine-slice bases and a few more icons.
constexpr Element SHOWN[] = {
    {"Button", "Button", 700, 560, 200, 64, R"("type": "Sliced", "color": [0.3, 0.6, 1, 1],)"},
    {"Outline", "Outline", 696, 556, 208, 72, R"("type": "Sliced", "color": [1, 0.85, 0.2, 1],)"},
    {"Track", "SwitchTrack", 700, 460, 96, 48, R"("type": "Sliced", "color": [0.3, 0.8, 0.4, 1],)"},
    {"Knob", "SwitchKnob", 752, 464, 40, 40, ""},
    {"WideTrack", "SwitchTrack", 820, 460, 200, 64, R"("type": "Sliced",)"},
    {"Round", "ButtonRound", 1060, 460, 96, 96, R"("color": [0.9, 0.4, 0.2, 1],)"},
    {"Crosshair", "Crosshair", 1060, 580, 64, 64, ""},
    {"Stretched", "Panel", 40, 40, 400, 160, R"("color": [0.6, 0.6, 0.65, 1],)"},
    {"Play", "IconPlay", 1060, 80, 96, 96, ""},
    {"Skull", "IconSkull", 1060, 200, 96, 96, ""},
    {"Fire", "IconFire", 940, 200, 96, 96, R"("color": [1, 0.55, 0.15, 1],)"},
    {"Ice", "IconIce", 820, 200, 96, 96, R"("color": [0.55, 0.85, 1, 1],)"},
    {"Drop", "IconDrop", 700, 200, 96, 96, R"("color": [0.3, 0.5, 1, 1],)"},
    // A sprite that gives the panel's texture half its real size, drawn twice.
    {"Misstated", "Misstated", 480, 40, 80, 80, R"("type": "Sliced",)"},
    {"MisstatedAgain", "Misstated", 580, 40, 80, 80, R"("type": "Sliced",)"},
};

std::string objectOf(const Element& e) {
    return std::string(R"({"name": ")") + e.name + R"(", "layer": 5, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(e.x) + ", " + std::to_string(e.y) + R"(], "sizeDelta": [)" +
           std::to_string(e.width) + ", " + std::to_string(e.height) + R"(]}},
        {"type": "Image", "fields": {)" +
           e.fields + R"( "sprite": "Sprites/)" + e.sprite + R"("}}]})";
}

// The sheet's own content folder: its scene, and the committed sprites.
void writeContent(const fs::path& root) {
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources");
    fs::copy(fs::path(ARENA_CONTENT_DIR) / "resources" / "Sprites", root / "resources" / "Sprites",
             fs::copy_options::recursive);
    std::ofstream(root / "resources" / "Sprites" / "Misstated.json")
        << R"({"type": "Sprite", "texture": "Sprites/Panel", "textureSize": [48, 48],
               "border": [14, 14, 14, 14]})";
    std::string children;
    for (const Element* e :
         {&SMALL_PANEL, &LARGE_PANEL, &BAR_BACK, &BAR_FILL, &HEART, &GEAR, &COIN}) {
        children += objectOf(*e) + ",\n";
    }
    for (const Element& e : SHOWN) {
        children += objectOf(e) + ",\n";
    }
    children.erase(children.size() - 2);
    std::ofstream(root / "scenes" / "build.json") << R"(["SpriteSheet"])";
    std::ofstream(root / "scenes" / "SpriteSheet.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fields": {"main": true,
            "backgroundColor": [0.19, 0.25, 0.38, 1]}}]},
        {"name": "Canvas", "layer": 5, "components": [{"type": "RectTransform"},
            {"type": "Canvas"}], "children": [)" + children + "]}]}";
}

class SpriteSheetScreenshot : public arena::testing::WindowShotSuite<SpriteSheetScreenshot> {
  public:
    static constexpr const char* NAME = "sprite-sheet";
    static constexpr int FRAMES = 5;

    static void SetUpTestSuite() {
        dir_ = arena::testing::shotFolder(NAME);
        const fs::path content = dir_ / "content";
        writeContent(content);
        shot_ = arena::testing::WindowShot::take(
            dir_, NAME, "--content '" + content.string() + "' --scene SpriteSheet", FRAMES);
    }

  protected:
    void SetUp() override {
        ASSERT_TRUE(shot_.ran());
        ASSERT_EQ(shot_.image.width, 1280);
        ASSERT_EQ(shot_.image.height, 720);
    }

    // The pixel at (dx, dy) from an element's bottom left, in the canvas's upward y.
    static Rgb inside(const Element& e, int dx, int dy) { return at(e.x + dx, 719 - (e.y + dy)); }
    static bool near(Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb background() { return at(1270, 10); }
    static bool bright(Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; }
    static bool green(Rgb c) { return c.g > c.r + 60 && c.g > c.b + 60; }
};

TEST_F(SpriteSheetScreenshot, SlicedCornersKeepTheirPixelsAtBothSizes) {
    // Each corner of the small panel, and the same corner of the large one, pixel for pixel.
    const int corner = 28;
    for (bool cornerX : {false, true}) {
        for (bool cornerY : {false, true}) {
            int differing = 0;
            for (int dy = 0; dy < corner; ++dy) {
                for (int dx = 0; dx < corner; ++dx) {
                    const auto offset = [](int d, bool far, int size) {
                        return far ? size - 1 - d : d;
                    };
                    const Rgb small = inside(SMALL_PANEL, offset(dx, cornerX, SMALL_PANEL.width),
                                             offset(dy, cornerY, SMALL_PANEL.height));
                    const Rgb large = inside(LARGE_PANEL, offset(dx, cornerX, LARGE_PANEL.width),
                                             offset(dy, cornerY, LARGE_PANEL.height));
                    differing += near(small, large, 24) ? 0 : 1;
                }
            }
            EXPECT_LE(differing, 8) << "corner " << cornerX << ", " << cornerY;
        }
    }
    // Round: the very corner shows the background, a point on the diagonal inside the radius and
    // the middle of each edge show the panel.
    for (const Element* panel : {&SMALL_PANEL, &LARGE_PANEL}) {
        SCOPED_TRACE(panel->name);
        EXPECT_TRUE(near(inside(*panel, 3, 3), background(), 30));
        EXPECT_TRUE(bright(inside(*panel, 12, 12)));
        EXPECT_TRUE(bright(inside(*panel, panel->width / 2, 2)));
        EXPECT_TRUE(bright(inside(*panel, 2, panel->height / 2)));
        EXPECT_TRUE(near(inside(*panel, panel->width - 4, panel->height - 4), background(), 30));
    }
}

TEST_F(SpriteSheetScreenshot, AFilledSlicedBarIsCutStraightWhereTheFillEnds) {
    const int cut = BAR_FILL.width / 2;
    for (int dy : {3, BAR_FILL.height / 2, BAR_FILL.height - 4}) {
        SCOPED_TRACE(dy);
        EXPECT_TRUE(green(inside(BAR_FILL, cut / 2, dy)));
        // Right up to the cut at full height: the fill cuts the slices rather than rounding a new
        // end or squeezing the bar.
        EXPECT_TRUE(green(inside(BAR_FILL, cut - 2, dy)));
        EXPECT_FALSE(green(inside(BAR_FILL, cut + 2, dy)));
        EXPECT_FALSE(green(inside(BAR_FILL, BAR_FILL.width - cut / 2, dy)));
    }
    // Its left end keeps the sprite's 8 pixel rounding: its corner is background and the edge
    // just past the corner is filled, where a stretched sprite would still be rounding.
    EXPECT_TRUE(near(inside(BAR_FILL, 1, 1), background(), 30));
    EXPECT_TRUE(green(inside(BAR_FILL, 20, 2)));
    // The back shows past the cut, rounded at its own right end.
    EXPECT_FALSE(
        near(inside(BAR_BACK, BAR_BACK.width - 40, BAR_BACK.height / 2), background(), 30));
    EXPECT_TRUE(near(inside(BAR_BACK, BAR_BACK.width - 2, 1), background(), 30));
}

TEST_F(SpriteSheetScreenshot, IconsAreTintedByTheirColourButTheCoinKeepsItsGold) {
    const Rgb heart = inside(HEART, 48, 40);
    EXPECT_GT(heart.r, 200);
    EXPECT_LT(heart.g, 100);
    EXPECT_TRUE(near(inside(HEART, 48, 72), background(), 30));  // between the lobes
    EXPECT_TRUE(near(inside(GEAR, 48, 48), background(), 30));   // the gear's hole
    EXPECT_TRUE(bright(inside(GEAR, 48 + 18, 48)));              // its body
    const Rgb gold = inside(COIN, 48, 20);
    EXPECT_GT(gold.r, 180);
    EXPECT_GT(gold.g, 100);
    EXPECT_LT(gold.b, 110);
}

// The renderer reads a sprite's rect and border in its texture's real pixels; a sprite that
// states another size is named once, however often it is drawn.
TEST_F(SpriteSheetScreenshot, ASpriteThatMisstatesItsTexturesSizeIsReportedOnce) {
    const std::string warning =
        "the texture \"Sprites/Panel\" is 96 x 96 pixels, but a sprite gives it as 48 x 48";
    const auto first = shot_.log.find(warning);
    ASSERT_NE(first, std::string::npos) << shot_.log;
    EXPECT_EQ(shot_.log.find(warning, first + 1), std::string::npos) << "reported again";
}

}  // namespace
