/*
 * Checks how an animator turns the movement of a clip's root bone into movement of the whole
 * object, while the pose holds that bone in place. The fixture writes a walk clip and a one-state
 * controller as JSON, then builds an animated object with a child that plays the root bone. Each
 * test spends one frame entering the state, steps a known number of frames, and compares the
 * animator's deltas, the object's transform and the bone's local pose with values worked out from
 * the clip.
 */
#include <gtest/gtest.h>

#include "animation_fixture.hpp"

namespace engine::testing {
namespace {

// The hips walk 1.5 m forward per one-second loop, bobbing down halfway.
constexpr const char* WALK = R"({"type": "AnimationClip", "length": 1, "loop": true,
  "rootMotion": true, "rootBone": "Hips", "curves": [{"bone": "Hips", "times": [0, 0.5, 1],
  "positions": [[0, 0.9, 0], [0, 0.85, 0.75], [0, 0.9, 1.5]]}]})";

// Fifty of these steps make one second, which is exactly one loop of the clips used here.
constexpr float STEP = 0.02f;

// Takes the root motion itself, as a physics-driven character would.
class MotionTaker : public Component, public RootMotionReceiver {
  public:
    int calls = 0;
    Vector3 taken;
    void onAnimatorMove(Animator& animator) override {
        // Calls and distance are kept apart because a call may carry a zero delta, as on the frame
        // that enters the walk.
        ++calls;
        taken += animator.deltaPosition();
    }
};

class RootMotion : public AnimationTest {
  protected:
    void SetUp() override {
        write("Clips/Walk", WALK);
        write("Controllers/Walk", R"({"type": "AnimatorController", "layers": [{"name": "Base",
            "states": [{"name": "Walk", "clip": "Clips/Walk"}]}]})");
    }
    // Standing at (2, 0, 3), facing +X.
    Animator& walker() {
        // The controller file must exist by now, which is why SetUp writes it first.
        Animator& animator = animated("Controllers/Walk");
        // A yaw of 90 degrees turns +Z into +X, so the clip's 1.5 m along Z must come out as 1.5 m
        // along world X. A delta left in clip space would show up on the wrong axis.
        animator.transform().setPositionAndRotation({2, 0, 3}, Quaternion::euler(0, 90, 0));
        // The name has to match the clip's rootBone and curve, since the clip refers to its bone
        // by name.
        hips = &runtime->createObject("Hips", &animator.object());
        hips->transform().setLocalPosition({0, 0.9f, 0});
        return animator;
    }
    SceneObject* hips = nullptr;
};

// Compares every single frame rather than the total, so a jump at the loop's end cannot be hidden
// by later frames.
TEST_F(RootMotion, TheDeltaIsTheRootsWalkTurnedIntoWorldSpace) {
    Animator& animator = walker();
    frames(1, STEP);  // enters the walk
    // 1.4 s: past the loop's end, where the clip jumps back but the walk goes on.
    for (int i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        frames(1, STEP);
        // At 1.5 m per second a 0.02 s frame covers 0.03 m. The frame that crosses the loop's end
        // must give the same, although the clip's own position falls from 1.5 back to 0 there.
        EXPECT_TRUE(approxEqual(animator.deltaPosition(), {1.5f * STEP, 0, 0}, 1e-4f))
            << animator.deltaPosition();
        EXPECT_TRUE(approxEqual(animator.velocity(), {1.5f, 0, 0}, 5e-3f));
        // The pose keeps the hips over the object and the bob in the pose.
        const Vector3 pinned = hips->transform().localPosition();
        EXPECT_NEAR(pinned.x, 0.0f, 1e-5f);
        EXPECT_NEAR(pinned.z, 0.0f, 1e-4f);
        const float phase = animator.currentStateInfo().normalizedTime;
        const float cycle = phase - std::floor(phase);
        // The bob is a triangle wave between the keys: 0.9 at cycle 0, 0.875 at 0.25, 0.85 at 0.5
        // and back to 0.9 at 1.
        EXPECT_NEAR(pinned.y, 0.9f - 0.05f * (1.0f - std::fabs(2.0f * cycle - 1.0f)), 1e-4f);
    }
    // The walk has no rotation curve, so no turn may appear.
    EXPECT_TRUE(approxEqual(animator.deltaRotation(), Quaternion::identity(), 1e-6f));
}

