/*
 * Checks the animator from parameters to poses by playing small controllers written as JSON inside
 * the tests. A typical test writes clips and a controller, gets an Animator from animated(), sets
 * parameters, runs frames, and then compares the current state, the recorded behaviour calls or a
 * bone's transform with worked values. The clip sampling tests build their curves in memory and
 * need no runtime. The loading tests hand in broken assets and look for a null result and for the
 * logged message that names the problem.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "animation_fixture.hpp"
#include "engine/animation/animation_clip.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"

namespace engine::testing {
namespace {

// Body: Idle -> Flinch on the trigger "Hit" while "Armed"; back when Flinch has played once.
// Face: Calm -> Startled on "Hit" while "Count" > 5.
constexpr const char* PARAMETERS = R"({"type": "AnimatorController",
  "parameters": [{"name": "Speed", "type": "float", "default": 1.5},
                 {"name": "Count", "type": "int", "default": 3},
                 {"name": "Armed", "type": "bool", "default": true},
                 {"name": "Hit", "type": "trigger"}],
  "layers": [
    {"name": "Body", "states": [
      {"name": "Idle", "clip": "Clips/Still", "transitions": [{"to": "Flinch", "duration": 0,
        "conditions": [{"parameter": "Hit", "mode": "if"}, {"parameter": "Armed", "mode": "if"}]}]},
      {"name": "Flinch", "clip": "Clips/Still",
       "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]}]},
    {"name": "Face", "states": [
      {"name": "Calm", "transitions": [{"to": "Startled", "duration": 0, "conditions": [
        {"parameter": "Hit", "mode": "if"}, {"parameter": "Count", "mode": "greater", "threshold": 5}]}]},
      {"name": "Startled"}]}]})";

// Puts the clip and the controller on disk before each test body; the animator itself is created
// in the body, so each test starts from the default values.
class AnimatorParameters : public AnimationTest {
  protected:
    void SetUp() override {
        write("Clips/Still", stillClip(1.0f, true));
        write("Controllers/Parameters", PARAMETERS);
    }
};

TEST_F(AnimatorParameters, StartAtTheirDefaultsAndKeepWhatIsSet) {
    Animator& animator = animated("Controllers/Parameters");
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 1.5f);
    EXPECT_EQ(animator.getInt("Count"), 3);
    EXPECT_TRUE(animator.getBool("Armed"));
    // A trigger has no default in the file and reads as false through getBool, which serves bools
    // and triggers alike.
    EXPECT_FALSE(animator.getBool("Hit"));

    animator.setFloat("Speed", -2.25f);
    animator.setInt("Count", 7);
    animator.setBool("Armed", false);
    // No frame runs between setting and resetting, so no transition can take the trigger and the
    // reads show the setters' work alone.
    animator.setTrigger("Hit");
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), -2.25f);
    EXPECT_EQ(animator.getInt("Count"), 7);
    EXPECT_FALSE(animator.getBool("Armed"));
    EXPECT_TRUE(animator.getBool("Hit"));
    animator.resetTrigger("Hit");
    EXPECT_FALSE(animator.getBool("Hit"));
}

TEST_F(AnimatorParameters, MisusedNamesWarnAndChangeNothing) {
    Animator& animator = animated("Controllers/Parameters");
    struct Misuse {
        const char* warning;
        std::function<void(Animator&)> act;
    };
    // Each setter meets either a name that does not exist or a parameter of another type. A
    // trigger can be read with getBool but not written with setBool, and a bool cannot be set as a
    // trigger. Reading a missing int warns as well and gives 0.
    const Misuse cases[] = {
        {"no parameter \"Missing\"", [](Animator& a) { a.setFloat("Missing", 1.0f); }},
        {"\"Count\" is not a float", [](Animator& a) { a.setFloat("Count", 9.0f); }},
        {"\"Speed\" is not an int", [](Animator& a) { a.setInt("Speed", 4); }},
        {"\"Hit\" is not a bool", [](Animator& a) { a.setBool("Hit", true); }},
        {"\"Armed\" is not a trigger", [](Animator& a) { a.setTrigger("Armed"); }},
        {"no parameter \"Missing\"", [](Animator& a) { EXPECT_EQ(a.getInt("Missing"), 0); }},
    };
    for (const Misuse& misuse : cases) {
        SCOPED_TRACE(misuse.warning);
        // A new capture for each case: two cases expect the same text about "Missing", and the
        // warning of the first must not satisfy the second.
        ScopedLogCapture capture;
        misuse.act(animator);
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Warning, misuse.warning));
    }
    // These are the defaults from the file, so neither the 9 meant for "Count" nor the 4 meant for
    // "Speed" got through.
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 1.5f);
    EXPECT_EQ(animator.getInt("Count"), 3);
    EXPECT_TRUE(animator.getBool("Armed"));
    EXPECT_FALSE(animator.getBool("Hit"));
}

TEST_F(AnimatorParameters, ATriggerIsConsumedByTheTransitionItFires) {
    Animator& animator = animated("Controllers/Parameters");
    frames(1);                    // enters the default states
    animator.setInt("Count", 9);  // the face would take the trigger too
    animator.setTrigger("Hit");
    // In this one frame both layers have a transition whose conditions hold, since 9 > 5. Body
    // comes first and uses the trigger up, so Face finds it unset and stays in Calm.
    frames(1);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Flinch"));
    EXPECT_TRUE(animator.currentStateInfo(1).isName("Calm"));
    EXPECT_FALSE(animator.getBool("Hit"));
}

TEST_F(AnimatorParameters, ATriggerWaitsForATransitionToTakeIt) {
    Animator& animator = animated("Controllers/Parameters");
    frames(1);
    animator.setBool("Armed", false);
    animator.setTrigger("Hit");
    // The transition needs "Hit" and "Armed" together. An attempt that fails on "Armed" must leave
    // the trigger set, however many frames go by. Face cannot take it either, because "Count" is
    // still 3.
    frames(10);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Idle"));
    EXPECT_TRUE(animator.getBool("Hit"));

    animator.setBool("Armed", true);
    // The trigger set ten frames earlier is still pending, so arming is enough to fire the
    // transition.
    frames(1);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Flinch"));
    EXPECT_FALSE(animator.getBool("Hit"));
}

TEST_F(AnimatorParameters, AResetTriggerFiresNothing) {
    Animator& animator = animated("Controllers/Parameters");
    frames(1);
    animator.setTrigger("Hit");
    // Set and reset between two frames: transitions are judged during a frame, so this trigger is
    // never seen.
    animator.resetTrigger("Hit");
    frames(3);
    EXPECT_TRUE(animator.currentStateInfo(0).isName("Idle"));
}

// Each case gets a controller of its own with one transition from A to B on the parameter "P", so
// ending in B means the condition held.
TEST_F(AnimationTest, EachConditionModeComparesAsItsNameSays) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool taken;
    };
    // These return a setter for a case. The value is captured by copy, because the setter runs
    // long after the call that made it has returned.
    const auto real = [](float v) { return [v](Animator& a) { a.setFloat("P", v); }; };
    const auto whole = [](int v) { return [v](Animator& a) { a.setInt("P", v); }; };
    const auto flag = [](bool v) { return [v](Animator& a) { a.setBool("P", v); }; };
    // Modes come in pairs, one value that passes and one that does not. For "greater" and "less"
    // the failing value is the threshold itself, which pins the comparison as strict: 0.5 is
    // neither greater nor less than 0.5.
    const Case cases[] = {
        {"float", "greater", 0.5f, real(0.6f), true}, {"float", "greater", 0.5f, real(0.5f), false},
        {"float", "less", 0.5f, real(0.4f), true},    {"float", "less", 0.5f, real(0.5f), false},
        {"int", "greater", 2, whole(3), true},        {"int", "greater", 2, whole(2), false},
        {"int", "less", 2, whole(1), true},           {"int", "less", 2, whole(2), false},
        {"int", "equals", 2, whole(2), true},         {"int", "equals", 2, whole(3), false},
        {"int", "notEqual", 2, whole(3), true},       {"int", "notEqual", 2, whole(2), false},
        {"bool", "if", 0, flag(true), true},          {"bool", "if", 0, flag(false), false},
        {"bool", "ifNot", 0, flag(false), true},      {"bool", "ifNot", 0, flag(true), false},
    };
    write("Clips/Still", stillClip(1.0f, true));
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = "Controllers/Condition" + std::to_string(index++);
        SCOPED_TRACE(path + ": " + c.type + " " + c.mode);
        // A bool starts as false, which would satisfy "ifNot" without any call to setBool.
        // Starting it at true makes the passing case depend on the value being set.
        const std::string defaultValue =
            std::string(c.type) == "bool" && std::string(c.mode) == "ifNot" ? R"(, "default": true)"
                                                                            : "";
        write(path, R"({"type": "AnimatorController",
            "parameters": [{"name": "P", "type": ")" +
                        std::string(c.type) + "\"" + defaultValue + R"(}],
            "layers": [{"name": "Base", "states": [
              {"name": "A", "clip": "Clips/Still", "transitions": [{"to": "B", "duration": 0,
                "conditions": [{"parameter": "P", "mode": ")" +
                        c.mode + R"(", "threshold": )" + std::to_string(c.threshold) + R"(}]}]},
              {"name": "B", "clip": "Clips/Still"}]}]})");
        Animator& animator = animated(path);
        ASSERT_TRUE(animator.controller());
        // A condition that did not resolve would also leave the animator in A, so the cases that
        // expect no transition need a controller free of errors.
        EXPECT_TRUE(animator.controller()->errors().empty());
        c.set(animator);
        // One frame to enter A and one to leave it.
        frames(2);
        EXPECT_EQ(animator.currentStateInfo().isName("B"), c.taken);
    }
}

// A bool starts the cast; its state's behaviour sees it enter, play and leave.
constexpr const char* CASTING = R"({"type": "AnimatorController",
  "parameters": [{"name": "Casting", "type": "bool"}],
  "layers": [{"name": "Base", "states": [
    {"name": "Idle", "clip": "Clips/Loop", "transitions": [{"to": "Cast", "duration": 0.1,
      "conditions": [{"parameter": "Casting", "mode": "if"}]}]},
    {"name": "Cast", "clip": "Clips/Cast", "behaviours": [{"type": "Recorder"}],
     "transitions": [{"to": "Idle", "duration": 0.1,
      "conditions": [{"parameter": "Casting", "mode": "ifNot"}]}]}]}]})";

TEST_F(AnimationTest, ABoolDrivenStateTellsItsBehaviourItsNormalisedTime) {
    // With this step the clip's second is 50 frames and a blend of 0.1 s is 5, which the counts
    // below rely on.
    constexpr float STEP = 0.02f;
    write("Clips/Loop", stillClip(2.0f, true));
    write("Clips/Cast", stillClip(1.0f, false));
    write("Controllers/Casting", CASTING);
    Animator& caster = animated("Controllers/Casting", "Caster");
    Animator& bystander = animated("Controllers/Casting", "Bystander");
    auto* recorder = caster.getBehaviour<RecordingBehaviour>();
    ASSERT_NE(recorder, nullptr);  // ready before the first frame, for components looking it up
    // Each animator has its own instance of the behaviour, although both play the same controller;
    // shared instances would mix the calls of two characters.
    ASSERT_NE(bystander.getBehaviour<RecordingBehaviour>(), recorder);

    frames(1, STEP);
    caster.setBool("Casting", true);
    // This frame starts the blend into Cast. The behaviour hears of the entry at once, with time
    // 0, and gets no update in the same frame, so there is exactly one call.
    frames(1, STEP);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].kind, 'e');
    EXPECT_EQ(recorder->calls[0].state, "Cast");
    EXPECT_EQ(recorder->calls[0].normalizedTime, 0.0f);
    const double entered = recorder->calls[0].at;

    // 50 steps of 0.02 s bring 50 updates, the last of them at the end of the clip.
    frames(50, STEP);  // a second of the one-second clip
    double releasedAfter = -1.0;
    float previous = 0.0f;
    for (std::size_t i = 1; i < recorder->calls.size(); ++i) {
        const RecordingBehaviour::Call& call = recorder->calls[i];
        ASSERT_EQ(call.kind, 'u');
        const double playing = call.at - entered;
        // Normalised time is the time played over the clip's length: 0.5 s into this clip is 0.5.
        // The division by 1.0 stands for that length.
        EXPECT_NEAR(call.normalizedTime, playing / 1.0, 1e-4);
        EXPECT_GT(call.normalizedTime, previous);
        previous = call.normalizedTime;
        // Finds the first update at or past 80 %. Forty steps of 0.02 add up to 0.8 with a
        // rounding error, so without the tolerance the match could come a frame late.
        if (releasedAfter < 0.0 && call.normalizedTime >= 0.8f - 1e-4f) {
            releasedAfter = playing;
        }
    }
    EXPECT_NEAR(releasedAfter, 0.8, 1e-3);  // 80 % of the normalised time at 80 % of the clip
    EXPECT_EQ(recorder->count('e'), 1);
    EXPECT_TRUE(bystander.getBehaviour<RecordingBehaviour>()->calls.empty());

    caster.setBool("Casting", false);
    const double switched = Time::time();
    // Fifteen frames are 0.3 s, well past the end of the blend, so a call made after the exit
    // would be recorded and noticed.
    frames(15, STEP);
    ASSERT_EQ(recorder->count('x'), 1);
    ASSERT_EQ(recorder->calls.back().kind, 'x');  // nothing after the exit
    // Updated while it blends out over 0.1 s, and left when the blend is over.
    EXPECT_NEAR(recorder->calls.back().at - switched, 0.1 + STEP, 1e-4);
    // The exit comes on the sixth frame after the release: one step in which the blend starts and
    // five that cover its 0.1 s, 0.12 s together. Five of these six frames bring an update, on top
    // of the 50 before.
    EXPECT_EQ(recorder->count('u'), 50 + 5);
    EXPECT_TRUE(caster.currentStateInfo().isName("Idle"));
}

// "AnimationTime" scales the cast, as do the state's own speed and the animator's playback speed.
TEST_F(AnimationTest, SpeedMultipliersScaleNormalisedTime) {
    constexpr float STEP = 0.01f;
    struct Case {
        float animationTime;
        float stateSpeed;
        float animatorSpeed;
        double seconds;  // to play the one-second clip once
    };
    // The seconds are 1 divided by the product of the three speeds: 2 * 1 * 2 = 4 gives 0.25 s,
    // and 0.5 * 1 * 1 gives 2 s.
    const Case cases[] = {
        {2.0f, 1.0f, 1.0f, 0.5}, {1.0f, 1.0f, 1.0f, 1.0},  {0.5f, 1.0f, 1.0f, 2.0},
        {1.0f, 2.0f, 1.0f, 0.5}, {2.0f, 1.0f, 2.0f, 0.25},
    };
    write("Clips/Loop", stillClip(2.0f, true));
    write("Clips/Cast", stillClip(1.0f, false));
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = "Controllers/Speed" + std::to_string(index++);
        SCOPED_TRACE(path);
        write(path, R"({"type": "AnimatorController",
            "parameters": [{"name": "Casting", "type": "bool"},
                           {"name": "AnimationTime", "type": "float", "default": 1}],
            "layers": [{"name": "Base", "states": [
              {"name": "Idle", "clip": "Clips/Loop", "transitions": [{"to": "Cast", "duration": 0,
                "conditions": [{"parameter": "Casting", "mode": "if"}]}]},
              {"name": "Cast", "clip": "Clips/Cast", "speedParameter": "AnimationTime",
               "speed": )" +
                        std::to_string(c.stateSpeed) +
                        R"(, "transitions": [{"to": "Done", "hasExitTime": true, "exitTime": 1,
                "duration": 0}]},
              {"name": "Done", "clip": "Clips/Loop"}]}]})");
        Animator& animator = animated(path);
        animator.setSpeed(c.animatorSpeed);
        frames(1, STEP);
        // Set while Idle plays, so the cast has its final speed from its first frame.
        animator.setFloat("AnimationTime", c.animationTime);
        animator.setBool("Casting", true);
        frames(1, STEP);
        ASSERT_TRUE(animator.currentStateInfo().isName("Cast"));
        // Taken after the frame that entered Cast, when the state's time is still 0, so the
        // entering frame is not counted as playing time.
        const double started = Time::time();
        frames(10, STEP);
        // Ten frames are 0.1 s: 0.4 of the cast when it takes 0.25 s, and 0.05 of it when it takes
        // 2 s.
        EXPECT_NEAR(animator.currentStateInfo().normalizedTime, 0.1 / c.seconds, 1e-4);
        // The state reports its own speed times its parameter and leaves the animator's playback
        // speed out. The last case reports 2 although it plays at 4.
        EXPECT_FLOAT_EQ(animator.currentStateInfo().speed, c.animationTime * c.stateSpeed);
        // Five seconds is more than twice the slowest case, so a cast that never finishes ends the
        // loop and fails the check below instead of hanging.
        while (!animator.currentStateInfo().isName("Done") && Time::time() - started < 5.0) {
            frames(1, STEP);
        }
        const double took = Time::time() - started;
        EXPECT_GE(took, c.seconds - 1e-4);
        // The exit is noticed when a frame is evaluated, so it may come up to one step after the
        // clip's end, but not before it.
        EXPECT_LE(took, c.seconds + STEP + 1e-4);
    }
}

TEST_F(AnimatorParameters, DampedFloatsConvergeWithoutOvershoot) {
    constexpr float STEP = 1.0f / 60.0f;
    Animator& animator = animated("Controllers/Parameters");
    for (float damping : {0.05f, 0.1f, 0.3f}) {
        SCOPED_TRACE(damping);
        // "Speed" is not set back between targets: each run starts where the last one ended. It
        // falls from 1.5 to 1, falls on to -1, and climbs again with the next damping, so both
        // directions are covered.
        for (float target : {1.0f, -1.0f}) {
            const float start = animator.getFloat("Speed");
            // Each damped call moves the value by one step, using the time passed in. No frames
            // run in this test, so the calls alone drive the motion.
            animator.setFloat("Speed", target, damping, STEP);
            const float first = animator.getFloat("Speed");
            EXPECT_NE(first, start);  // it moves, but does not jump
            EXPECT_NE(first, target);
            float previous = first;
            // Six damping times are allowed for settling: a damping of 0.1 s gives 0.6 s, about 36
            // steps of 1/60. The loop starts at 1 because the first call is already made.
            const int steps = static_cast<int>(std::ceil(6.0f * damping / STEP));
            for (int i = 1; i < steps; ++i) {
                animator.setFloat("Speed", target, damping, STEP);
                const float value = animator.getFloat("Speed");
                // Multiplying by the direction of travel lets one check serve rising and falling
                // runs. On the way from 1 to -1 the direction is -2, so a step from 0.5 to 0.4
                // gives 0.2, which is positive. The small negative limit allows for rounding once
                // the value has nearly settled.
                EXPECT_GE((value - previous) * (target - start), -1e-7f) << "turned back";
                EXPECT_GE((target - value) * (target - start), 0.0f) << "went past the target";
                previous = value;
            }
            EXPECT_NEAR(animator.getFloat("Speed"), target, 1e-3f);
        }
    }
}

// Two clips on a line, a third to the side: the blend puts the bone between them.
TEST_F(AnimationTest, BlendsWeighClipsByWhereTheParametersLie) {
    // The three clips differ in position or rotation, so the bone's pose shows how much of each
    // went into the blend.
    write("Clips/Still", R"({"type": "AnimationClip", "length": 1, "curves": [
        {"bone": "Bone", "times": [0], "positions": [[0, 0, 0]], "rotations": [[0, 0, 0]]}]})");
    write("Clips/Ahead", R"({"type": "AnimationClip", "length": 1, "curves": [
        {"bone": "Bone", "times": [0], "positions": [[0, 0, 2]], "rotations": [[0, 90, 0]]}]})");
    write("Clips/Aside", R"({"type": "AnimationClip", "length": 1, "curves": [
        {"bone": "Bone", "times": [0], "positions": [[3, 0, 0]], "rotations": [[0, 0, 0]]}]})");
    write("Controllers/Blend", R"({"type": "AnimatorController",
        "parameters": [{"name": "Turn", "type": "float"}, {"name": "Forward", "type": "float"}],
        "layers": [{"name": "Base", "states": [{"name": "Move", "blend": {"x": "Turn", "y": "Forward",
          "motions": [{"clip": "Clips/Still", "position": [0, 0]},
                      {"clip": "Clips/Ahead", "position": [0, 1]},
                      {"clip": "Clips/Aside", "position": [1, 0]}]}}]}]})");
    struct Case {
        float turn;
        float forward;
        Vector3 position;
        float yaw;
    };
    // Halfway to Ahead gives half its offset and half its turn: z 1 and 45 degrees. Halfway to
    // Aside gives x 1.5. "Forward" at 2 lies beyond the furthest clip and yields Ahead in full,
    // not twice its pose.
    const Case cases[] = {
        {0, 0, {0, 0, 0}, 0}, {0, 1, {0, 0, 2}, 90},      {0, 0.5f, {0, 0, 1}, 45},
        {1, 0, {3, 0, 0}, 0}, {0.5f, 0, {1.5f, 0, 0}, 0}, {0, 2, {0, 0, 2}, 90},
    };
    Animator& animator = animated("Controllers/Blend");
    // The clip's curves name the bone they move, so this child of the animator's object must carry
    // the same name. It is in place before the first frame runs.
    SceneObject& bone = runtime->createObject("Bone", &animator.object());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Turn " << c.turn << ", Forward " << c.forward);
        animator.setFloat("Turn", c.turn);
        animator.setFloat("Forward", c.forward);
        frames(1);
        EXPECT_TRUE(approxEqual(bone.transform().localPosition(), c.position, 1e-4f))
            << bone.transform().localPosition();
        EXPECT_TRUE(
            approxEqual(bone.transform().localRotation(), Quaternion::euler(0, c.yaw, 0), 1e-4f));
    }
}

// A masked upper layer overrides only its bones, by its weight.
TEST_F(AnimationTest, UpperLayersOverrideTheirMaskedBonesByWeight) {
    write("Clips/Stand", R"({"type": "AnimationClip", "length": 1, "curves": [
        {"bone": "Arm", "times": [0], "positions": [[0, 0, 0]]},
        {"bone": "Leg", "times": [0], "positions": [[0, 0, 0]]}]})");
    // Raise moves both bones on purpose: the mask has to hold the leg back, since the clip itself
    // would lift it.
    write("Clips/Raise", R"({"type": "AnimationClip", "length": 1, "curves": [
        {"bone": "Arm", "times": [0], "positions": [[0, 2, 0]]},
        {"bone": "Leg", "times": [0], "positions": [[0, 2, 0]]}]})");
    write("Controllers/Layers", R"({"type": "AnimatorController", "layers": [
        {"name": "Base", "states": [{"name": "Stand", "clip": "Clips/Stand"}]},
        {"name": "Arms", "weight": 1, "mask": ["Arm"],
         "states": [{"name": "Raise", "clip": "Clips/Raise"}]}]})");
    Animator& animator = animated("Controllers/Layers");
    SceneObject& arm = runtime->createObject("Arm", &animator.object());
    SceneObject& leg = runtime->createObject("Leg", &animator.object());
    for (float weight : {1.0f, 0.25f, 0.0f}) {
        SCOPED_TRACE(weight);
        // This replaces the weight of 1 from the file. At 0.25 the arm lies a quarter of the way
        // from 0 to 2, at 0.5; at 0 the base layer's pose is left as it was.
        animator.setLayerWeight(animator.layerIndex("Arms"), weight);
        frames(1);
        EXPECT_NEAR(arm.transform().localPosition().y, 2.0f * weight, 1e-5f);
        // Compared exactly, because a masked-out bone must get nothing at all from the layer, not
        // merely very little.
        EXPECT_EQ(leg.transform().localPosition().y, 0.0f);
    }
}

TEST(AnimationClipSampling, TimesThatAreNotNumbersHoldTheFirstKey) {
    BoneCurve curve;
    curve.bone = "Bone";
    // Three different keys per channel, so first, middle and last can be told apart in the result.
    curve.times = {0.0f, 1.0f, 2.0f};
    curve.positions = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    curve.rotations = {Quaternion::euler(0, 10, 0), Quaternion::euler(0, 20, 0),
                       Quaternion::euler(0, 30, 0)};
    curve.scales = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    AnimationClip clip;
    clip.curves.push_back(curve);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every ordered comparison with NaN is false, so a search through the key times gets no usable
    // answer from one. The first key is the defined result.
    EXPECT_EQ(curve.samplePosition(nan), curve.positions.front());
    EXPECT_EQ(curve.sampleRotation(nan), curve.rotations.front());
    EXPECT_EQ(curve.sampleScale(nan), curve.scales.front());
    // Infinity, unlike NaN, can be compared: it lies past the last time and holds the last key.
    EXPECT_EQ(curve.samplePosition(std::numeric_limits<float>::infinity()), curve.positions.back());
    for (const bool loop : {true, false}) {
        clip.loop = loop;
        // A clip turns infinite and undefined times into 0 whether it loops or not. A finite time
        // past the end of a clip that does not loop would hold the end instead.
        EXPECT_EQ(clip.clipTime(inf), 0.0f);
        EXPECT_EQ(clip.clipTime(-inf), 0.0f);
        EXPECT_EQ(clip.clipTime(std::numeric_limits<double>::quiet_NaN()), 0.0f);
    }
}

TEST(AnimationClipSampling, InterpolatesBetweenKeysAndWrapsOrHolds) {
    AnimationClip clip;
    clip.length = 2.0f;
    BoneCurve curve;
    curve.bone = "Bone";
    // The clip is 2 s long with a key each second, so normalised times must be doubled before they
    // are looked up.
    curve.times = {0.0f, 1.0f, 2.0f};
    curve.positions = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
    curve.rotations = {Quaternion::identity(), Quaternion::euler(0, 90, 0),
                       Quaternion::euler(0, 90, 0)};
    clip.curves.push_back(curve);
    struct Case {
        bool loop;
        double normalizedTime;
        Vector3 position;
        float yaw;
    };
    // At 0.25 the clip is 0.5 s in, midway between the first two keys: x 1 and 45 degrees. At 0.75
    // it is 1.5 s in, midway between the last two: y 2. Past the end, 1.25 wraps round to 0.25
    // when looping and otherwise stays on the last key; -1 stays on the first.
    const Case cases[] = {
        {true, 0.25, {1, 0, 0}, 45},  {true, 0.75, {2, 2, 0}, 90},  {true, 1.25, {1, 0, 0}, 45},
        {false, 0.25, {1, 0, 0}, 45}, {false, 1.25, {2, 4, 0}, 90}, {false, -1.0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.loop ? "looping" : "once") << " at " << c.normalizedTime);
        clip.loop = c.loop;
        const float time = clip.clipTime(c.normalizedTime);
        EXPECT_TRUE(approxEqual(clip.curves[0].samplePosition(time), c.position, 1e-5f));
        EXPECT_TRUE(approxEqual(clip.curves[0].sampleRotation(time), Quaternion::euler(0, c.yaw, 0),
                                1e-5f));
    }
}

TEST_F(AnimationTest, AControllerFileWhoseNamesDoNotResolveIsRefusedWhole) {
    write("Clips/Still", stillClip(1.0f, true));
    // Four separate faults: a default state that does not exist, a transition to a missing state,
    // a condition on a missing parameter, and a mode that does not fit a trigger.
    write("Controllers/Bad", R"({"type": "AnimatorController",
        "parameters": [{"name": "Go", "type": "trigger"}],
        "layers": [{"name": "Base", "defaultState": "Nowhere", "states": [
          {"name": "A", "clip": "Clips/Still", "transitions": [
            {"to": "Missing", "conditions": [{"parameter": "Go", "mode": "if"}]},
            {"to": "A", "conditions": [{"parameter": "Gone", "mode": "if"}]},
            {"to": "A", "conditions": [{"parameter": "Go", "mode": "greater"}]}]}]}]})");
    ScopedLogCapture capture;
    EXPECT_EQ(controller("Controllers/Bad"), nullptr);
    // All the problems arrive in a single error together with the file's name, so one attempt to
    // load shows everything that is wrong.
    ASSERT_EQ(capture.sink().count(LogSeverity::Error), 1u);
    for (const char* problem :
         {"Controllers/Bad.json", "no default state \"Nowhere\"", "to \"Missing\": no such state",
          "no parameter \"Gone\"", "\"Go\" does not suit its type"}) {
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, problem)) << problem;
    }
}

// Built in code, a controller resolves when first played: its bad names are reported then, once
// for all the animators that share it, and the rest of it plays.
TEST_F(AnimationTest, BadNamesOfAControllerBuiltInCodeAreReportedOnce) {
    auto built = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    layer.name = "Base";
    layer.defaultState = "Nowhere";
    AnimatorState state;
    state.name = "A";
    AnimatorTransition transition;
    transition.to = "Missing";
    transition.hasExitTime = true;
    state.transitions.push_back(transition);
    layer.states.push_back(state);
    built->layers.push_back(layer);
    ScopedLogCapture capture;
    std::vector<Animator*> animators;
    for (int i = 0; i < 2; ++i) {
        animators.push_back(&runtime->createObject("Character").addComponent<Animator>());
        // Both animators get the same controller object, which is what makes a repeated report
        // possible.
        animators.back()->setController(built);
    }
    frames(2);
    // One error for each of the two bad names. Reporting per animator would give four.
    EXPECT_EQ(capture.sink().count(LogSeverity::Error), 2u);
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "no default state \"Nowhere\""));
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, "to \"Missing\": no such state"));
    for (Animator* animator : animators) {
        // With no usable default state the layer still starts, in "A", the one state it has.
        EXPECT_TRUE(animator->currentStateInfo().isName("A"));
    }
}

TEST_F(AnimationTest, AssetsThatFailTheirChecksAreRefusedNamingTheFile) {
    enum class Kind { Clip, Controller, Mesh, Rig };
    struct Case {
        const char* what;
        Kind kind;
        std::string file;
        const char* mentions;
    };
    // The heads are unfinished JSON; each case appends its faulty part and the closing brackets,
    // so the fault is the one thing that differs from a good file.
    const std::string clipHead = R"({"type": "AnimationClip", )";
    const std::string meshHead =
        R"({"type": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], )";
    const std::string stateHead = R"({"type": "AnimatorController", "layers": [{"name": "Base",
        "states": [{"name": "Run", "clip": "Clips/Still", )";
    // 1e39 is a fine double but exceeds the largest float, about 3.4e38. Indices count from zero,
    // so 3 is one past a mesh of three vertices and 1 is one past a single bone. 4294967296 is 2
    // to the power of 32, which cut down to 32 bits would turn into a valid-looking 0.
    const Case cases[] = {
        {"clip length beyond a float", Kind::Clip, clipHead + R"("length": 1e39})", "\"length\""},
        {"clip length of zero", Kind::Clip, clipHead + R"("length": 0})", "positive"},
        {"key times out of order", Kind::Clip,
         clipHead + R"("curves": [{"bone": "Hips", "times": [0, 2, 1],
             "positions": [[0, 0, 0], [0, 0, 0], [0, 0, 0]]}]})",
         "ascending"},
        {"fewer keys than times", Kind::Clip,
         clipHead + R"("curves": [{"bone": "Hips", "times": [0, 1], "positions": [[0, 0, 0]]}]})",
         "one key per time"},
        {"state speed beyond a float", Kind::Controller, stateHead + R"("speed": 1e39}]}]})",
         "\"speed\""},
        {"triangle past the vertices", Kind::Mesh, meshHead + R"("triangles": [0, 1, 3]})",
         "vertex 3 of 3"},
        {"weight on a bone that does not exist", Kind::Mesh,
         meshHead + R"("boneNames": ["Hips"], "bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]],
             "boneWeights": [[0, 1], [0, 1], [1, 1]]})",
         "bone 1 of 1"},
        {"bone index beyond an int", Kind::Mesh,
         meshHead + R"("boneWeights": [[4294967296, 1], [0, 1], [0, 1]]})", "out of range"},
        {"bone before its parent", Kind::Rig,
         R"({"type": "Avatar", "bones": [{"name": "Spine", "parent": "Hips"}, {"name": "Hips"}]})",
         "not listed before it"},
    };
    // The controller case refers to this clip, so its refusal must come from the speed and not
    // from a missing file.
    write("Clips/Still", stillClip(1.0f, true));
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "Bad/Asset" + std::to_string(index++);
        write(path, c.file);
        ScopedLogCapture capture;
        bool loaded = true;
        // The type is a template argument of loadConfig and has to be chosen at compile time,
        // hence a branch for each kind.
        switch (c.kind) {
            case Kind::Clip:
                loaded = resources().loadConfig<AnimationClip>(path) != nullptr;
                break;
            case Kind::Controller:
                loaded = resources().loadConfig<AnimatorController>(path) != nullptr;
                break;
            case Kind::Mesh:
                loaded = resources().loadConfig<Mesh>(path) != nullptr;
                break;
            case Kind::Rig:
                loaded = resources().loadConfig<Avatar>(path) != nullptr;
                break;
        }
        EXPECT_FALSE(loaded);
        // An assertion, because the next line reads the first entry and needs one to exist.
        ASSERT_EQ(capture.sink().count(LogSeverity::Error), 1u);
        const std::string message = capture.sink().entries()[0].message;
        // The file's name lets someone find the bad asset; the second text shows it was refused
        // for the intended fault and not for a slip in the JSON.
        EXPECT_NE(message.find(path + ".json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
}

// A speed parameter set to something absurd would carry the state's time past the numbers, and
// a lookup at such a time found no key to stop at.
TEST_F(AnimationTest, AnAbsurdSpeedHoldsTheStateInsteadOfLosingItsTime) {
    write("Clips/Walk", R"({"type": "AnimationClip", "length": 1, "curves": [{"bone": "Hips",
        "times": [0, 0.5, 1], "positions": [[0, 0, 0], [0, 1, 0], [0, 0, 0]]}]})");
    write("Controllers/Fast", R"({"type": "AnimatorController",
        "parameters": [{"name": "Pace", "type": "float", "default": 1}],
        "layers": [{"name": "Base", "states": [
          {"name": "Walk", "clip": "Clips/Walk", "speedParameter": "Pace", "speed": 3e38}]}]})");
    Animator& animator = animated("Controllers/Fast");
    SceneObject& hips = runtime->createObject("Hips", &animator.object());
    // The state's own speed is still a finite float here, since "Pace" is 1. These frames play
    // before the product of the two goes out of range.
    frames(2);
    // 3e38 times 3e38 is far beyond the largest float, so in float arithmetic the product becomes
    // infinite.
    animator.setFloat("Pace", 3e38f);
    frames(3);
    EXPECT_TRUE(std::isfinite(animator.currentStateInfo().normalizedTime));
    const Vector3 held = hips.transform().localPosition();
    EXPECT_TRUE(std::isfinite(held.y));
    // The clip moves the hips between heights 0 and 1, so a pose taken from its keys must lie in
    // that range, wherever the time was held.
    EXPECT_GE(held.y, 0.0f);
    EXPECT_LE(held.y, 1.0f);
}

TEST_F(AnimationTest, AnUnknownBehaviourTypeFailsTheControllerFile) {
    write("Controllers/Unknown", R"({"type": "AnimatorController", "layers": [{"name": "Base",
        "states": [{"name": "A", "behaviours": [{"type": "NoSuchBehaviour"}]}]}]})");
    ScopedLogCapture capture;
    // One unknown behaviour is enough to refuse the whole controller, so the types must be
    // registered before a controller that names them is loaded.
    EXPECT_FALSE(controller("Controllers/Unknown"));
    EXPECT_TRUE(
        capture.sink().contains(LogSeverity::Error, "no state behaviour type \"NoSuchBehaviour\""));
}

}  // namespace
}  // namespace engine::testing
