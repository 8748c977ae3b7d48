/*
 * Checks where rects land on screen, how canvas scale is worked out, how screen points turn into
 * local ones, and in what order and with what opacity graphics draw. Most tests build rects on a
 * canvas through the shared fixture, change anchors, sizes, parents or scale, then compare
 * worldBounds() or the Transform's position with pixel values worked out by hand. Many read the
 * result straight after a change, so layout has to be up to date whenever it is read, not just
 * after a frame. PinholeCamera stands in for a scene camera where a rect lies outside any canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"
#include "engine/ui/screen_camera.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/ui/ui_types.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// Compares the four parts separately so that a failure names the one that is off. The tolerance of
// a thousandth of a pixel absorbs rounding in the float arithmetic.
void expectRect(const Rect& actual, const Rect& expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << label;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << label;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << label;
}

using LayoutTest = UiTest;

// Size is the span between the anchors plus sizeDelta, and anchoredPosition moves the pivot away
// from its matching point in that span. In the last case the span is 960 wide, so the pivot sits
// at 0.25 * 960 + 30 = 270 and the left edge at 270 - 240 = 30.
TEST_F(LayoutTest, AnchorsPivotSizeAndPositionPlaceTheRectOnScreen) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expected;  // in screen pixels
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {860, 490, 200, 100}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20, 200, 100}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20}, {1710, 960, 200, 100}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -20},
         {0, 0},
         {20, 10, 1880, 1060}},
        {"stretched across the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 80},
         {0, 0},
         {0, 1000, 1920, 80}},
        {"half width on the left, pivot off centre",
         {0, 0},
         {0.5f, 1},
         {0.25f, 0.5f},
         {0, 0},
         {30, 0},
         {30, 0, 960, 1080}},
    };
    Canvas& canvas = makeCanvas();
    for (const Case& c : cases) {
        // Each case gets a rect of its own directly under the canvas, so the parent is the full
        // 1920 x 1080 every time and no case affects the next.
        RectTransform& rect = makeRect(canvas.object(), c.name, {}, {});
        rect.setAnchors(c.anchorMin, c.anchorMax);
        rect.setPivot(c.pivot);
        rect.setSizeDelta(c.sizeDelta);
        rect.setAnchoredPosition(c.anchoredPosition);
        expectRect(rect.worldBounds(), c.expected, c.name);
        // The Transform carries the pivot's screen position.
        const Rect r = c.expected;
        EXPECT_TRUE(approxEqual(toVector2(rect.transform().position()),
                                {r.x + r.width * c.pivot.x, r.y + r.height * c.pivot.y}, 1e-3f))
            << c.name;
    }
}

// The bar is stretched along the panel's top edge, 10 units in on either side and 10 down. The
// panel covers x from 860 to 1260 with its top at 690, so the bar starts at 870 and runs from y =
// 640 to 680.
TEST_F(LayoutTest, ChildrenFollowTheirParentsRect) {
    Canvas& canvas = makeCanvas();
    RectTransform& panel = makeRect(canvas.object(), "Panel", {100, 0}, {400, 300});
    RectTransform& bar = makeRect(panel.object(), "Bar", {}, {});
    bar.setAnchors({0, 1}, {1, 1});
    bar.setPivot({0.5f, 1});
    bar.setSizeDelta({-20, 40});
    bar.setAnchoredPosition({0, -10});
    expectRect(bar.worldBounds(), {870, 640, 380, 40}, "under the panel");

    // No frame runs between the change and the check, so the child must notice its parent's new
    // size by itself. The panel grows about its centre at x = 1060, giving 1060 - 580 / 2 = 770.
    panel.setSizeDelta({600, 300});
    expectRect(bar.worldBounds(), {770, 640, 580, 40}, "after the panel grew");
    panel.setAnchoredPosition({-100, 0});
    expectRect(bar.worldBounds(), {570, 640, 580, 40}, "after the panel moved");
}

TEST_F(LayoutTest, OffsetsAndEdgeInsetsEditTheSameRect) {
    Canvas& canvas = makeCanvas();
    RectTransform& rect = makeRect(canvas.object(), "Rect", {}, {});
    rect.setAnchors({0, 0}, {1, 1});
    // Offsets are the distances of the rect's corners from the anchor corners. The upper right one
    // ends at (1920 - 30, 1080 - 40) = (1890, 1040), which leaves 1880 x 1020.
    rect.setOffsetMin({10, 20});
    rect.setOffsetMax({-30, -40});
    expectRect(rect.worldBounds(), {10, 20, 1880, 1020}, "offsets");
    EXPECT_TRUE(approxEqual(rect.offsetMin(), {10, 20}));
    EXPECT_TRUE(approxEqual(rect.offsetMax(), {-30, -40}));

    // Works on the horizontal axis alone: 1920 - 50 - 300 = 1570 for x, while y and height keep
    // the values the offsets gave them.
    rect.setInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 50, 300);
    expectRect(rect.worldBounds(), {1570, 20, 300, 1020}, "inset from the right");
    // The argument is the height wanted, not a change to sizeDelta, so the result is 200 although
    // the rect had been stretching with its parent's height until now.
    rect.setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 200);
    EXPECT_NEAR(rect.rect().height, 200.0f, 1e-3f);
}

TEST_F(LayoutTest, LayoutFollowsTheScreenSizeAndTheUserScale) {
    Canvas& canvas = makeCanvas("Hud", Vector2{1920, 1080});
    RectTransform& corner = makeRect(canvas.object(), "Corner", {}, {200, 100});
    corner.setAnchors({1, 1}, {1, 1});
    corner.setPivot({1, 1});
    // The size of -100 shrinks the rect by 50 units on each side, which is the 50 * s margin
    // expected below.
    RectTransform& stretched = makeRect(canvas.object(), "Stretched", {}, {-100, -100});
    stretched.setAnchors({0, 0}, {1, 1});

    struct Step {
        Vector2 screen;
        float userScale;
        float scale;  // pixels per canvas unit
    };
    // The last two steps share a screen and differ only in user scale, which multiplies the fitted
    // scale: 1280 / 1920 = 2 / 3, and 2 / 3 * 1.5 = 1.
    const Step steps[] = {
        {{1920, 1080}, 1.0f, 1.0f},
        {{3840, 2160}, 1.0f, 2.0f},
        {{1280, 720}, 1.0f, 2.0f / 3.0f},
        {{1280, 720}, 1.5f, 1.0f},
    };
    for (const Step& step : steps) {
        // Both settings are static and outlast a step, so each step sets both rather than rely on
        // what the last one left.
        UiScreen::setSize(step.screen);
        UiScreen::setUserScale(step.userScale);
        const std::string label =
            std::to_string(step.screen.x) + " x " + std::to_string(step.userScale);
        EXPECT_NEAR(canvas.scaleFactor(), step.scale, 1e-4f) << label;
        const float s = step.scale;
        expectRect(corner.worldBounds(),
                   {step.screen.x - 200 * s, step.screen.y - 100 * s, 200 * s, 100 * s}, label);
        expectRect(stretched.worldBounds(),
                   {50 * s, 50 * s, step.screen.x - 100 * s, step.screen.y - 100 * s}, label);
    }
}

// The tall screen is 1 times the reference width and 2 times its height, so the modes give
// different answers: expand takes the smaller ratio, shrink the larger, and matching blends the
// two.
TEST(CanvasScalerTest, ScaleWithScreenSizeFitsTheReferenceResolution) {
    using Match = CanvasScaler::ScreenMatchMode;
    struct Case {
        const char* name;
        Vector2 screen;
        Match mode;
        float match;
        float expected;
    };
    const Case cases[] = {
        {"same shape, double size", {3840, 2160}, Match::MatchWidthOrHeight, 0.0f, 2.0f},
        {"match width of a tall screen", {1920, 2160}, Match::MatchWidthOrHeight, 0.0f, 1.0f},
        {"match height of a tall screen", {1920, 2160}, Match::MatchWidthOrHeight, 1.0f, 2.0f},
        // Halfway in log space: the geometric mean of 1 and 2.
        {"halfway", {1920, 2160}, Match::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {"expand keeps everything on screen", {1920, 2160}, Match::Expand, 0.0f, 1.0f},
        {"shrink covers the screen", {1920, 2160}, Match::Shrink, 0.0f, 2.0f},
    };
    Runtime runtime;  // fresh interface scale
    for (const Case& c : cases) {
        // A scaler on its own, attached to no canvas: scaleFactorFor() takes the screen size as an
        // argument, so no layout is needed.
        CanvasScaler scaler;
        scaler.setScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.setReferenceResolution({1920, 1080});
        scaler.setScreenMatchMode(c.mode);
        scaler.setMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler.scaleFactorFor(c.screen), c.expected, 1e-4f) << c.name;
    }
}

// A pinhole camera at (0, 0, -10) looking along +Z, 1000 pixels of focal length.
class PinholeCamera : public ScreenCamera {
  public:
    // The inverse of worldToScreenPoint: a pixel becomes a direction through the point one unit
    // ahead of the eye, then is scaled to length one.
    ScreenRay screenPointToRay(Vector2 p) const override {
        return {EYE, Vector3{(p.x - 960.0f) / FOCAL, (p.y - 540.0f) / FOCAL, 1.0f}.normalized()};
    }
    // Divides by the depth from the eye, so the point must not lie level with it. For (1.5, -0.5,
    // 0) the depth is 10, which gives (960 + 150, 540 - 50) = (1110, 490).
    Vector2 worldToScreenPoint(Vector3 w) const override {
        const Vector3 v = w - EYE;
        return {960.0f + v.x / v.z * FOCAL, 540.0f + v.y / v.z * FOCAL};
    }
    static constexpr Vector3 EYE{0, 0, -10};
    static constexpr float FOCAL = 1000.0f;
};

TEST_F(LayoutTest, ScreenPointsConvertToLocalPointsOfAScaledCanvas) {
    // Reference 960 x 540 on a full-HD screen: two pixels per canvas unit.
    Canvas& canvas = makeCanvas("Scaled", Vector2{960, 540});
    RectTransform& rect = makeRect(canvas.object(), "Stick", {100, 50}, {200, 100});
    RectTransform& grown = makeRect(canvas.object(), "Grown", {-200, 0}, {100, 100});
    // On top of the canvas's two pixels per unit this makes four pixels per local unit, so 80
    // pixels right of the pivot is 20 units.
    grown.transform().setLocalScale({2, 2, 1});
    struct Case {
        const char* name;
        RectTransform* rect;
        Vector2 screen;
        Vector2 local;
        bool inside;
    };
    // The stick's pivot is at (960 + 2 * 100, 540 + 2 * 50).
    const Case cases[] = {
        {"pivot", &rect, {1160, 640}, {0, 0}, true},
        {"right edge", &rect, {1360, 640}, {100, 0}, true},
        {"bottom left corner", &rect, {960, 540}, {-100, -50}, true},
        {"outside, above", &rect, {1160, 760}, {0, 60}, false},
        {"scaled element: units shrink", &grown, {560 + 80, 540 - 40}, {20, -10}, true},
    };
    for (const Case& c : cases) {
        Vector2 local;
        // Conversion succeeds for points outside the rect too, as it only needs the rect's plane;
        // whether the point is inside is asked separately. The null camera means the canvas is
        // drawn straight to the screen.
        ASSERT_TRUE(RectTransformUtility::screenPointToLocalPointInRectangle(*c.rect, c.screen,
                                                                             nullptr, local))
            << c.name;
        EXPECT_TRUE(approxEqual(local, c.local, 1e-3f)) << c.name << ": " << local;
        // Points exactly on an edge or corner count as inside, as two of the cases expect. The
        // outside one is (760 - 640) / 2 = 60 units up, past the half height of 50.
        EXPECT_EQ(RectTransformUtility::rectangleContainsScreenPoint(*c.rect, c.screen), c.inside)
            << c.name;
    }
}

TEST_F(LayoutTest, ScreenPointsConvertThroughTheCameraThatRenderedTheRect) {
    // A rect in the world, outside any canvas: 4 x 2 units at the origin, facing the camera.
    SceneObject& board = runtime->createObject("Board");
    auto& rect = board.addComponent<RectTransform>();
    rect.setSizeDelta({4, 2});
    const PinholeCamera camera;

    Vector2 local;
    // A round trip: the point is projected to a pixel and cast back as a ray, which must meet the
    // board's plane where it started.
    ASSERT_TRUE(RectTransformUtility::screenPointToLocalPointInRectangle(
        rect, camera.worldToScreenPoint({1.5f, -0.5f, 0}), &camera, local));
    EXPECT_TRUE(approxEqual(local, {1.5f, -0.5f}, 1e-3f)) << local;

    // Turned edge on, the plane cannot be hit; moved behind the eye, it is not seen.
    board.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(
        RectTransformUtility::screenPointToLocalPointInRectangle(rect, {960, 540}, &camera, local));
    // The turn is undone first, so that the second failure can only come from the board's place:
    // at z = -20 it is behind the eye at z = -10, and the ray would meet it only by running
    // backwards.
    board.transform().setLocalEulerAngles({0, 0, 0});
    board.transform().setLocalPosition({0, 0, -20});
    EXPECT_FALSE(
        RectTransformUtility::screenPointToLocalPointInRectangle(rect, {960, 540}, &camera, local));
}

TEST_F(LayoutTest, PlacementThroughTheTransformSurvivesTheNextLayout) {
    Canvas& canvas = makeCanvas();
    RectTransform& slotA = makeRect(canvas.object(), "SlotA", {-400, 0}, {200, 200});
    RectTransform& slotB = makeRect(canvas.object(), "SlotB", {400, 0}, {300, 300});
    // Anchored at its slot's bottom left corner, so the two slots' reference points differ.
    RectTransform& item = makeRect(slotA.object(), "Item", {}, {50, 50});
    item.setAnchors({0, 0}, {0, 0});

    // Dragged by its Transform, as drag-and-drop code does.
    item.transform().setPosition({700, 300, 0});
    frames(1);
    EXPECT_TRUE(approxEqual(toVector2(item.transform().position()), {700, 300}, 1e-3f));
    EXPECT_TRUE(approxEqual(item.anchoredPosition(), {700 - 460, 300 - 440}, 1e-3f));

    // Dropped into the other slot keeping its place, then the slot moves: the item goes along.
    item.object().setParent(&slotB.object(), true);
    frames(1);
    EXPECT_TRUE(approxEqual(toVector2(item.transform().position()), {700, 300}, 1e-3f));
    EXPECT_TRUE(approxEqual(item.anchoredPosition(), {700 - 1210, 300 - 390}, 1e-3f));
    // The slot moves 100 to the left and the item with it, from 700 to 600, with no frame in
    // between.
    slotB.setAnchoredPosition({300, 0});
    EXPECT_TRUE(approxEqual(toVector2(item.transform().position()), {600, 300}, 1e-3f));

    // Moved without keeping its place: its anchored position stays as it was.
    const Vector2 anchored = item.anchoredPosition();
    // With false it is the anchored position that is kept and the place on screen that changes:
    // (460 - 510, 440 - 90) = (-50, 350).
    item.object().setParent(&slotA.object(), false);
    frames(1);
    EXPECT_TRUE(approxEqual(item.anchoredPosition(), anchored, 1e-3f));
    EXPECT_TRUE(
        approxEqual(toVector2(item.transform().position()), Vector2{460, 440} + anchored, 1e-3f));
}

TEST_F(LayoutTest, ACopyKeepsItsLayout) {
    registerUiToolkitTypes();  // copies take what the types describe
    Canvas& canvas = makeCanvas();
    RectTransform& panel = makeRect(canvas.object(), "Panel", {0, 0}, {400, 400});
    RectTransform& original = makeRect(panel.object(), "Row", {0, 150}, {300, 50});
    SceneObject* copy = runtime->instantiate(original.object(), &panel.object());
    ASSERT_NE(copy, nullptr);
    auto* rect = copy->getComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    expectRect(rect->worldBounds(), original.worldBounds(), "copy");
    // Moving only the copy shows that the two share no layout state: it drops 50 units while the
    // original stays where it was.
    rect->setAnchoredPosition({0, 100});
    expectRect(rect->worldBounds(), {810, 615, 300, 50}, "moved copy");
    expectRect(original.worldBounds(), {810, 665, 300, 50}, "original");
}

TEST_F(LayoutTest, GraphicsDrawInHierarchyOrderAndCanvasesBySortingOrder) {
    Canvas& back = makeCanvas("Back");
    Canvas& front = makeCanvas("Front");
    // The icon is a child of the panel, so it draws after the panel but before the panel's next
    // sibling, the label. The hidden image is inactive and must not be listed at all.
    auto& panel = makeElement<Image>(back.object(), "Panel", {}, {100, 100});
    auto& icon = makeElement<Image>(panel.object(), "Icon", {}, {50, 50});
    auto& label = makeElement<Image>(back.object(), "Label", {}, {100, 100});
    auto& hidden = makeElement<Image>(back.object(), "Hidden", {}, {100, 100});
    hidden.object().setActive(false);

    const auto names = [](const std::vector<Graphic*>& graphics) {
        std::vector<std::string> out;
        for (const Graphic* graphic : graphics) {
            out.push_back(graphic->object().name());
        }
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(back.graphicsInDrawOrder()), (Names{"Panel", "Icon", "Label"}));
    // Moving the label to the front of its siblings makes it draw first, beneath the others.
    label.object().setSiblingIndex(0);
    EXPECT_EQ(names(back.graphicsInDrawOrder()), (Names{"Label", "Panel", "Icon"}));
    // Disabling the component alone is enough to leave the icon out, even though its object stays
    // active.
    icon.setEnabled(false);
    EXPECT_EQ(names(back.graphicsInDrawOrder()), (Names{"Label", "Panel"}));

    // With equal sorting orders the canvases come in the order they were made. Raising one to 5
    // moves it to the end, where it draws on top.
    EXPECT_EQ(Canvas::rootCanvasesInDrawOrder(), (std::vector<Canvas*>{&back, &front}));
    back.setSortingOrder(5);
    EXPECT_EQ(Canvas::rootCanvasesInDrawOrder(), (std::vector<Canvas*>{&front, &back}));
}

TEST_F(LayoutTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
    struct Case {
        const char* name;
        float outer, inner;
        bool innerIgnoresParents, outerEnabled;
        float expected;
    };
    // Expected alpha is the image's own 0.8 times that of each group that counts. Nested halves
    // give 0.8 * 0.5 * 0.5 = 0.2, and an inner group that ignores its parents gives 0.8 * 0.25 =
    // 0.2.
    const Case cases[] = {
        {"no fading", 1.0f, 1.0f, false, true, 0.8f},
        {"nested halves", 0.5f, 0.5f, false, true, 0.2f},
        {"inner ignores the outer", 0.5f, 0.25f, true, true, 0.2f},
        {"disabled outer group counts for nothing", 0.1f, 0.5f, false, false, 0.4f},
        {"invisible outer", 0.0f, 1.0f, false, true, 0.0f},
    };
    Canvas& canvas = makeCanvas();
    for (const Case& c : cases) {
        // Each case has its own window under the canvas, so groups from earlier cases are siblings
        // and take no part in the product.
        RectTransform& window = makeRect(canvas.object(), c.name, {}, {400, 400});
        auto& outer = window.object().addComponent<CanvasGroup>();
        outer.setAlpha(c.outer);
        outer.setEnabled(c.outerEnabled);
        RectTransform& panel = makeRect(window.object(), "Panel", {}, {200, 200});
        auto& inner = panel.object().addComponent<CanvasGroup>();
        inner.setAlpha(c.inner);
        inner.setIgnoreParentGroups(c.innerIgnoresParents);
        auto& image = makeElement<Image>(panel.object(), "Image", {}, {100, 100});
        image.setColor({1, 0, 0, 0.8f});
        const Color drawn = image.finalColor();
        EXPECT_NEAR(drawn.a, c.expected, 1e-5f) << c.name;
        // Groups fade alpha only; the colour channels must come through unchanged, not multiplied
        // as well.
        EXPECT_EQ(drawn.r, 1.0f) << c.name;
    }
}

}  // namespace
}  // namespace engine::testing