// Root motion reaches the object only when it is switched on and no enabled receiver is present.
// An enabled receiver is called whether the switch is on or off.
TEST_F(RootMotion, AReceiverReplacesTheDefaultApplication) {
    enum class Receiver { None, Enabled, Disabled };
    struct Case {
        const char* name;
        bool applyRootMotion;
        Receiver receiver;
        bool objectMoves;
    };
    const Case cases[] = {
        {"applied", true, Receiver::None, true},
        {"switched off", false, Receiver::None, false},
        {"taken by the receiver", true, Receiver::Enabled, false},
        {"taken while switched off", false, Receiver::Enabled, false},
        {"a disabled receiver takes nothing", true, Receiver::Disabled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator& animator = walker();
        animator.setApplyRootMotion(c.applyRootMotion);
        MotionTaker* taker = nullptr;
        if (c.receiver != Receiver::None) {
            taker = &animator.object().addComponent<MotionTaker>();
            taker->setEnabled(c.receiver == Receiver::Enabled);
        }
        // This frame enters the walk and adds no distance, but a receiver is already called on it.
        // That gives 51 calls for 50 frames of walking, and 50 times 0.03 m is 1.5 m.
        frames(1, STEP);
        frames(50, STEP);  // one second of walking
        const Vector3 moved = animator.transform().position() - Vector3{2, 0, 3};
        EXPECT_TRUE(
            approxEqual(moved, c.objectMoves ? Vector3{1.5f, 0, 0} : Vector3::zero(), 1e-3f))
            << moved;
        if (c.receiver == Receiver::Enabled) {
            EXPECT_EQ(taker->calls, 51);
            EXPECT_TRUE(approxEqual(taker->taken, {1.5f, 0, 0}, 1e-3f)) << taker->taken;
        } else if (taker) {
            EXPECT_EQ(taker->calls, 0);
        }
        // Every row builds its own walker, so the old one goes at once. The taker belongs to it
        // and must not be read after this.
        runtime->destroyImmediate(animator.object());
    }
}

// The clip has no positions, so only the rotation half of root motion is at work.
TEST_F(RootMotion, ATurningClipTurnsTheObject) {
    // A quarter turn to the right per second, on the spot.
    write("Clips/Turn", R"({"type": "AnimationClip", "length": 1, "loop": true,
        "rootRotation": true, "rootBone": "Hips", "curves": [{"bone": "Hips", "times": [0, 1],
        "rotations": [[0, 0, 0], [0, 90, 0]]}]})");
    write("Controllers/Turn", R"({"type": "AnimatorController", "layers": [{"name": "Base",
        "states": [{"name": "Turn", "clip": "Clips/Turn"}]}]})");
    Animator& animator = animated("Controllers/Turn");
    animator.setApplyRootMotion(true);
    SceneObject& bone = runtime->createObject("Hips", &animator.object());
    frames(1, STEP);
    frames(75, STEP);  // 1.5 s: across the loop's end
    // 90 degrees per second over 0.02 s is 1.8 degrees a frame, and 75 such frames add up to the
    // 135 degrees expected of the object below.
    EXPECT_TRUE(approxEqual(animator.deltaRotation(), Quaternion::euler(0, 90 * STEP, 0), 1e-5f));
    EXPECT_TRUE(approxEqual(animator.transform().rotation(), Quaternion::euler(0, 135, 0), 1e-3f))
        << animator.transform().eulerAngles();
    // The turn went to the object; the hips keep facing the object's way.
    EXPECT_TRUE(approxEqual(bone.transform().localRotation(), Quaternion::identity(), 1e-5f));
}

}  // namespace
}  // namespace engine::testing
