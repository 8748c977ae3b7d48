/*
 * Puts ShrinkToFit on a window made of a shade, a panel with a button and a corner box, then
 * measures what one frame makes of it. The fixture builds the window under a canvas; the tests
 * change the screen, the user scale or the window's contents and compare the fitter's scale and
 * the elements' bounds with values worked out beforehand. A change shows only after the next
 * frame, so the checks follow a call to frames.
 */
#include "engine/ui/shrink_to_fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_screen.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

constexpr float NEAR = 0.05f;  // pixels

// A window as the game lays one out for a 1920x1080 reference: stretched over its canvas with a
// shade, a large panel in the middle with a button at its foot, and a box in the top right corner.
class ShrinkToFitTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = &makeCanvas("Canvas", Vector2{1920, 1080});
        makeWindow();
    }

    // Points the members at the parts of a new window. It may run again, but only after the old
    // window is destroyed, as the last test does between its cases.
    void makeWindow() {
        RectTransform& root = makeRect(canvas->object(), "Window", {}, {});
        root.setAnchors({0, 0}, {1, 1});
        window = &root.object();
        shade = &stretched(*window, "Shade");
        panel = &makeElement<Image>(*window, "Panel", {}, PANEL);
        back = &makeButton(panel->object(), "Back", {240, 90}, {420, 100});
        // Anchored to the middle of the panel's foot, the button spans 40 to 140 units above the
        // foot (90 plus or minus 50) and 30 to 450 units right of the middle (240 plus or minus
        // 210).
        back->getComponent<RectTransform>()->setAnchors({0.5f, 0}, {0.5f, 0});
        corner = &makeElement<Image>(*window, "Corner", {-40, -40}, {420, 150});
        auto* cornerRect = corner->getComponent<RectTransform>();
        cornerRect->setAnchors({1, 1}, {1, 1});
        // With anchor and pivot both in the top right, the position of -40, -40 is the gap between
        // the box's corner and the window's.
        cornerRect->setPivot({1, 1});
    }

    Image& stretched(SceneObject& parent, const std::string& name) {
        Image& image = makeElement<Image>(parent, name, {}, {});
        image.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
        return image;
    }
    static Rect onScreen(const Component& element) {
        return element.getComponent<RectTransform>()->worldBounds();
    }
    static void expectInside(const Rect& r, Vector2 screen, const std::string& what) {
        EXPECT_GE(r.xMin(), -NEAR) << what << " " << r;
        EXPECT_GE(r.yMin(), -NEAR) << what << " " << r;
        EXPECT_LE(r.xMax(), screen.x + NEAR) << what << " " << r;
        EXPECT_LE(r.yMax(), screen.y + NEAR) << what << " " << r;
    }

    static constexpr Vector2 PANEL{1780, 960};
    Canvas* canvas = nullptr;
    SceneObject* window = nullptr;
    Image* shade = nullptr;
    Image* panel = nullptr;
    Button* back = nullptr;
    Image* corner = nullptr;
};

