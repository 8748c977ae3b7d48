/*
 * Tests the window manager and its extensions: fades, covering, closing, pausing, swipes, drag and
 * drop into slots, and loss of focus. Templates are built in a separate scene and wrapped as
 * assets; a manager made in the main scene takes them with a start window, and the static
 * SetWindow calls then open windows from it. Tests move time with step() and read alphas, history
 * and parents afterwards. Because the manager and GameActivity are reached through static calls,
 * tests that loop over cases destroy what one case built before the next starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/ui/ui_fixture.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/game_setup.hpp"
#include "windows/extensions/animation_transition.hpp"
#include "windows/extensions/drag_drop_item.hpp"
#include "windows/extensions/drop_to_slot_lerp.hpp"
#include "windows/extensions/focus_application_event.hpp"
#include "windows/extensions/game_activity.hpp"
#include "windows/extensions/swipe_image.hpp"
#include "windows/extensions/window_pause_event.hpp"
#include "windows/window.hpp"
#include "windows/window_agregator.hpp"

namespace {

using namespace ReviVar::UserInterfaceManager;
using namespace ReviVar::UserInterfaceManager::Extensions;
using engine::Vector2;
using engine::Vector3;
using Extenstions::Animations::AnimationTransition;
using History = std::vector<std::string>;
using State = GameActivity::State;

// Frames of an eighth of a second add up exactly, so fades and holds end on known frames.
constexpr float STEP = 0.125f;

// Windows made from templates built in code, on a screen with an event system.
class WindowExtensionsTest : public engine::testing::UiTest {
  protected:
    using Build = std::function<void(engine::SceneObject& root)>;

    // Windows are copies of their templates, which take what the types describe.
    WindowExtensionsTest() { setUpGame(); }

    void step(int count = 1) { frames(count, STEP); }

    // The root gets its RectTransform and Window before build runs, so build adds just the extras.
    // With an empty build the result is a plain window that has no fade.
    engine::AssetRef<const WindowAsset> makeAsset(const std::string& id, const Build& build = {}) {
        engine::SceneObject& root = prototypes_.createObject(id);
        root.addComponent<engine::RectTransform>();
        root.addComponent<Window>();
        if (build) {
            build(root);
        }
        auto asset = std::make_shared<WindowAsset>();
        asset->id = id;
        asset->window = engine::TemplateRef(
            "Templates/" + id, std::make_shared<engine::ObjectTemplate>("Templates/" + id, root));
        return engine::AssetRef<const WindowAsset>("WindowAssets/" + id, asset);
    }

    // A window that fades through the group on its root.
    engine::AssetRef<const WindowAsset> makeFadingAsset(const std::string& id) {
        return makeAsset(id, [](engine::SceneObject& root) {
            root.addComponent<engine::CanvasGroup>();
            root.addComponent<AnimationTransition>();
        });
    }

    // The object is inactive while the asset list, the state and the start window are set, so the
    // manager has its whole setup when it becomes active. The frame after that lets the start
    // window open before a test goes on.
    WindowAgregator& makeManager(const engine::AssetRef<const WindowAsset>& start,
                                 std::vector<engine::AssetRef<const WindowAsset>> assets) {
        engine::SceneObject& object = main.createObject("Windows");
        object.setActive(false);
        object.addComponent<LoadWindowInspector>().WindowsForScene = std::move(assets);
        auto& manager = object.addComponent<WindowAgregator>();
        manager.StateWindow = WindowAgregator::TypeWindow::Canvas;
        manager.StartWindow = start;
        object.setActive(true);
        step();
        return manager;
    }

    Window& window(const WindowAgregator& manager, const std::string& id) {
        Window* found = manager.SearchWindowInPool(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    // Needs a CanvasGroup on the window's own root, as makeFadingAsset gives it; a plain makeAsset
    // window has none to read.
    static float alpha(const Window& target) {
        return target.object().getComponent<engine::CanvasGroup>()->alpha();
    }
    // Asks for activity in the hierarchy, so a window under an inactive parent counts as hidden
    // too. A window faded to nothing but still active counts as shown.
    static bool shown(const Window& target) { return target.object().activeInHierarchy(); }

    // Made not live and left so, which keeps the template roots apart from the windows copied from
    // them.
    engine::Scene& prototypes_ = runtime->createScene("Prototypes", -1, false);
};

// Half a second is four steps of 0.125, so each step adds 0.25 to the alpha. The fifth step shows
// that it stays at 1 and does not run past it.
TEST_F(WindowExtensionsTest, AWindowFadesInOverHalfASecondWhileTheGameStandsStill) {
    const auto popup = makeFadingAsset("Popup");
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {popup});
    GameActivity::Set(State::Stopped);
    const double gameTime = engine::Time::time();
    WindowAgregator::SetWindow(*popup);
    Window& opened = window(manager, "Popup");
    // The first reading is taken before a frame has passed: the window has to be at 0 as soon as
    // it is opened, or it would flash at full strength.
    std::vector<float> seen{alpha(opened)};
    for (int i = 0; i < 5; ++i) {
        step();
        seen.push_back(alpha(opened));
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
    // Game time has not moved, so the fade must have run on real time.
    EXPECT_EQ(engine::Time::time(), gameTime);
}

TEST_F(WindowExtensionsTest, AClosingWindowLeavesTheStackOnlyOnceFadedOut) {
    const auto popup = makeFadingAsset("Popup");
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {popup});
    WindowAgregator::SetWindow(*popup);
    // Four frames finish the fade in, so the close below starts from full alpha.
    step(4);
    Window& closing = window(manager, "Popup");
    closing.OnClose();
    // Each round checks first and steps afterwards. The 1.0 is therefore read straight after
    // OnClose, and the fourth step, which brings the fade to its end, happens after the last check
    // in the loop.
    for (const float expected : {1.0f, 0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(alpha(closing), expected);
        EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Popup"}));
        EXPECT_TRUE(shown(closing));
        step();
    }
    EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
    EXPECT_FALSE(shown(closing));
    EXPECT_TRUE(window(manager, "Hud").Focus());

    // Shown again, it fades in again from nothing.
    WindowAgregator::SetWindow(*popup);
    EXPECT_EQ(alpha(closing), 0.0f);
    step(4);
    EXPECT_EQ(alpha(closing), 1.0f);
}

// A window over another covers it: the lower one fades out as the upper fades in, stays hidden
// under it (and under whatever opens over that), and comes back as the upper one fades out.
TEST_F(WindowExtensionsTest, AWindowOverAnotherCoversItAsItFadesInAndUncoversItAsItFadesOut) {
    const auto settings = makeFadingAsset("Settings");
    const auto controls = makeFadingAsset("Controls");
    const auto popup = makeAsset("Popup");
    WindowAgregator& manager = makeManager(makeAsset("Menu"), {settings, controls, popup});
    Window& menu = window(manager, "Menu");
    // What shows of a window: the groups on it, its fade and its cover, as its graphics see them.
    const auto seen = [](const Window& target) {
        return engine::CanvasGroup::alphaFor(target.object());
    };
    using Seen = std::vector<std::pair<float, float>>;
    // Steps before it reads, so the first pair is one frame into the fade. In a pair the lower
    // window comes first: 0.75 and 0.25 after one frame, 0 and 1 after four.
    const auto watch = [&](const Window& lower, const Window& upper) {
        Seen steps;
        for (int i = 0; i < 4; ++i) {
            step();
            steps.emplace_back(seen(lower), seen(upper));
        }
        return steps;
    };
    using P = std::pair<float, float>;

    WindowAgregator::SetWindow(*settings);
    Window& over = window(manager, "Settings");
    EXPECT_EQ(watch(menu, over),
              (Seen{P{0.75f, 0.25f}, P{0.5f, 0.5f}, P{0.25f, 0.75f}, P{0.0f, 1.0f}}));
    EXPECT_FALSE(engine::CanvasGroup::blocksRaycastsFor(menu.object()))
        << "a window hidden under another takes no pointer";

    WindowAgregator::SetWindow(*controls);
    Window& top = window(manager, "Controls");
    EXPECT_EQ(watch(over, top),
              (Seen{P{0.75f, 0.25f}, P{0.5f, 0.5f}, P{0.25f, 0.75f}, P{0.0f, 1.0f}}));
    EXPECT_EQ(seen(menu), 0.0f) << "the window under both stays hidden throughout";

    top.OnClose();
    // The same four frames run the other way, and the lower window is back at 1 on the frame in
    // which the upper one reaches 0.
    EXPECT_EQ(watch(over, top),
              (Seen{P{0.25f, 0.75f}, P{0.5f, 0.5f}, P{0.75f, 0.25f}, P{1.0f, 0.0f}}));
    // Controls has left the stack by the frame its fade ends. Menu still shows nothing, because
    // Settings now covers it again.
    EXPECT_EQ(manager.idWindowsInHistory, (History{"Menu", "Settings"}));
    EXPECT_EQ(seen(menu), 0.0f);

    over.OnClose();
    step(4);
    EXPECT_EQ(seen(menu), 1.0f);
    EXPECT_TRUE(engine::CanvasGroup::blocksRaycastsFor(menu.object()));

    // A window with no fade covers at once; one hidden by the window opened after it covers
    // nothing.
    WindowAgregator::SetWindow(*popup);
    step();
    EXPECT_EQ(seen(menu), 0.0f);
    // The popup is hidden directly here and not closed through OnClose; the cover must follow what
    // is really showing.
    window(manager, "Popup").OnDisableWindow();
    step();
    EXPECT_EQ(seen(menu), 1.0f);
}

// Without a group there is nothing to fade, but a close still waits out the half second: after
// three steps (0.375 s) the window is in the history, after the fourth (0.5 s) it is gone.
TEST_F(WindowExtensionsTest, AFadeWithNoGroupIsReportedOnceAndKeepsItsTime) {
    const auto popup = makeAsset(
        "Popup", [](engine::SceneObject& root) { root.addComponent<AnimationTransition>(); });
    WindowAgregator& manager = makeManager(makeAsset("Hud"), {popup});
    // Capturing starts once the manager is up, so the entries compared at the end come from the
    // two rounds alone.
    engine::ScopedLogCapture capture;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WindowAgregator::SetWindow(*popup);
        // Closed in the same frame it was opened; the full four frames are still due.
        window(manager, "Popup").OnClose();
        step(3);
        EXPECT_EQ(manager.idWindowsInHistory, (History{"Hud", "Popup"}));
        step();
        EXPECT_EQ(manager.idWindowsInHistory, History{"Hud"});
    }
    // Two rounds with one expected entry: the second opening must not repeat the report, and
    // nothing else may be logged.
    EXPECT_THAT(capture.sink().entries(),
                ::testing::ElementsAre(engine::LogEntry{
                    engine::LogSeverity::Error,
                    "the window \"Popup\" has an AnimationTransition but no CanvasGroup to fade"}));
}

// Middle lies between Hud and Popup as a tell-tale. If the cut-off fade and the hiding both closed
// a window, Middle would be missing from the history as well.
TEST_F(WindowExtensionsTest, AWindowHiddenDuringItsCloseFadeStillClosesOnce) {
    struct Case {
        const char* name;
        // Cuts the close fade short by hiding the window in one of two ways.
        std::function<void(Window& closing, const WindowAsset& pause)> hide;
        History after;
    };
    const Case cases[] = {
        {"hidden by code", [](Window& closing, const WindowAsset&) { closing.OnDisableWindow(); },
         History{"Hud", "Middle"}},
        {"hidden for the pause window",
         [](Window&, const WindowAsset& pause) {
             WindowAgregator::SetWindowWithParam(pause, true);
         },
         History{"Hud", "Middle", "Pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto middle = makeAsset("Middle");
        const auto popup = makeFadingAsset("Popup");
        const auto pause = makeAsset("Pause");
        WindowAgregator& manager = makeManager(makeAsset("Hud"), {middle, popup, pause});
        WindowAgregator::SetWindow(*middle);
        WindowAgregator::SetWindow(*popup);
        step(4);
        Window& closing = window(manager, "Popup");
        closing.OnClose();
        // Two steps are 0.25 s, which leaves the close fade half done.
        step(2);
        c.hide(closing, *pause);
        // Past the end of the fade: a second close would take Middle off as well.
        step(8);
        EXPECT_EQ(manager.idWindowsInHistory, c.after);
        EXPECT_FALSE(shown(closing));
        // The next case makes a manager of its own with the same window ids, so this one has to be
        // gone first.
        runtime->destroyImmediate(manager.object());
    }
}

TEST_F(WindowExtensionsTest, GameActivityTellsEachChangeOnceAndSetsTheTimeScale) {
    int changes = 0;
    GameActivity::onChangeGameActivity.subscribe([&] { ++changes; });
    struct Step {
        State state;
        int changes;
        float timeScale;
    };
    // The second and fourth rows set the state that already holds: the count stays at 1 and at 2,
    // and the time scale stays as it was. The game starts out Active, which is why the first
    // Stopped counts as a change.
    const Step steps[] = {
        {State::Stopped, 1, 0.0f}, {State::Stopped, 1, 0.0f}, {State::Active, 2, 1.0f},
        {State::Active, 2, 1.0f},  {State::Stopped, 3, 0.0f},
    };
    for (const Step& s : steps) {
        GameActivity::Set(s.state);
        EXPECT_EQ(GameActivity::Current(), s.state);
        EXPECT_EQ(GameActivity::GameRunning(), s.state == State::Active);
        EXPECT_EQ(changes, s.changes);
        EXPECT_EQ(engine::Time::timeScale(), s.timeScale);
    }
    // A fresh process starts running and forgets the listeners.
    engine::ClassState::resetAll();
    EXPECT_EQ(GameActivity::Current(), State::Active);
    // The reset put the state back to Active, so this is a real change; the count staying at 3
    // shows that the old listener is gone.
    GameActivity::Set(State::Stopped);
    EXPECT_EQ(changes, 3);
}

// Pauses are not counted: hiding one window sets the game running even though the other pausing
// window is still open. Both choices are tried, so neither the first nor the last one opened is
// special.
TEST_F(WindowExtensionsTest, HidingEitherOfTwoPausingWindowsResumesTheGame) {
    for (const int hidden : {0, 1}) {
        SCOPED_TRACE(hidden);
        std::vector<engine::SceneObject*> windows;
        for (const char* name : {"Pause", "Settings"}) {
            engine::SceneObject& object = main.createObject(name);
            object.setActive(false);
            // Set while the object is inactive, so the flag is in place when activation makes the
            // window pause the game.
            object.addComponent<WindowPauseEvent>().pauseOnEnable = true;
            windows.push_back(&object);
        }
        windows[0]->setActive(true);
        windows[1]->setActive(true);
        EXPECT_EQ(GameActivity::Current(), State::Stopped);
        const double frozen = engine::Time::time();
        // Two frames pass and game time must stay exactly where it was.
        step(2);
        EXPECT_EQ(engine::Time::time(), frozen);

        windows[hidden]->setActive(false);
        EXPECT_EQ(GameActivity::Current(), State::Active);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        step();
        EXPECT_GT(engine::Time::time(), frozen);
        for (engine::SceneObject* object : windows) {
            runtime->destroyImmediate(*object);
        }
    }
}

// The longer of the two ways picks the event, and it has to be above 100: exactly 100 tells
// nothing. When both ways are equal, horizontal wins, so 150 left and 150 down gives "horizontal
// true". The flag is true for left and for down.
TEST_F(WindowExtensionsTest, SwipesAreToldByTheirLongerWayAboveTheThreshold) {
    struct Case {
        const char* name;
        Vector2 movement;  // end minus start
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"80 left", {-80, 0}, {}},
        {"80 right", {80, 0}, {}},
        {"80 up", {0, 80}, {}},
        {"80 down", {0, -80}, {}},
        {"exactly 100 left", {-100, 0}, {}},
        {"exactly 100 up", {0, 100}, {}},
        {"150 left and 150 down", {-150, -150}, {"horizontal true"}},
        {"150 right and 150 up", {150, 150}, {"horizontal false"}},
        {"150 right", {150, 0}, {"horizontal false"}},
        {"150 up", {0, 150}, {"vertical false"}},
        {"150 down", {0, -150}, {"vertical true"}},
    };
    engine::Canvas& canvas = makeCanvas();
    // Large enough that a press at the centre and the ends of the swipes below all fall on it.
    auto& image = makeElement<engine::Image>(canvas.object(), "Swipe area", {}, {1920, 1080});
    auto& swipe = image.object().addComponent<SwipeImage>();
    std::vector<std::string> told;
    swipe.eventHorizontal.addListener(
        [&](bool left) { told.push_back(std::string("horizontal ") + (left ? "true" : "false")); });
    swipe.eventVertical.addListener(
        [&](bool down) { told.push_back(std::string("vertical ") + (down ? "true" : "false")); });
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        events->pointerDown(0, CENTRE);
        events->pointerMove(0, CENTRE + c.movement);
        events->pointerUp(0, CENTRE + c.movement);
        // The whole list is compared, so a swipe may raise no second event on the other axis.
        EXPECT_EQ(told, c.events);
    }
}

// A canvas with an item the pointer can press, and the slots of a scene.
class SlotsTest : public WindowExtensionsTest {
  protected:
    void SetUp() override {
        WindowExtensionsTest::SetUp();
        canvas_ = &makeCanvas().object();
    }

    // The item needs both components: DragDropItem moves it after a hold, and DropToSlotLerp
    // carries it into a slot after a release. The image gives the pointer something to hit, and
    // the item starts at the centre of its parent.
    engine::RectTransform& makeItem(engine::SceneObject& parent) {
        auto& image = makeElement<engine::Image>(parent, "Item", {}, {100, 100});
        image.object().addComponent<DragDropItem>();
        image.object().addComponent<DropToSlotLerp>();
        return *image.object().getComponent<engine::RectTransform>();
    }
    // A slot that was active when made, so that only its own active flag leaves it out.
    RectSlot& makeSlot(engine::SceneObject& parent, Vector2 offset, bool active = true) {
        engine::RectTransform& rect = makeRect(parent, "Slot", offset, {120, 120});
        RectSlot& slot = rect.object().addComponent<RectSlot>();
        rect.object().setActive(active);
        return slot;
    }
    // A screen-wide root canvas of the scene.
    static engine::SceneObject& makeBoard(engine::Scene& scene, const std::string& name) {
        engine::SceneObject& board = scene.createObject(name);
        board.addComponent<engine::RectTransform>();
        board.addComponent<engine::Canvas>();
        return board;
    }
    static Vector3 at(Vector2 offset) { return {CENTRE.x + offset.x, CENTRE.y + offset.y, 0}; }
    // Drops the depth, which leaves a point that can be compared with pointer positions and handed
    // back to the event system as one.
    static Vector2 position(const engine::RectTransform& rect) {
        const Vector3 world = rect.transform().position();
        return {world.x, world.y};
    }
    // A press and a release where the item is.
    void tap(const engine::RectTransform& item) {
        events->pointerDown(0, position(item));
        events->pointerUp(0, position(item));
    }

    engine::SceneObject* canvas_ = nullptr;
};

TEST_F(SlotsTest, AnItemIsDraggedOnlyAfterASecondsHold) {
    struct Case {
        const char* name;
        int heldSteps;
        bool moves;
    };
    // Seven steps are 0.875 s, eight are exactly 1 s and nine are 1.125 s; the middle row shows
    // that a hold of exactly one second is enough.
    const Case cases[] = {
        {"held 0.875 s", 7, false},
        {"held 1 s", 8, true},
        {"held 1.125 s", 9, true},
    };
    // The hold counts real time: it runs while the game stands still.
    GameActivity::Set(State::Stopped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RectTransform& item = makeItem(*canvas_);
        step();
        const Vector2 start = position(item);
        events->pointerDown(0, start);
        step(c.heldSteps);
        // The press was on the item's own position, so an item that is dragged ends up exactly at
        // the pointer.
        const Vector2 to = start + Vector2{300, 40};
        events->pointerMove(0, to);
        EXPECT_EQ(position(item), c.moves ? to : start);
        events->pointerUp(0, to);
        // The release clears the hold, which is what makes the next press wait its own second.
        EXPECT_EQ(item.object().getComponent<DragDropItem>()->timeHold, 0.0f);
        // A new press starts the hold again.
        events->pointerDown(0, position(item));
        events->pointerMove(0, position(item) + Vector2{0, 200});
        // No frame passes between this press and its move, so the item keeps its place: the spot
        // it was dragged to, or its start if it did not move before.
        EXPECT_EQ(position(item), c.moves ? to : start);
        events->pointerUp(0, position(item));
        runtime->destroyImmediate(item.object());
    }
}

// Distances are measured from the item, which sits at the centre, so a slot's offset is its
// distance. Reach ends just short of 250. In the first case the slots are 200 and 100 away and
// index 1 is chosen; in the second all three are 150 away and index 0 stays chosen.
TEST_F(SlotsTest, AReleasedItemSnapsIntoTheNearestActiveSlotInReach) {
    struct Slot {
        Vector2 offset;
        bool active;
    };
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        int chosen;  // -1: the item stays
    };
    const Case cases[] = {
        {"the nearer of two", {{{200, 0}, true}, {{0, 100}, true}}, 1},
        {"a tie keeps the earlier", {{{-150, 0}, true}, {{150, 0}, true}, {{0, 150}, true}}, 0},
        {"300 away stays", {{{300, 0}, true}, {{0, -300}, true}}, -1},
        {"exactly 250 away stays", {{{250, 0}, true}}, -1},
        {"an inactive slot is skipped", {{{50, 0}, false}, {{0, 200}, true}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& board = runtime->createObject("Board", canvas_);
        board.addComponent<engine::RectTransform>().setSizeDelta({1920, 1080});
        board.addComponent<SlotsContainer>();
        std::vector<RectSlot*> slots;
        for (const Slot& slot : c.slots) {
            slots.push_back(&makeSlot(board, slot.offset, slot.active));
        }
        engine::RectTransform& item = makeItem(board);
        step();
        // A press and a release without a hold: the snap starts from the release and needs no drag
        // before it.
        tap(item);
        // Ten frames, 1.25 s, give the snap time to finish.
        step(10);
        if (c.chosen < 0) {
            // With no slot in reach, neither the parent nor the position may change.
            EXPECT_EQ(item.object().parent(), &board);
            EXPECT_EQ(position(item), CENTRE);
        } else {
            engine::SceneObject& slot = slots[c.chosen]->object();
            EXPECT_EQ(item.object().parent(), &slot);
            // The end of the snap is accepted within one unit and not compared exactly.
            EXPECT_LT((item.transform().position() - slot.transform().position()).magnitude(),
                      1.0f);
        }
        // Takes the slots and the item with it, so the next case chooses among its own slots only.
        runtime->destroyImmediate(board);
    }
}

TEST_F(SlotsTest, SlotsMadeAfterTheirContainerCount) {
    struct Case {
        const char* name;
        bool whilePlaying;
    };
    const Case cases[] = {{"later in the scene", false}, {"made while playing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before it runs, so the container is created before the slot after it.
        engine::Scene& scene = runtime->createScene("Slots", 1, false);
        engine::SceneObject& board = makeBoard(scene, "Board");
        board.addComponent<SlotsContainer>();
        engine::RectTransform& item = makeItem(board);
        if (!c.whilePlaying) {
            // The holder is a root of its own, so the slot is not below the container's object.
            // The container has to count slots from elsewhere in the scene, and at 120 away this
            // one is in reach.
            makeSlot(makeBoard(scene, "Holder"), {0, 120});
        }
        runtime->makeLive(scene);
        step();
        RectSlot* slot = nullptr;
        if (c.whilePlaying) {
            // By now the container has been through a live frame, so slots gathered once at its
            // start would not include this one.
            slot = &makeSlot(makeBoard(scene, "Holder"), {0, 120});
        } else {
            // The holder was created last, which makes it the last root of the scene.
            slot = scene.root(scene.rootCount() - 1).getComponentInChildren<RectSlot>();
        }
        ASSERT_NE(slot, nullptr);
        tap(item);
        step(10);
        EXPECT_EQ(item.object().parent(), &slot->object());
        runtime->unloadScene(scene);
    }
}

// Ending a snap early still gives the item to its slot, but leaves it at the place it had reached.
// Calling StopLerp and pressing the item again must have the same result.
TEST_F(SlotsTest, StoppingASnapPutsTheItemInItsSlotWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(engine::RectTransform& item)> stop;
    };
    const Case cases[] = {
        {"StopLerp",
         [](engine::RectTransform& item) {
             item.object().getComponent<DropToSlotLerp>()->StopLerp();
         }},
        {"a new press",
         [this](engine::RectTransform& item) { events->pointerDown(0, position(item)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& board = runtime->createObject("Board", canvas_);
        board.addComponent<engine::RectTransform>().setSizeDelta({1920, 1080});
        board.addComponent<SlotsContainer>();
        RectSlot& slot = makeSlot(board, {200, 0});
        engine::RectTransform& item = makeItem(board);
        step();
        tap(item);
        step(3);
        // After three frames the item has left the centre and is still more than 10 short of the
        // slot at 200, so the stop below really interrupts a running snap.
        const Vector3 partway = item.transform().position();
        EXPECT_GT(partway.x, CENTRE.x);
        EXPECT_LT(partway.x, CENTRE.x + 190.0f);
        c.stop(item);
        EXPECT_EQ(item.object().parent(), &board);  // until the snap's next frame
        step();
        EXPECT_EQ(item.object().parent(), &slot.object());
        step(8);
        // Eight more frames change nothing: the move does not resume, and the new parent does not
        // shift the item in the world.
        EXPECT_EQ(item.transform().position(), partway);
        // In the second case the pointer is still down, so it is let go before the item is
        // destroyed.
        events->pointerUp(0, position(item));
        runtime->destroyImmediate(board);
    }
}

TEST_F(WindowExtensionsTest, LosingFocusDuringPlayOpensTheFocusWindow) {
    struct Case {
        const char* name;
        bool window;
        bool changeActivity;
        bool stopped;
        bool needClose;
        History history;
    };
    // The window opens when one is set, changeActivityOnFocus is on and the game is running; the
    // last three rows each take away one of these. Closing the current window hides it but keeps
    // it in the history, so the second row expects the same two entries as the first.
    const Case cases[] = {
        {"opens over the current window", true, true, false, false, {"Hud", "Pause"}},
        {"opens in place of the current window", true, true, false, true, {"Hud", "Pause"}},
        {"no window", false, true, false, false, {"Hud"}},
        {"switched off", true, false, false, false, {"Hud"}},
        {"the game already stopped", true, true, true, false, {"Hud"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pause = makeAsset("Pause");
        WindowAgregator& manager = makeManager(makeAsset("Hud"), {pause});
        auto& focus = main.createObject("Focus").addComponent<FocusApplicationEvent>();
        if (c.window) {
            focus.windowOnFocus = pause;
        }
        focus.changeActivityOnFocus = c.changeActivity;
        focus.needCloseCurrentWindow = c.needClose;
        // Set in each case, so no state left by the case before decides the outcome.
        GameActivity::Set(c.stopped ? State::Stopped : State::Active);
        engine::ScopedLogCapture capture;

        engine::Device::notifyFocus(false);
        EXPECT_EQ(manager.idWindowsInHistory, c.history);
        // Hud is hidden in one case alone: needClose is set and a second history entry shows that
        // the focus window did open.
        EXPECT_EQ(shown(window(manager, "Hud")), !(c.needClose && c.history.size() > 1));
        // Coming back does nothing.
        engine::Device::notifyFocus(true);
        EXPECT_EQ(manager.idWindowsInHistory, c.history);
        // Having no window set is a valid setup and must not be logged as an error.
        EXPECT_EQ(capture.sink().entries().size(), 0u);
        // The focus listener and the manager both go before the next case makes its own, so one
        // loss of focus is answered once.
        runtime->destroyImmediate(focus.object());
        runtime->destroyImmediate(manager.object());
    }
}

}  // namespace
