#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// A menu of two rows of three buttons, "r0c0" to "r1c2", 300 pixels apart; row 0 on top.
class NavigationTest : public UiTest {
  protected:
    // The base SetUp runs first, before a canvas and its buttons are made. Buttons are stored row
    // by row, the order at() relies on, and each listener keeps its own copy of the name because
    // the loop variable is gone by the time of a click.
    void SetUp() override {
        UiTest::SetUp();
        canvas = &makeCanvas("Menu");
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                const std::string name = "r" + std::to_string(row) + "c" + std::to_string(column);
                Button& button = makeButton(canvas->object(), name,
                                            {-300.0f + 300.0f * static_cast<float>(column),
                                             100.0f - 200.0f * static_cast<float>(row)});
                button.onClick().addListener([this, name] { clicks.push_back(name); });
                buttons.push_back(&button);
            }
        }
    }

    Button& at(int row, int column) { return *buttons[static_cast<std::size_t>(row * 3 + column)]; }
    // Gives "nothing" for an empty selection, so that tests can compare it like a name.
    std::string selected() const {
        const SceneObject* object = events->selectedObject();
        return object ? object->name() : "nothing";
    }

    Canvas* canvas = nullptr;
    std::vector<Button*> buttons;
    std::vector<std::string> clicks;
};

TEST_F(NavigationTest, MovesGoToTheNearestSelectableInTheirDirection) {
    struct Case {
        const char* from;
        MoveDirection direction;
        const char* to;
    };
    // Moves do not wrap round: at the end of a row or column the selection stays put.
    const Case cases[] = {
        {"r0c1", MoveDirection::Left, "r0c0"}, {"r0c1", MoveDirection::Right, "r0c2"},
        {"r0c1", MoveDirection::Down, "r1c1"}, {"r1c2", MoveDirection::Up, "r0c2"},
        {"r0c1", MoveDirection::Up, "r0c1"},  // nothing above: it stays
        {"r1c0", MoveDirection::Left, "r1c0"}, {"r1c2", MoveDirection::Right, "r1c2"},
    };
    for (const Case& c : cases) {
        events->setSelectedObject(canvas->object().findChild(c.from));
        events->move(c.direction);
        EXPECT_EQ(selected(), c.to) << c.from;
    }
}

// With nothing selected, a move picks a starting point and ignores its direction: Down gives r0c0,
// not r1c0.
TEST_F(NavigationTest, TheFirstMoveSelectsAStartingPoint) {
    events->move(MoveDirection::Down);
    EXPECT_EQ(selected(), "r0c0");  // the first in the hierarchy
    // Clearing the selection makes the next move a first move again, this time with a preferred
    // starting object.
    events->setSelectedObject(nullptr);
    events->setFirstSelectedObject(&at(1, 1).object());
    events->move(MoveDirection::Left);
    EXPECT_EQ(selected(), "r1c1");
    EXPECT_TRUE(at(1, 1).isSelected());
    EXPECT_EQ(at(1, 1).currentState(), Selectable::State::Selected);
}

TEST_F(NavigationTest, SubmitPressesTheSelectedControl) {
    events->submit();  // nothing selected: nothing happens
    at(0, 2).select();
    events->submit();
    events->move(MoveDirection::Down);
    events->submit();
    EXPECT_EQ(clicks, (std::vector<std::string>{"r0c2", "r1c2"}));
}

TEST_F(NavigationTest, MovesPassOverControlsThatCannotTakeTheSelection) {
    at(1, 1).setInteractable(false);
    Navigation none;
    none.mode = Navigation::Mode::None;
    at(1, 0).setNavigation(none);
    at(0, 1).select();
    events->move(MoveDirection::Down);
    // Straight below is not interactable and r1c0 has navigation off, which also rules it out as a
    // target, so the diagonal r1c2 is what remains.
    EXPECT_EQ(selected(), "r1c2");
    events->move(MoveDirection::Left);
    EXPECT_EQ(selected(), "r0c1");  // up a row rather than onto either of the two

    // A selection that becomes non-interactable is dropped.
    at(0, 1).setInteractable(false);
    // Dropped at once, without a frame in between.
    EXPECT_EQ(selected(), "nothing");
}

// A dialog over the menu: its two buttons lie wide apart, with a button of the menu between
// them. Within the dialog's scope a move reaches the dialog's other button; without, the nearer
// one below.
TEST_F(NavigationTest, AScopeKeepsMovesInsideItsHierarchy) {
    SceneObject& dialog = makeRect(canvas->object(), "Dialog", {0, 100}, {1200, 200}).object();
    Button& stay = makeButton(dialog, "Stay", {-500, 0});
    makeButton(dialog, "Leave", {500, 0});
    for (SceneObject* scope : {static_cast<SceneObject*>(nullptr), &dialog}) {
        events->setNavigationScope(scope);
        stay.select();
        events->move(MoveDirection::Right);
        EXPECT_EQ(selected(), scope ? "Leave" : "r0c0");
    }
    events->setNavigationScope(nullptr);
}

TEST_F(NavigationTest, ExplicitNavigationFollowsItsLinks) {
    Navigation links;
    links.mode = Navigation::Mode::Explicit;
    links.selectOnRight = &at(1, 2).object();
    at(0, 0).setNavigation(links);
    at(0, 0).select();
    events->move(MoveDirection::Right);
    // The link wins over r0c1, the direct neighbour on the right.
    EXPECT_EQ(selected(), "r1c2");
    at(0, 0).select();
    events->move(MoveDirection::Down);  // no link that way
    // Explicit mode does not fall back to a search, although r1c0 lies right below.
    EXPECT_EQ(selected(), "r0c0");
}

