/*
 * Checks how scripted finger events become touch states: phases, taps, tap counts, the choice of
 * primary touch and the per-finger list. A script puts touches on given frames, the fixture runs
 * those frames, and the touchscreen state is compared after one or more of them. Frame numbers
 * also serve as time, at 60 frames a second, so the tap limits are tested by holding a finger for
 * a number of frames. The per-finger list has to be switched on before it reports touches.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/enhanced_touch.hpp"
#include "input_fixture.hpp"

namespace engine::testing {
namespace {

using TouchTest = InputTest;

TEST_F(TouchTest, ATouchGoesThroughItsPhasesOneFrameEach) {
    // Frame 2 has no event, so the touch becomes Stationary with no delta. The lift on frame 3
    // also moves the finger, from x = 110 to 112, which shows up as a delta of 2 on the Ended
    // frame.
    InputScript script;
    script.atFrame(0).touchBegin(7, {100, 100});
    script.atFrame(1).touchMove(7, {110, 104});
    script.atFrame(3).touchEnd(7, {112, 104});
    scripted().play(script);
    // The index in this table is the frame number. The last row is the frame after the lift, when
    // the primary touch is empty again.
    const struct {
        TouchPhase phase;
        Vector2 position;
        Vector2 delta;
    } expected[] = {
        {TouchPhase::Began, {100, 100}, {0, 0}},      {TouchPhase::Moved, {110, 104}, {10, 4}},
        {TouchPhase::Stationary, {110, 104}, {0, 0}}, {TouchPhase::Ended, {112, 104}, {2, 0}},
        {TouchPhase::None, {0, 0}, {0, 0}},
    };
    // Zero stands for no touch seen yet; the check after the loop makes sure a real id was found.
    int touchId = 0;
    for (std::size_t frame = 0; frame < std::size(expected); ++frame) {
        SCOPED_TRACE(frame);
        frames(1);
        const TouchState& touch = touchscreen().primaryTouchState();
        EXPECT_EQ(touch.phase, expected[frame].phase);
        EXPECT_EQ(touch.position, expected[frame].position);
        EXPECT_EQ(touch.delta, expected[frame].delta);
        if (touch.active()) {
            EXPECT_EQ(touch.startPosition, (Vector2{100, 100}));
            // The script calls this finger 7, but the touch reports finger 0, so the script's
            // number is not passed on.
            EXPECT_EQ(touch.finger, 0);
            touchId = touchId == 0 ? touch.touchId : touchId;
            EXPECT_EQ(touch.touchId, touchId);  // one touch from start to end
        }
        // The pointer controls follow the primary touch; the position stays after the lift.
        EXPECT_EQ(touchscreen().press().isPressed(), touch.inProgress());
        EXPECT_EQ(touchscreen().delta().readVector2(), expected[frame].delta);
    }
    // The primary touch state was back at (0, 0) in the last frame, while the position control
    // still holds the lift point.
    EXPECT_EQ(touchscreen().position().readVector2(), (Vector2{112, 104}));
    EXPECT_NE(touchId, 0);
}

TEST_F(TouchTest, ATapIsAQuickReleaseNearThePress) {
    // The rows sit on both sides of two limits. Held for 12 frames is 12 / 60 = 0.2 s and still a
    // tap, while 13 frames is about 0.217 s and is not. A drift of (6, 8) is 10 pixels long and
    // passes, while 11 pixels does not.
    const struct {
        const char* what;
        int heldFrames;  // at 60 frames a second
        Vector2 releaseOffset;
        bool cancel;
        bool tap;
    } cases[] = {
        {"quick tap", 6, {0, 0}, false, true},
        {"tap of 0.2 s", 12, {0, 0}, false, true},
        {"press just over 0.2 s", 13, {0, 0}, false, false},
        {"long press", 30, {0, 0}, false, false},
        {"quick tap drifting 10 pixels", 6, {6, 8}, false, true},
        {"quick swipe of 11 pixels", 6, {11, 0}, false, false},
        {"cancelled touch", 6, {0, 0}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputScript script;
        script.atFrame(0).touchBegin(1, {400, 300});
        script.atFrame(static_cast<std::uint64_t>(c.heldFrames));
        if (c.cancel) {
            script.touchCancel(1);
        } else {
            script.touchEnd(1, Vector2{400, 300} + c.releaseOffset);
        }
        // One more than the held frames, because the press itself takes frame 0. The loop then
        // looks at the very frame in which the finger lifts.
        play(script, c.heldFrames + 1);
        const TouchState& touch = touchscreen().primaryTouchState();
        EXPECT_EQ(touch.phase, c.cancel ? TouchPhase::Canceled : TouchPhase::Ended);
        EXPECT_EQ(touch.isTap, c.tap);
        // The touch control must tell the same story as the state read directly from the
        // touchscreen.
        EXPECT_EQ(touchscreen().primaryTouch().readTouch().isTap, c.tap);
        frames(1);  // lifted
        // Far apart in time, so no case counts as the second tap of another.
        frames(60);
    }
}

TEST_F(TouchTest, TheGameSeesATapAndNotALongPressThroughItsTouchStateAction) {
    auto asset = loadCharacterControl();
    ASSERT_TRUE(asset);
    InputAction& touchState = *asset->findAction("Gameplay/TouchState");
    // Both switches are needed: the action has to be enabled to call back, and enhanced touch has
    // to be on for the callback to find touches in its list.
    touchState.enable();
    EnhancedTouch::enable();
    // What the mobile controls do: on every performed, look for ended taps among the touches.
    std::vector<Vector2> taps;
    touchState.performed.subscribe([&taps](const InputAction::CallbackContext&) {
        for (const TouchState& touch : EnhancedTouch::activeTouches()) {
            if (touch.phase == TouchPhase::Ended && touch.isTap) {
                taps.push_back(touch.position);
            }
        }
    });
    // Records the action's own events next to the tap search above, so the order of phases can be
    // compared as text.
    ActionRecorder recorder(touchState);

    play(InputScript().atFrame(0).touchBegin(0, {50, 60}).atFrame(5).touchEnd(0), 7);
    EXPECT_EQ(taps, std::vector<Vector2>{Vector2(50, 60)});
    // The finger rests during frames 1 to 4, yet there is one Stationary entry, not four. The
    // cancel comes a frame after the lift, when the touch state is empty again.
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"started touch Began", "performed touch Began",
                                        "performed touch Stationary", "performed touch Ended tap",
                                        "canceled touch None"}));

    taps.clear();
    // Held for 40 frames, about 0.67 s, which is well past the 0.2 s limit.
    play(InputScript().atFrame(0).touchBegin(0, {50, 60}).atFrame(40).touchEnd(0), 42);
    EXPECT_TRUE(taps.empty());
    const std::vector<std::string> notes = recorder.take();
    ASSERT_FALSE(notes.empty());
    // The last entry is the cancel, so the lift is the one before it, and it must not be marked as
    // a tap.
    EXPECT_EQ(notes[notes.size() - 2], "performed touch Ended");
}

TEST_F(TouchTest, TapsInQuickSuccessionCountUp) {
    InputScript script;
    // The second press comes 7 frames after the first lift, about 0.12 s, and (4, 3) away, which
    // is 5 pixels. That is near enough in time and place to carry the count on.
    script.atFrame(0).touchBegin(0, {200, 200}).atFrame(3).touchEnd(0);
    script.atFrame(10).touchBegin(0, {204, 203}).atFrame(13).touchEnd(0);
    // Far away: a fresh count.
    script.atFrame(20).touchBegin(0, {600, 200}).atFrame(23).touchEnd(0);
    scripted().play(script);
    // The count goes up on the lift, not on the press: frame 10 still shows 1 from the first tap,
    // and frame 13 shows 2. The distant press on frame 20 drops it to 0 straight away.
    const struct {
        int frame;
        int tapCount;
    } expected[] = {{0, 0}, {3, 1}, {10, 1}, {13, 2}, {20, 0}, {23, 1}};
    int frame = 0;
    for (const auto& e : expected) {
        // The variable frame holds the next frame to play. From 1, reaching frame 3 takes 3 - 1 +
        // 1 = 3 frames, which are 1, 2 and 3.
        frames(e.frame - frame + 1);
        frame = e.frame + 1;
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(touchscreen().primaryTouchState().tapCount, e.tapCount);
    }
}

TEST_F(TouchTest, APressAndLiftInOneFrameStillShowBothPhases) {
    // The press and the lift share frame 0, so the lift is shown one frame later. Otherwise code
    // that looks once a frame would never see the touch begin.
    play(InputScript().atFrame(0).touchBegin(3, {10, 10}).touchEnd(3, {11, 10}), 1);
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::Began);
    frames(1);
    EXPECT_EQ(touchscreen().primaryTouchState().phase, TouchPhase::Ended);
    EXPECT_TRUE(touchscreen().primaryTouchState().isTap);
}

TEST_F(TouchTest, ThePrimaryTouchIsTheFirstFingerDownUntilItLifts) {
    EnhancedTouch::enable();
    InputScript script;
    script.atFrame(0).touchBegin(10, {100, 100});
    script.atFrame(1).touchBegin(20, {300, 300});
    script.atFrame(2).touchEnd(10);
    // Finger 20 is still down: a new finger does not become primary while it is.
    script.atFrame(4).touchBegin(30, {500, 500});
    script.atFrame(5).touchEnd(20).touchEnd(30);
    script.atFrame(7).touchBegin(40, {700, 700});
    scripted().play(script);
    // A lifted finger still counts as active in the frame it ends, so frame 2 has two active
    // touches and frame 3 has one. Frames 3 to 6 have no primary touch, although fingers 20 and 30
    // are down for part of that time.
    const struct {
        TouchPhase primaryPhase;
        Vector2 primaryPosition;
        std::size_t active;
    } expected[] = {
        {TouchPhase::Began, {100, 100}, 1}, {TouchPhase::Stationary, {100, 100}, 2},
        {TouchPhase::Ended, {100, 100}, 2}, {TouchPhase::None, {0, 0}, 1},
        {TouchPhase::None, {0, 0}, 2},      {TouchPhase::None, {0, 0}, 2},
        {TouchPhase::None, {0, 0}, 0},      {TouchPhase::Began, {700, 700}, 1},
    };
    for (std::size_t frame = 0; frame < std::size(expected); ++frame) {
        SCOPED_TRACE(frame);
        frames(1);
        EXPECT_EQ(touchscreen().primaryTouchState().phase, expected[frame].primaryPhase);
        EXPECT_EQ(touchscreen().primaryTouchState().position, expected[frame].primaryPosition);
        EXPECT_EQ(EnhancedTouch::activeTouches().size(), expected[frame].active);
    }
    // Freed slots are taken again: the newest touch is in the first one.
    EXPECT_EQ(touchscreen().touchState(0).startPosition, (Vector2{700, 700}));
}

TEST_F(TouchTest, PerFingerTouchesNeedEnhancedTouchSwitchedOn) {
    play(InputScript().atFrame(0).touchBegin(0, {1, 1}), 1);
    // Asking twice while switched off must log one error, not one for each call.
    ScopedLogCapture capture;
    EXPECT_TRUE(EnhancedTouch::activeTouches().empty());
    EXPECT_TRUE(EnhancedTouch::activeTouches().empty());
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    EnhancedTouch::enable();
    // The finger went down before the switch was turned on and is found all the same.
    EXPECT_EQ(EnhancedTouch::activeTouches().size(), 1u);
    EnhancedTouch::disable();
    // The finger is still down, so an empty list here comes from the switch alone.
    EXPECT_TRUE(EnhancedTouch::activeTouches().empty());
}

}  // namespace
}  // namespace engine::testing
