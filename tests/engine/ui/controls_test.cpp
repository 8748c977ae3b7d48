/*
 * Drives buttons, sliders, toggles and scroll rects and checks both what their listeners hear and
 * where their rects end up. Each test builds controls on a canvas, then acts either by calling the
 * control, such as press() or setValue(), or by sending pointer events at screen positions.
 * SliderTest and ScrollTest extend the shared fixture's SetUp with one ready-built control and a
 * notified list that gathers the values it announces. Pixel positions rest on a 1920 x 1080 screen
 * whose centre is (960, 540), with y pointing up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_types.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// A listener target that is itself a component, so a test can destroy it and see whether calls to
// it stop.
class Counter : public Component {
  public:
    void hit() { ++hits; }
    int hits = 0;
};

// Registers its click reaction when created and removes it when destroyed, as the game's button
// views do.
class ClickView : public Component {
  public:
    explicit ClickView(int& clicks) : clicks_(&clicks) {}
    void onClicked() { ++*clicks_; }

  protected:
    // Needs a Button on the same object before the view is added, because the result of
    // getComponent is used at once.
    void onCreated() override {
        button_ = getComponent<Button>();
        button_->onClick().addListener(this, &ClickView::onClicked);
    }
    // The button can be gone before the view is, so the reference is checked before it is used.
    // The same object and method pair given to addListener identifies the listener to remove.
    void onDestroyed() override {
        if (Button* button = button_.get()) {
            button->onClick().removeListener(this, &ClickView::onClicked);
        }
    }

  private:
    int* clicks_;
    Ref<Button> button_;
};

using ControlsTest = UiTest;

TEST_F(ControlsTest, RunTimeListenersComeAndGoWhileAuthoredOnesStay) {
    Canvas& canvas = makeCanvas();
    auto& button = makeButton(canvas.object(), "Button", {}, {100, 100});
    auto& counter = runtime->createObject("Target").addComponent<Counter>();
    std::vector<std::string> calls;
    // Persistent listeners play the part of the authored ones here: removeAllListeners() further
    // down must leave both of them in place.
    button.onClick().addPersistentListener([&] { calls.push_back("authored"); });
    button.onClick().addPersistentListener(counter, &Counter::hit);
    // The returned subscription is the only way to remove a lambda later. Dropping it, as the next
    // line does, does not unsubscribe: "second" is still called after this one has gone.
    const Subscription first = button.onClick().addListener([&] { calls.push_back("first"); });
    button.onClick().addListener([&] { calls.push_back("second"); });
    button.onClick().addListener(&counter, &Counter::hit);

    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"authored", "first", "second"}));
    // One press reaches the counter twice, once through the authored listener and once through the
    // run-time one. The two are held separately even though target and method are the same.
    EXPECT_EQ(counter.hits, 2);

    calls.clear();
    EXPECT_TRUE(button.onClick().removeListener(first));
    EXPECT_TRUE(button.onClick().removeListener(&counter, &Counter::hit));
    // The subscription was used up two lines earlier, so a second removal finds nothing and
    // reports false.
    EXPECT_FALSE(button.onClick().removeListener(first));
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"authored", "second"}));
    EXPECT_EQ(counter.hits, 3);  // the authored call to it stays

    calls.clear();
    button.onClick().removeAllListeners();
    click(CENTRE);
    EXPECT_EQ(calls, (std::vector<std::string>{"authored"}));
    EXPECT_EQ(counter.hits, 4);

    // An authored call whose target is gone is skipped.
    runtime->destroyImmediate(counter.object());
    // The list is not cleared before this press, so the expected second "authored" is the one
    // added here. The destroyed counter's call is passed over without stopping the other authored
    // listener.
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"authored", "authored"}));
}

// Listeners of either kind are given in code, and no template describes them: a copy of a button
// starts without any, so its clicks reach nothing, not even the copy of an authored target.
TEST_F(ControlsTest, ACopiedButtonStartsWithoutTheListenersOfItsOriginal) {
    registerUiToolkitTypes();
    // Counter exists only in this test, so it is registered here for the copy to carry one that
    // can be looked up afterwards.
    TypeRegistry::global().addComponent<Counter>("Counter");
    Canvas& canvas = makeCanvas();
    RectTransform& window = makeRect(canvas.object(), "Window", {}, {400, 400});
    auto& button = makeElement<Button>(window.object(), "Button", {}, {100, 100});
    auto& counter = runtime->createObject("Counter", &window.object()).addComponent<Counter>();
    button.onClick().addPersistentListener(counter, &Counter::hit);
    int runTimeCalls = 0;
    button.onClick().addListener([&] { ++runTimeCalls; });

    // Copying the window takes the button and its target together. A listener carried over by
    // mistake would show up either in the copied counter or in the original one, and both are
    // checked.
    SceneObject* copy = runtime->instantiate(window.object(), &canvas.object());
    ASSERT_NE(copy, nullptr);
    Button* copied = copy->findChild("Button")->getComponent<Button>();
    EXPECT_EQ(copied->onClick().persistentListenerCount(), 0u);
    EXPECT_EQ(copied->onClick().listenerCount(), 0u);
    copied->press();
    EXPECT_EQ(copy->findChild("Counter")->getComponent<Counter>()->hits, 0);
    EXPECT_EQ(counter.hits, 0);
    EXPECT_EQ(runTimeCalls, 0);
    // Pressing the original shows that copying took nothing away from it: its authored and
    // run-time listeners each run once.
    button.press();
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(runTimeCalls, 1);
}

TEST_F(ControlsTest, AViewThatRemovesItsListenerIsNotReachedOnceDestroyed) {
    Canvas& canvas = makeCanvas();
    auto& button = makeButton(canvas.object(), "Button", {}, {100, 100});
    int clicks = 0;
    auto& view = button.object().addComponent<ClickView>(clicks);
    // Lies 300 units to the right, covering x from 1210 to 1310, so a click at the centre must not
    // reach the view on it.
    auto& otherButton = makeButton(canvas.object(), "Other", {300, 0}, {100, 100});
    int otherClicks = 0;
    otherButton.object().addComponent<ClickView>(otherClicks);

    click(CENTRE);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0);
    runtime->destroy(view);
    // destroy() is followed by a frame so that the removal has taken effect before the next click,
    // unlike destroyImmediate(), which needs none.
    frames(1);
    click(CENTRE);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AButtonClicksOnlyWhileActiveAndInteractable) {
    Canvas& canvas = makeCanvas();
    auto& button = makeButton(canvas.object(), "Button", {}, {100, 100});
    int clicks = 0;
    button.onClick().addListener([&] { ++clicks; });
    // Each of the first two presses fails a single condition: first the button is enabled but not
    // interactable, then the other way round. Only the third press meets both, hence one click.
    button.setInteractable(false);
    button.press();
    button.setInteractable(true);
    button.setEnabled(false);
    button.press();
    button.setEnabled(true);
    button.press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ASliderNotifiesOnlyWhenItsValueChanges) {
    Canvas& canvas = makeCanvas();
    auto& slider = makeElement<Slider>(canvas.object(), "Slider", {}, {200, 20});
    std::vector<float> notified;
    slider.onValueChanged().addListener([&](float value) { notified.push_back(value); });
    struct Step {
        const char* name;
        std::function<void()> act;
        float value;
        std::vector<float> notified;
    };
    // The steps share one slider and must run in this order, since each starts from the value and
    // limits the one before it left. For example, "a maximum below the value" needs the 0.2 set
    // silently just above it to be pulled down to 0.1.
    const Step steps[] = {
        {"the same value", [&] { slider.setValue(0.0f); }, 0.0f, {}},
        {"a new value", [&] { slider.setValue(0.5f); }, 0.5f, {0.5f}},
        {"the new value again", [&] { slider.setValue(0.5f); }, 0.5f, {}},
        {"past the maximum", [&] { slider.setValue(2.0f); }, 1.0f, {1.0f}},
        {"further past it", [&] { slider.setValue(5.0f); }, 1.0f, {}},
        {"without notifying", [&] { slider.setValueWithoutNotify(0.2f); }, 0.2f, {}},
        {"a maximum below the value", [&] { slider.setMaxValue(0.1f); }, 0.1f, {0.1f}},
        {"whole numbers",
         [&] {
             // Raising the maximum leaves the value at 0.1 and stays silent. Switching to whole
             // numbers then rounds 0.1 to 0, which gives the single notification expected.
             slider.setMaxValue(10.0f);
             slider.setWholeNumbers(true);
         },
         0.0f,
         {0.0f}},
        {"rounded", [&] { slider.setValue(3.4f); }, 3.0f, {3.0f}},
        {"rounded to the same", [&] { slider.setValue(3.2f); }, 3.0f, {}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so the comparison sees only what that step announced.
        notified.clear();
        step.act();
        EXPECT_FLOAT_EQ(slider.value(), step.value) << step.name;
        EXPECT_EQ(notified, step.notified) << step.name;
    }
}

// Builds a slider with a fill and a handle, each inside a stretched area, so tests can check the
// value and the rects it drives together. The slider is 400 pixels long, so 100 pixels of pointer
// travel is a quarter of its range.
class SliderTest : public UiTest {
  protected:
    // On a canvas of two pixels per unit: 200 x 20 units, from x = 760 to 1160 on screen.
    void SetUp() override {
        UiTest::SetUp();
        Canvas& canvas = makeCanvas("Scaled", Vector2{960, 540});
        RectTransform& rect = makeRect(canvas.object(), "Slider", {}, {200, 20});
        rect.object().addComponent<Image>();  // the background catches the pointer
        slider = &rect.object().addComponent<Slider>();
        RectTransform& fillArea = stretched(rect.object(), "Fill Area");
        fill = &stretched(fillArea.object(), "Fill");
        RectTransform& handleArea = stretched(rect.object(), "Handle Slide Area");
        // The handle is 20 units, or 40 pixels, wide. At value 1 it is centred on x = 1160 and
        // reaches from 1140 to 1180.
        handle = &makeRect(handleArea.object(), "Handle", {}, {20, 0});
        handle->object().addComponent<Image>();
        // From here on the slider places both rects by their anchors, which is why the tests read
        // anchorMin and anchorMax.
        slider->setFillRect(fill);
        slider->setHandleRect(handle);
        slider->onValueChanged().addListener([this](float value) { notified.push_back(value); });
    }

    // Zero size with anchors at the parent's corners makes the rect fill its parent whatever the
    // parent's size.
    RectTransform& stretched(SceneObject& parent, const std::string& name) {
        RectTransform& rect = makeRect(parent, name, {}, {0, 0});
        rect.setAnchors({0, 0}, {1, 1});
        return rect;
    }

    // A point at the slider's mid height, so only x matters to a drag.
    static Vector2 at(float x) { return {x, 540.0f}; }

    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> notified;
};

TEST_F(SliderTest, DraggingSetsTheValueFromThePointer) {
    events->pointerDown(0, at(860));  // beside the handle: jumps to a quarter
    events->pointerMove(0, at(1060));
    // (1300 - 760) / 400 is 1.35, which is held at 1. The pointer may leave the slider's rect and
    // the drag still goes on.
    events->pointerMove(0, at(1300));  // past the end
    events->pointerUp(0, at(1300));
    EXPECT_EQ(notified, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(fill->anchorMax(), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(handle->anchorMin().x, 1.0f);

    // Grabbed 5 units right of its centre, the handle does not jump, and keeps the grip.
    notified.clear();
    events->pointerDown(0, at(1170));
    EXPECT_TRUE(notified.empty());
    // The pointer was 10 pixels right of the handle's centre when it went down and stays so. At
    // 1070 the centre is therefore 1060, and (1060 - 760) / 400 gives 0.75.
    events->pointerMove(0, at(1070));
    events->pointerUp(0, at(1070));
    EXPECT_EQ(notified, (std::vector<float>{0.75f}));
    EXPECT_NEAR(fill->worldBounds().xMax(), 1060.0f, 1e-3f);
    EXPECT_NEAR(handle->worldBounds().center().x, 1060.0f, 1e-3f);
}

// The pointer is still a quarter of the way from the left, so the value is 1 - 0.25 = 0.75. The
// fill then runs from 0.25 to the right end, and the handle sits at its left edge.
TEST_F(SliderTest, AReversedSliderCountsFromTheOtherEnd) {
    slider->setDirection(Slider::Direction::RightToLeft);
    events->pointerDown(0, at(860));
    events->pointerUp(0, at(860));
    EXPECT_EQ(notified, (std::vector<float>{0.75f}));
    EXPECT_EQ(fill->anchorMin(), (Vector2{0.25f, 0.0f}));
    EXPECT_EQ(fill->anchorMax(), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(handle->anchorMin().x, 0.25f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
    slider->setInteractable(false);
    events->pointerDown(0, at(860));
    events->pointerMove(0, at(1060));
    events->pointerUp(0, at(1060));
    EXPECT_TRUE(notified.empty());
}

TEST_F(ControlsTest, AToggleFlipsOnClickAndShowsItsMark) {
    Canvas& canvas = makeCanvas();
    auto& background = makeElement<Image>(canvas.object(), "Toggle", {}, {50, 50});
    auto& toggle = background.object().addComponent<Toggle>();
    auto& mark = makeElement<Image>(background.object(), "Checkmark", {}, {40, 40});
    // The mark covers the middle of the background, where the clicks land. Not being a target, it
    // lets them through to the image that carries the toggle.
    mark.setRaycastTarget(false);
    toggle.setGraphic(&mark);
    std::vector<bool> notified;
    toggle.onValueChanged().addListener([&](bool on) { notified.push_back(on); });
    // Handing over the mark already brings it in line with the off state, before any change of
    // value.
    EXPECT_FALSE(mark.enabled());

    click(CENTRE);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.enabled());
    click(CENTRE);
    toggle.setIsOn(false);  // already off
    toggle.setIsOnWithoutNotify(true);
    // Only the two clicks are heard. The repeated off changes nothing, and the last call changes
    // the value silently, yet the mark still follows it.
    EXPECT_EQ(notified, (std::vector<bool>{true, false}));
    EXPECT_TRUE(mark.enabled());
}

// Builds a vertical scroll view whose content can travel 600 - 200 = 400 units. An anchored y of 0
// shows the top of the column and 400 shows its bottom.
class ScrollTest : public UiTest {
  protected:
    // A 200 x 200 view at the screen's centre onto a 200 x 600 column anchored at its top.
    void SetUp() override {
        UiTest::SetUp();
        Canvas& canvas = makeCanvas();
        RectTransform& view = makeRect(canvas.object(), "Scroll View", {}, {200, 200});
        scroll = &view.object().addComponent<ScrollRect>();
        view.object().addComponent<RectMask>();
        // The zero width is relative to the anchors set next, which span the view, so the column
        // becomes 200 wide.
        content = &makeRect(view.object(), "Content", {}, {0, 600});
        content->setAnchors({0, 1}, {1, 1});
        content->setPivot({0.5f, 1.0f});
        content->object().addComponent<Image>();
        scroll->setContent(content);
        scroll->setHorizontal(false);
        scroll->onValueChanged().addListener(
            [this](Vector2 value) { notified.push_back(value.y); });
    }

    // A finger dragged by `by` once past the drag threshold (the content follows from there).
    void drag(Vector2 from, Vector2 by) {
        // The first move is 20 pixels along the drag direction and only serves to start the drag.
        // For a drag of {0, 150} from y = 540 the pointer goes to 560, then to 710, and the
        // content moves 150 rather than 170.
        const Vector2 start = from + by.normalized() * 20.0f;
        events->pointerDown(0, from);
        events->pointerMove(0, start);
        events->pointerMove(0, start + by);
        events->pointerUp(0, start + by);
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<float> notified;
};

TEST_F(ScrollTest, TheNormalisedPositionPlacesTheContent) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);  // the top shows
    struct Case {
        float set;
        float expected;
        float contentY;  // anchored position
    };
    // The content's y is (1 - position) * 400, so 0.25 gives 300. The order matters for the count
    // of notifications: -1 has to follow 0 to be a change to the same place.
    const Case cases[] = {
        {0.0f, 0.0f, 400.0f},   {-1.0f, 0.0f, 400.0f}, {0.5f, 0.5f, 200.0f},
        {0.25f, 0.25f, 300.0f}, {1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        scroll->setVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.expected, 1e-4f) << c.set;
        EXPECT_NEAR(content->anchoredPosition().y, c.contentY, 1e-3f) << c.set;
    }
    EXPECT_EQ(notified.size(), 4u);  // -1 clamps to where 0 had already put it
}

TEST_F(ScrollTest, DraggingMovesTheContentWithinItsEnds) {
    drag(CENTRE, {0, 150});
    EXPECT_NEAR(content->anchoredPosition().y, 150.0f, 1e-3f);  // no jump by the threshold
    // 1 - 150 / 400 = 0.625.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.625f, 1e-4f);
    // 150 + 500 would pass the 400 available, so the column stops at its bottom end. The drag of
    // -900 below is likewise stopped at the top.
    drag(CENTRE, {0, 500});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    drag(CENTRE, {0, -900});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollTest, TheWheelScrollsTowardsTheEndItPointsAt) {
    scroll->setScrollSensitivity(20.0f);
    events->scroll(CENTRE, {0, -1});  // towards the user: further down the column
    EXPECT_NEAR(content->anchoredPosition().y, 20.0f, 1e-3f);
    // Three steps of 20 would take the content from 20 to -40, so it is held at 0.
    events->scroll(CENTRE, {0, 3});
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);  // clamped at the top
}

TEST_F(ScrollTest, DraggingTheViewFromAButtonCancelsItsClick) {
    // The second row of the column, in the lower half of the view; the drag leaves the release
    // point on it, inside the view.
    auto& row = makeButton(content->object(), "Row", {0, -150}, {200, 100});
    // Measured from the column's top edge, the row's centre is 150 down, so it covers y from 440
    // to 540 on screen and onRow hits its middle at 490.
    row.getComponent<RectTransform>()->setAnchors({0.5f, 1}, {0.5f, 1});
    int clicks = 0;
    row.onClick().addListener([&] { ++clicks; });
    const Vector2 onRow = CENTRE - Vector2{0, 50};
    click(onRow, 0);
    EXPECT_EQ(clicks, 1);
    // The release comes at y = 490 + 20 + 60 = 570, while the row has moved up to cover 500 to
    // 600. Press and release are both on the row, so only the drag can account for the click not
    // counting.
    drag(onRow, {0, 60});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content->anchoredPosition().y, 60.0f, 1e-3f);
    std::vector<RaycastResult> hits;
    // Confirms that the release point, 80 above the press, really is on the row. Without this the
    // unchanged click count could simply mean the pointer had left the button.
    events->raycastAll(onRow + Vector2{0, 80}, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object.get(), &row.object());
}

}  // namespace
}  // namespace engine::testing