TEST_F(NavigationTest, ASliderTakesMovesAlongItsAxisAndATogglesFlipsOnSubmit) {
    auto& slider = makeElement<Slider>(canvas->object(), "Volume", {0, -300}, {400, 40});
    slider.setValue(0.5f);
    auto& toggle = makeElement<Toggle>(canvas->object(), "Mute", {0, -450}, {40, 40});

    slider.select();
    events->move(MoveDirection::Right);
    events->move(MoveDirection::Right);
    events->move(MoveDirection::Left);
    // Moves along the slider's axis change its value and keep the selection: 0.5, 0.6, 0.7, then
    // back to 0.6.
    EXPECT_FLOAT_EQ(slider.value(), 0.6f);
    EXPECT_EQ(selected(), "Volume");
    events->move(MoveDirection::Down);
    EXPECT_EQ(selected(), "Mute");
    events->submit();
    EXPECT_TRUE(toggle.isOn());
    // The first move up returns to the slider and the second leaves it for r1c1, the button
    // straight above.
    events->move(MoveDirection::Up);
    events->move(MoveDirection::Up);
    EXPECT_EQ(selected(), "r1c1");
}

TEST_F(NavigationTest, ThePointerMovesTheSelection) {
    at(0, 0).select();
    // The offset is the button's own position from the canvas centre, one pixel per unit.
    click(CENTRE + Vector2{300, -100});  // on r1c2
    EXPECT_EQ(selected(), "r1c2");
    click({20, 20});  // on nothing
    EXPECT_EQ(selected(), "nothing");
}

// What a button draws in each state: its image's colour times the state's tint. The pointer over
// it and the pad's selection on it look the same, and both differ from the rest.
TEST_F(NavigationTest, HoverAndPadSelectionDrawTheSameHighlight) {
    const Color face{0.25f, 0.3f, 0.4f, 1.0f};
    for (Button* button : buttons) {
        button->getComponent<Image>()->setColor(face);
    }
    const auto drawn = [&](int column) {
        frames(1);  // the tint follows after the frame's updates
        return at(0, column).getComponent<Image>()->finalColor();
    };
    const Color rest = drawn(0);
    EXPECT_EQ(rest, face);

    const Vector2 onR0c0 = CENTRE + Vector2{-300, 100};
    events->pointerMove(UiEventSystem::MOUSE_LEFT, onR0c0);
    const Color hovered = drawn(0);
    EXPECT_EQ(at(0, 0).currentState(), Selectable::State::Highlighted);
    // Lighter in every channel, but none past full: a blue face stays blue.
    EXPECT_GT(hovered.r, rest.r);
    EXPECT_GT(hovered.b, rest.b);
    EXPECT_LT(hovered.b, 1.0f);
    EXPECT_GT(hovered.b - hovered.r, 0.1f);
    EXPECT_EQ(drawn(1), face);  // its neighbour is not lit

    events->pointerMove(UiEventSystem::MOUSE_LEFT, {20, 20});
    EXPECT_EQ(drawn(0), rest);
    events->move(MoveDirection::Right);  // the pad's first move selects the first control
    EXPECT_EQ(selected(), "r0c0");
    EXPECT_EQ(drawn(0), hovered);
    events->move(MoveDirection::Right);
    EXPECT_EQ(drawn(0), rest);
    EXPECT_EQ(drawn(1), hovered);

    // Held down it darkens. One that cannot be used is not lit, though the pointer is on it;
    // here a canvas group above it says so, which no event announces.
    events->pointerDown(UiEventSystem::MOUSE_LEFT, onR0c0);
    const Color pressed = drawn(0);
    EXPECT_LT(pressed.r, rest.r);
    events->pointerUp(UiEventSystem::MOUSE_LEFT, onR0c0);
    EXPECT_EQ(drawn(0), hovered);
    canvas->object().addComponent<CanvasGroup>().setInteractable(false);
    EXPECT_EQ(drawn(0), rest);
}

// A click selects what it presses; once the pointer goes on to another control, only that one is
// lit: the clicked one's selection ends as the pointer leaves it. A pad's selection stays.
TEST_F(NavigationTest, AClickedControlIsNotLeftLitWhenThePointerMovesOn) {
    const Vector2 onR0c0 = CENTRE + Vector2{-300, 100};
    const Vector2 onR0c1 = CENTRE + Vector2{0, 100};
    click(onR0c0);
    EXPECT_EQ(selected(), "r0c0");
    events->pointerMove(UiEventSystem::MOUSE_LEFT, onR0c1);
    EXPECT_EQ(selected(), "nothing");
    frames(1);
    EXPECT_EQ(at(0, 0).currentState(), Selectable::State::Normal);
    EXPECT_EQ(at(0, 1).currentState(), Selectable::State::Highlighted);

    at(1, 2).select();  // as the pad would
    events->pointerMove(UiEventSystem::MOUSE_LEFT, {20, 20});
    EXPECT_EQ(selected(), "r1c2");

    // A finger's tap presses and lifts: nothing stays lit after it.
    click(onR0c0, 0);
    EXPECT_EQ(clicks.back(), "r0c0");
    EXPECT_EQ(selected(), "nothing");
}

TEST_F(NavigationTest, ASelectionThatGoesInactiveIsDropped) {
    at(0, 1).select();
    at(0, 1).object().setActive(false);
    // Deactivation is noticed when a frame runs, so the test waits for one before looking.
    frames(1);
    EXPECT_EQ(selected(), "nothing");
    events->move(MoveDirection::Right);
    // The move starts over from the first button and does not continue from where r0c1 was, which
    // would give r0c2.
    EXPECT_EQ(selected(), "r0c0");
}

}  // namespace
}  // namespace engine::testing
