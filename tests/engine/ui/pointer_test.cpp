/*
 * Drives the UI event system with scripted presses, moves and releases, and checks which element
 * hears of them and in what order. Tests build a canvas, send positions through click() or
 * straight to the event system, then compare one of two logs: button names in clicks, or the
 * probes' lines in journal. Builders take offsets from the parent's centre while pointers take
 * absolute positions, hence the many sums with CENTRE. The logs pile up, so a test that checks
 * twice either clears them or expects the running total. The last test makes its own runtime,
 * since it has to destroy it midway.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// Writes every pointer event it gets into a shared journal, as "name:event".
class PointerProbe : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler {
  public:
    // Holds a pointer to the journal, not a copy, so that several probes write into one list and
    // their order relative to each other can be compared. The journal must stay alive while events
    // can still reach the probe.
    PointerProbe(std::vector<std::string>& journal, std::string name)
        : journal_(&journal), name_(std::move(name)) {}

    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData&) override { note("down"); }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onPointerClick(PointerEventData&) override { note("click"); }
    void onBeginDrag(PointerEventData& event) override {
        note("begin");
        // The position where the drag began, which is not the press position: the event comes only
        // once the pointer has passed the threshold.
        dragStart = event.position;
    }
    void onDrag(PointerEventData& event) override {
        note("drag");
        dragDeltas.push_back(event.delta);
    }
    void onEndDrag(PointerEventData&) override { note("end"); }
    void onDrop(PointerEventData&) override { note("drop"); }

    Vector2 dragStart;
    std::vector<Vector2> dragDeltas;

  private:
    void note(const char* event) { journal_->push_back(name_ + ":" + event); }

    std::vector<std::string>* journal_;
    std::string name_;
};

class PointerTest : public UiTest {
  protected:
    // A button that notes its clicks by name.
    Button& makeNamedButton(SceneObject& parent, const std::string& name, Vector2 position,
                            Vector2 size = {200, 100}) {
        Button& button = makeButton(parent, name, position, size);
        // The name is captured by copy because the listener runs after this call's parameter may
        // be gone. It also captures the fixture, so the button must not be clicked once that is
        // destroyed.
        button.onClick().addListener([this, name] { clicks.push_back(name); });
        return button;
    }

    std::vector<std::string> clicks;
    std::vector<std::string> journal;
};

TEST_F(PointerTest, TheTopmostOfTwoOverlappingButtonsTakesTheClick) {
    Canvas& canvas = makeCanvas();
    Button& below = makeNamedButton(canvas.object(), "Below", {0, 0});
    makeNamedButton(canvas.object(), "Above", {50, 0});

    // Both buttons are 200 wide: from the centre, Below spans -100 to 100 and Above, shifted by
    // 50, spans -50 to 150. So 0 lies in both and -80 in Below alone.
    click(CENTRE);                    // on both
    click(CENTRE + Vector2{-80, 0});  // on the lower one only
    EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Below"}));

    // Drawn last, drawn on top.
    clicks.clear();
    below.object().setSiblingIndex(1);
    click(CENTRE);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below"}));

    // A canvas sorted above takes it from both.
    clicks.clear();
    Canvas& popup = makeCanvas("Popup");
    // At -1 the popup sorts under the first canvas although it was created later, so Below still
    // wins; at 1 the same click goes to Popup. The log is not cleared in between and shows both
    // answers in turn.
    popup.setSortingOrder(-1);
    makeNamedButton(popup.object(), "Popup", {0, 0});
    click(CENTRE);
    popup.setSortingOrder(1);
    click(CENTRE);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below", "Popup"}));
}

TEST_F(PointerTest, TheHitBubblesUpToTheNearestHandler) {
    Canvas& canvas = makeCanvas();
    Button& button = makeNamedButton(canvas.object(), "Button", {0, 0});
    auto& label = makeElement<Text>(button.object(), "Label", {0, 0}, {150, 40});
    std::vector<RaycastResult> hits;
    events->raycastAll(CENTRE, hits);
    // An assertion that stops the test, because hits[0] would read past the end of an empty list.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object.get(), &label.object());  // the label is on top
    // The label takes the hit but has no click listener, so the click goes up to its parent, and
    // is noted once although the ray met two elements.
    click(CENTRE);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button"}));
}

TEST_F(PointerTest, AClickNeedsPressAndReleaseOnTheSameControl) {
    struct Case {
        const char* name;
        int pointer;
        std::vector<Vector2> path;  // press at the first point, move through, release at the last
        std::vector<std::string> expected;
    };
    // From the centre, A spans -400 to -200 and B 200 to 400, so no point of the paths lies in
    // both.
    const Vector2 a = CENTRE + Vector2{-300, 0};
    const Vector2 b = CENTRE + Vector2{300, 0};
    const Vector2 nowhere{100, 100};
    const int mouse = UiEventSystem::MOUSE_LEFT;
    const Case cases[] = {
        {"press and release on A", mouse, {a, a}, {"A"}},
        {"released on B", mouse, {a, b}, {}},
        {"released off every control", mouse, {a, nowhere}, {}},
        {"pressed off every control, released on A", mouse, {nowhere, a}, {}},
        {"left A and came back", mouse, {a, b, nowhere, a + Vector2{30, 10}}, {"A"}},
        {"a finger", 0, {a, a}, {"A"}},
        {"another finger, released on B", 3, {a, b}, {}},
        {"the right mouse button", UiEventSystem::MOUSE_RIGHT, {a, a}, {}},
    };
    Canvas& canvas = makeCanvas();
    makeNamedButton(canvas.object(), "A", a - CENTRE);
    makeNamedButton(canvas.object(), "B", b - CENTRE);
    for (const Case& c : cases) {
        clicks.clear();
        events->pointerDown(c.pointer, c.path.front());
        // Only the inner points are sent as moves: with four points i takes 1 and 2. A path of two
        // points sends none, so pointerUp must find out by itself what lies under its position.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) {
            events->pointerMove(c.pointer, c.path[i]);
        }
        events->pointerUp(c.pointer, c.path.back());
        EXPECT_EQ(clicks, c.expected) << c.name;
    }
}

TEST_F(PointerTest, EachFingerIsAPointerOfItsOwn) {
    Canvas& canvas = makeCanvas();
    const Vector2 a = CENTRE + Vector2{-300, 0};
    const Vector2 b = CENTRE + Vector2{300, 0};
    makeNamedButton(canvas.object(), "A", a - CENTRE);
    makeNamedButton(canvas.object(), "B", b - CENTRE);

    events->pointerDown(0, a);
    events->pointerDown(1, b);
    events->pointerUp(0, a);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
    // A cancelled touch ends its press without a click.
    events->pointerCancel(1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
    // The cancel drops the pointer's data altogether, so the late pointerUp below finds no press
    // to match and B stays unclicked.
    EXPECT_EQ(events->pointerData(1), nullptr);
    events->pointerUp(1, b);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
}

TEST_F(PointerTest, DraggingBeginsPastTheThresholdAndEndsOnRelease) {
    Canvas& canvas = makeCanvas();
    // Area spans -400 to 0 from the centre and Target 200 to 400, so they do not overlap and the
    // press at -200 lands in the middle of Area.
    RectTransform& area = makeRect(canvas.object(), "Area", {-200, 0}, {400, 400});
    area.object().addComponent<Image>();
    auto& probe = area.object().addComponent<PointerProbe>(journal, "area");
    RectTransform& target = makeRect(canvas.object(), "Target", {300, 0}, {200, 200});
    target.object().addComponent<Image>();
    target.object().addComponent<PointerProbe>(journal, "target");

    const Vector2 start = CENTRE + Vector2{-200, 0};
    events->pointerDown(0, start);
    events->pointerMove(0, start + Vector2{6, 0});  // under the threshold of 10
    EXPECT_EQ(journal, (std::vector<std::string>{"area:enter", "area:down"}));
    EXPECT_FALSE(events->pointerData(0)->dragging);

    journal.clear();
    events->pointerMove(0, start + Vector2{20, 0});
    events->pointerMove(0, start + Vector2{20, 30});
    EXPECT_EQ(journal, (std::vector<std::string>{"area:begin", "area:drag", "area:drag"}));
    EXPECT_EQ(probe.dragStart, (start + Vector2{20, 0}));
    // Deltas count from the previous move, not from the press: 20 - 6 = 14, so the 6 travelled
    // under the threshold are in no drag event. The second move changes y alone, by 30.
    EXPECT_EQ(probe.dragDeltas, (std::vector<Vector2>{{14, 0}, {0, 30}}));

    // Released over another element: it gets the drop, the dragged one its up and end.
    journal.clear();
    events->pointerUp(0, CENTRE + Vector2{300, 0});
    // The release point differs from the last move, so the release first acts as a move: Area is
    // left, Target entered and one more drag sent. No area:click appears, because the press had
    // become a drag. Target is exited last, as a lifted finger no longer hovers.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"area:exit", "target:enter", "area:drag", "area:up",
                                        "target:drop", "area:end", "target:exit"}));
}

TEST_F(PointerTest, ThePressAndReleaseOfADragAreaStillClickWithoutMoving) {
    Canvas& canvas = makeCanvas();
    RectTransform& area = makeRect(canvas.object(), "Area", {}, {400, 400});
    area.object().addComponent<Image>();
    area.object().addComponent<PointerProbe>(journal, "area");
    click(CENTRE);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"area:enter", "area:down", "area:up", "area:click"}));
}

TEST_F(PointerTest, TheMouseHoversWithoutPressing) {
    Canvas& canvas = makeCanvas();
    RectTransform& panel = makeRect(canvas.object(), "Panel", {}, {800, 800});
    panel.object().addComponent<Image>();
    panel.object().addComponent<PointerProbe>(journal, "panel");
    RectTransform& item = makeRect(panel.object(), "Item", {}, {100, 100});
    item.object().addComponent<Image>();
    item.object().addComponent<PointerProbe>(journal, "item");

    const int mouse = UiEventSystem::MOUSE_LEFT;
    events->pointerMove(mouse, CENTRE + Vector2{300, 0});
    events->pointerMove(mouse, CENTRE);
    events->pointerMove(mouse, CENTRE + Vector2{300, 0});
    events->pointerMove(mouse, {10, 10});
    // There is no panel:exit when the pointer moves onto the item: hovering a child counts as
    // hovering its parent too.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"panel:enter", "item:enter", "item:exit", "panel:exit"}));

    // An element moving under a still mouse is entered at the next frame.
    journal.clear();
    item.setAnchoredPosition({-910, -490});  // over (10, 10), outside the panel
    frames(1);
    // Item is still a child of Panel, so entering it enters Panel as well, although the pointer is
    // outside Panel's own rect. With both entered at once, the hit element comes first and its
    // parent after.
    EXPECT_EQ(journal, (std::vector<std::string>{"item:enter", "panel:enter"}));
    EXPECT_TRUE(events->isPointerOverObject(mouse));
}

TEST_F(PointerTest, CanvasGroupsAndRaycastTargetsDecideWhatThePointerReaches) {
    struct Case {
        const char* name;
        bool coverIsTarget;       // an image over the button
        bool groupBlocks;         // the cover's group lets the pointer through when false
        bool buttonInteractable;  // through a group on the button's panel
        bool expectClick;
    };
    // The last row also stops the cover from being a raycast target. Otherwise the cover would
    // take the press, and the missing click would say nothing about the button's group.
    const Case cases[] = {
        {"a cover swallows the press", true, true, true, false},
        {"a cover that is no raycast target", false, true, true, true},
        {"a cover in a group that does not block", true, false, true, true},
        {"a button in a group that is not interactable", false, true, false, false},
    };
    for (const Case& c : cases) {
        Canvas& canvas = makeCanvas(c.name);
        RectTransform& panel = makeRect(canvas.object(), "Panel", {}, {600, 600});
        auto& panelGroup = panel.object().addComponent<CanvasGroup>();
        panelGroup.setInteractable(c.buttonInteractable);
        Button& button = makeNamedButton(panel.object(), c.name, {});
        auto& cover = makeElement<Image>(canvas.object(), "Cover", {}, {1000, 1000});
        cover.setRaycastTarget(c.coverIsTarget);
        cover.object().addComponent<CanvasGroup>().setBlocksRaycasts(c.groupBlocks);

        clicks.clear();
        click(CENTRE);
        EXPECT_EQ(clicks.size(), c.expectClick ? 1u : 0u) << c.name;
        // The state follows the button's group alone: a button that is merely covered gets no
        // click but is not Disabled.
        EXPECT_EQ(button.currentState() == Selectable::State::Disabled, !c.buttonInteractable)
            << c.name;
        // The canvases all lie over the centre, so one left active could take the next case's
        // click.
        canvas.object().setActive(false);
    }
}

TEST_F(PointerTest, ARectMaskHidesWhatLiesOutsideIt) {
    Canvas& canvas = makeCanvas();
    RectTransform& viewport = makeRect(canvas.object(), "Viewport", {}, {200, 200});
    viewport.object().addComponent<RectMask>();
    // In height the viewport spans -100 to 100 and Row 50 to 150. The click at 75 is inside both;
    // the one at 125 is on Row but outside the viewport, so just one is noted.
    makeNamedButton(viewport.object(), "Row", {0, 100},
                    {200, 100});  // half of it above the viewport
    click(CENTRE + Vector2{0, 75});
    click(CENTRE + Vector2{0, 125});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row"}));
}

TEST(UiEventSystemLifetimeTest, ASystemOutlivingItsRuntimeLeavesTheNextRuntimesHooksAlone) {
    std::optional<Runtime> runtime{std::in_place};
    std::optional<UiEventSystem> events{std::in_place, *runtime};
    EXPECT_EQ(UiEventSystem::current(), &*events);
    runtime.reset();
    runtime.emplace();  // likely at the same address, with hook ids starting again
    int runs = 0;
    // Added while the old system still exists. If its destructor removed hooks by a remembered id
    // or address, it could take this one and runs would stay 0.
    runtime->addHook(FramePhase::ReadInput, [&] { ++runs; });
    events.reset();
    runtime->frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(UiEventSystem::current(), nullptr);
}

}  // namespace
}  // namespace engine::testing