TEST_F(ShrinkToFitTest, AWindowTooLargeForItsScreenShrinksOntoItAndGrowsBackWhenThereIsRoom) {
    auto& fitter = window->addComponent<ShrinkToFit>();
    struct Step {
        Vector2 screen;
        float userScale;
    };
    // One after another: each change of screen or scale is taken up by the next frame.
    const Step steps[] = {
        {{1920, 1080}, 1.0f}, {{1920, 1080}, 1.5f}, {{800, 600}, 1.5f},   {{800, 600}, 1.0f},
        {{800, 600}, 0.75f},  {{1280, 720}, 1.2f},  {{1920, 1080}, 1.0f},
    };
    for (const Step& step : steps) {
        const std::string label = std::to_string(static_cast<int>(step.screen.x)) + "x" +
                                  std::to_string(static_cast<int>(step.screen.y)) + " at " +
                                  std::to_string(step.userScale);
        SCOPED_TRACE(label);
        UiScreen::setSize(step.screen);
        UiScreen::setUserScale(step.userScale);
        frames(1);
        // What the canvas gives the window, and the part of it the panel may take.
        const Vector2 units = canvas->size();
        // The tighter side decides, and the cap of 1 keeps a window with room to spare from being
        // enlarged. A canvas of 1280 x 720 units would give min(1, 1280 / 1780, 720 / 960), about
        // 0.72.
        const float expected = std::min({1.0f, units.x / PANEL.x, units.y / PANEL.y});
        EXPECT_NEAR(fitter.scale(), expected, 1e-3f);
        // Screen pixels for one unit inside the window: the canvas's factor times the window's own
        // shrinking.
        const float pixels = canvas->scaleFactor() * expected;
        const Rect drawn = onScreen(*panel);
        // The bounds are held tighter than the scale above: an error of 0.001 there would already
        // change the panel's width by 1.78 units.
        EXPECT_NEAR(drawn.width, PANEL.x * pixels, NEAR);
        EXPECT_NEAR(drawn.height, PANEL.y * pixels, NEAR);
        EXPECT_NEAR(drawn.center().x, step.screen.x / 2, NEAR);
        EXPECT_NEAR(drawn.center().y, step.screen.y / 2, NEAR);
        for (const Component* element :
             {static_cast<const Component*>(panel), static_cast<const Component*>(back),
              static_cast<const Component*>(corner)}) {
            expectInside(onScreen(*element), step.screen, element->object().name());
        }
        // The shade still covers the screen, and the corner's box keeps to its corner.
        const Rect cover = onScreen(*shade);
        EXPECT_NEAR(cover.xMin(), 0, NEAR);
        EXPECT_NEAR(cover.yMin(), 0, NEAR);
        EXPECT_NEAR(cover.xMax(), step.screen.x, NEAR);
        EXPECT_NEAR(cover.yMax(), step.screen.y, NEAR);
        const Rect box = onScreen(*corner);
        EXPECT_NEAR(box.xMax(), step.screen.x - 40 * pixels, NEAR);
        EXPECT_NEAR(box.yMax(), step.screen.y - 40 * pixels, NEAR);
    }
}

TEST_F(ShrinkToFitTest, AButtonOfAShrunkWindowTakesClicksWhereItIsDrawn) {
    window->addComponent<ShrinkToFit>();
    UiScreen::setUserScale(1.5f);
    frames(1);
    int clicks = 0;
    back->onClick().addListener([&clicks] { ++clicks; });
    // The bounds are read after the frame that fits the window, so the click goes to where the
    // button is now, not to where it was laid out at full size.
    click(onScreen(*back).center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ShrinkToFitTest, WhatCountsIsEveryGraphicShownOrNotAndBelowAMaskOnlyTheMask) {
    struct Case {
        const char* name;
        std::function<void()> add;
        float scale;
    };
    // The canvas has 1920 x 1080 units here, so a banner 2400 wide asks for 1920 / 2400 = 0.8. The
    // rows, 3000 tall, would ask for 1080 / 3000 = 0.36 if they counted, so 1.0 shows that the
    // mask stands in for them.
    const Case cases[] = {
        {"everything fits", [] {}, 1.0f},
        {"a banner wider than the screen",
         [this] {
             makeElement<Image>(*window, "Banner", {}, {2400, 100});
         },
         0.8f},
        {"the same banner hidden for now",
         [this] {
             makeElement<Image>(*window, "Banner", {}, {2400, 100}).object().setActive(false);
         },
         0.8f},
        {"a tall list scrolled inside a mask that fits",
         [this] {
             RectTransform& viewport = makeRect(panel->object(), "Viewport", {}, {600, 400});
             viewport.object().addComponent<RectMask>();
             makeElement<Image>(viewport.object(), "Rows", {}, {600, 3000});
         },
         1.0f},
        {"an empty rect wider than the screen, which draws nothing",
         [this] {
             makeRect(*window, "Spacer", {}, {2400, 100});
         },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.add();
        auto& fitter = window->addComponent<ShrinkToFit>();
        frames(1);
        EXPECT_NEAR(fitter.scale(), c.scale, 1e-3f);
        // The added elements and the fitter go with the window, so nothing carries over to the
        // next case, and the members point at a live window again before its add runs.
        runtime->destroyImmediate(*window);
        makeWindow();
    }
}

}  // namespace
}  // namespace engine::testing
