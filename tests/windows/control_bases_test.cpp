/*
 * Tests the button and text view bases against real engine components. A press on a Button reaches
 * the view on the same object through OnButtonClicked, and a text view writes through the label in
 * TextView. The fixture puts a button and a counting view on one object, so a count tells which
 * button was heard.
 */
#include <gtest/gtest.h>

#include "../engine/engine_fixture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "windows/abstract_views.hpp"

namespace {

class CountingButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    CountingButton() = default;
    int clicks = 0;

  protected:
    void OnButtonClicked() override { ++clicks; }
};

class NameView : public ReviVar::Extensions::AbstractTextView {
  public:
    NameView() = default;

  protected:
    // The base runs before TextView is read, and with no label there the name goes nowhere.
    void onCreated() override {
        AbstractTextView::onCreated();
        if (engine::Text* label = TextView.get()) {
            label->setText(object().name());
        }
    }
};

class ControlBasesTest : public engine::testing::EngineTest {
  protected:
    struct Control {
        engine::Button* button;
        CountingButton* view;
    };
    Control makeControl(const char* name) {
        engine::SceneObject& object = main.createObject(name);
        // The button is added before the view that listens to it.
        auto& button = object.addComponent<engine::Button>();
        return {&button, &object.addComponent<CountingButton>()};
    }
};

TEST_F(ControlBasesTest, EachControlHearsOnlyItsOwnButton) {
    const Control first = makeControl("First");
    const Control second = makeControl("Second");
    first.button->press();
    first.button->press();
    second.button->press();
    EXPECT_EQ(first.view->clicks, 2);
    EXPECT_EQ(second.view->clicks, 1);
    // The view's own button reference must name the button beside it, not the other control's.
    EXPECT_EQ(first.view->button.get(), first.button);
}

TEST_F(ControlBasesTest, ADestroyedControlHearsNothingMore) {
    const Control control = makeControl("Control");
    control.button->press();
    runtime->destroyImmediate(*control.view);
    // Destroying the view takes its listener off the button, which itself lives on.
    EXPECT_EQ(control.button->onClick().listenerCount(), 0u);
    control.button->press();  // must reach nothing of the destroyed view
}

TEST_F(ControlBasesTest, ATextViewWritesIntoTheLabelOnItsObject) {
    engine::SceneObject& object = main.createObject("Coins");
    // The object stays inactive until both components are on it.
    object.setActive(false);
    auto& label = object.addComponent<engine::Text>();
    auto& view = object.addComponent<NameView>();
    object.setActive(true);
    EXPECT_EQ(view.TextView.get(), &label);
    EXPECT_EQ(label.text(), "Coins");
}

}  // namespace
