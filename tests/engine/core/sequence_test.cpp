/*
 * Checks how sequences, coroutines started on a component, wait, resume, nest and stop. A sequence
 * runs inside startSequence() up to its first wait; after that the runtime resumes it during
 * frames, so tests alternate starting, stopping or changing the time scale with frames() and read
 * the Sequencer's journal to see how far a body got. A handle tells whether its sequence is still
 * running and can stop it, and runningCount() shows whether one is left behind.
 */
#include <gtest/gtest.h>

#include "../engine_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "test_copier.hpp"

namespace engine::testing {
namespace {

// A component whose sequences write what happened into a journal.
class Sequencer : public Component {
  public:
    std::vector<std::string> journal;
    SequenceHandle handle;
    bool noteLateUpdates = false;

    // The text is taken by value so that it lives in the coroutine frame; a reference to the
    // caller's temporary would dangle after the first wait.
    Sequence waitThenNote(std::string what, float seconds, bool real) {
        if (real) {
            co_await waitRealSeconds(seconds);
        } else {
            co_await waitSeconds(seconds);
        }
        journal.push_back(std::move(what));
    }
    // Never ends by itself. It notes before it waits, so starting it gives one entry and a frame
    // one more; tests count the entries to see when it stopped.
    Sequence loop(std::string what) {
        while (true) {
            journal.push_back(what);
            co_await nextFrame();
        }
    }

  protected:
    void lateUpdate() override {
        if (noteLateUpdates) {
            journal.push_back("late");
        }
    }
};

class SequenceTest : public EngineTest {
  protected:
    Sequencer& sequencer = main.createObject("s").addComponent<Sequencer>();
};

TEST_F(SequenceTest, TimeScaleZeroFreezesGameTimeWaitsButNotRealTimeWaits) {
    sequencer.startSequence(sequencer.waitThenNote("game", 0.5f, false));
    sequencer.startSequence(sequencer.waitThenNote("real", 0.5f, true));
    // Sixty frames pass 1 s of real time and no game time. Then 29 frames give about 0.48 s of
    // game time, short of 0.5 s, and 31 about 0.52 s, past it.
    Time::setTimeScale(0.0f);
    frames(60);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"real"}));
    Time::setTimeScale(1.0f);
    frames(29);
    EXPECT_EQ(sequencer.journal.size(), 1u);
    frames(2);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"real", "game"}));
}

TEST_F(SequenceTest, GameTimeWaitFollowsTheTimeScale) {
    Time::setTimeScale(2.0f);
    sequencer.startSequence(sequencer.waitThenNote("done", 1.0f, false));
    frames(29);
    EXPECT_TRUE(sequencer.journal.empty());
    frames(2);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"done"}));
}

TEST_F(SequenceTest, SequenceRunsToItsFirstWaitAtOnceAndThenOncePerFrame) {
    sequencer.handle = sequencer.startSequence(sequencer.loop("tick"));
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"tick"}));
    sequencer.noteLateUpdates = true;
    frames(2);
    EXPECT_EQ(sequencer.journal,
              (std::vector<std::string>{"tick", "tick", "late", "tick", "late"}));
    EXPECT_TRUE(sequencer.handle.running());
}

TEST_F(SequenceTest, EndOfFrameWaitResumesAfterLateUpdates) {
    auto atEnd = [](Sequencer& self) -> Sequence {
        co_await endOfFrame();
        self.journal.push_back("end");
    };
    sequencer.noteLateUpdates = true;
    sequencer.startSequence(atEnd(sequencer));
    frames(1);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"late", "end"}));
}

TEST_F(SequenceTest, StoppingByHandleIsImmediateAndIdempotent) {
    sequencer.handle = sequencer.startSequence(sequencer.loop("tick"));
    SequenceHandle& handle = sequencer.handle;
    handle.stop();
    EXPECT_FALSE(handle.running());
    handle.stop();
    frames(3);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"tick"}));
    EXPECT_EQ(runtime->sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheObjectStopsItsSequences) {
    SceneObject& parent = main.createObject("parent");
    Sequencer& child = main.createObject("child", &parent).addComponent<Sequencer>();
    SequenceHandle deactivated = child.startSequence(child.loop("child"));
    parent.setActive(false);
    EXPECT_FALSE(deactivated.running());
    // Stopping is final: reactivating the parent does not revive the loop, whose one entry dates
    // from its start.
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(child.journal, (std::vector<std::string>{"child"}));  // not resumed

    SequenceHandle destroyed = child.startSequence(child.loop("again"));
    runtime->destroyImmediate(parent);
    EXPECT_FALSE(destroyed.running());
    EXPECT_EQ(runtime->sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DisablingTheComponentAloneKeepsItsSequences) {
    sequencer.handle = sequencer.startSequence(sequencer.loop("tick"));
    // Sequences depend on the object being active, not on the component being enabled, so the loop
    // still gets its entry in the next frame.
    sequencer.setEnabled(false);
    frames(1);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"tick", "tick"}));
}

TEST_F(SequenceTest, CannotStartOnAnInactiveObject) {
    sequencer.object().setActive(false);
    // Calling loop() runs none of its body, and startSequence() refuses the inactive object, so
    // even the entry before the first wait is absent.
    SequenceHandle handle = sequencer.startSequence(sequencer.loop("tick"));
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(sequencer.journal.empty());
}

TEST_F(SequenceTest, ConditionWaitsCheckOncePerFrame) {
    bool open = false;
    int checks = 0;
    // The coroutine reads its captures from the lambda object, so gate must stay alive, with open
    // and checks, while the sequence can still resume.
    auto gate = [&](Sequencer& self) -> Sequence {
        co_await waitUntil([&] {
            ++checks;
            return open;
        });
        self.journal.push_back("open");
        co_await waitWhile([&] { return open; });
        self.journal.push_back("closed");
    };
    sequencer.startSequence(gate(sequencer));
    frames(3);
    EXPECT_EQ(checks, 4);  // once at the start, then once a frame
    // The coming frame ends the first wait and notes open, then waitWhile() holds since open is
    // still true; the frame after finds it false and notes closed.
    open = true;
    frames(1);
    open = false;
    frames(1);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"open", "closed"}));
}

TEST_F(SequenceTest, AwaitingANestedSequenceResumesWhenItFinishes) {
    auto inner = [](Sequencer& self) -> Sequence {
        self.journal.push_back("inner start");
        co_await waitSeconds(0.1f);
        self.journal.push_back("inner end");
    };
    auto outer = [&inner](Sequencer& self) -> Sequence {
        self.journal.push_back("outer start");
        co_await inner(self);
        self.journal.push_back("outer end");
    };
    sequencer.handle = sequencer.startSequence(outer(sequencer));
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"outer start", "inner start"}));
    frames(10);
    EXPECT_EQ(sequencer.journal,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_FALSE(sequencer.handle.running());
}

TEST_F(SequenceTest, StoppingTheOuterSequenceStopsTheNestedOne) {
    auto outer = [](Sequencer& self) -> Sequence { co_await self.loop("inner"); };
    sequencer.handle = sequencer.startSequence(outer(sequencer));
    EXPECT_EQ(runtime->sequences().runningCount(), 2u);
    sequencer.handle.stop();
    EXPECT_EQ(runtime->sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, SequenceStoppingItselfEndsAtItsNextWait) {
    auto selfStopping = [](Sequencer& self) -> Sequence {
        // Without this wait the body would run inside startSequence(), before handle is assigned,
        // and stop() would act on an empty handle.
        co_await nextFrame();
        // Stopping from inside cannot cut the body short: it runs on to its next wait, so the
        // entry below is still written and the last one is not.
        self.handle.stop();
        self.journal.push_back("after stop");
        co_await nextFrame();
        self.journal.push_back("never");
    };
    sequencer.handle = sequencer.startSequence(selfStopping(sequencer));
    frames(3);
    EXPECT_EQ(sequencer.journal, (std::vector<std::string>{"after stop"}));
    EXPECT_EQ(runtime->sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, CopiedComponentDoesNotShareRunningSequences) {
    TestCopier copier;
    // No field function is given, so the copy is a fresh Sequencer with an empty handle and
    // journal.
    copier.add<Sequencer>();
    sequencer.handle = sequencer.startSequence(sequencer.loop("tick"));
    SceneObject* copy = runtime->instantiate(sequencer.object());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->getComponent<Sequencer>()->handle.running());
    EXPECT_TRUE(sequencer.handle.running());
}

TEST_F(SequenceTest, ExceptionInASequenceIsLoggedAndEndsOnlyThatSequence) {
    auto failing = []() -> Sequence {
        // The wait moves the throw out of startSequence() and into a frame, where it must not keep
        // the loop from running.
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    ScopedLogCapture capture;
    SequenceHandle handle = sequencer.startSequence(failing());
    sequencer.handle = sequencer.startSequence(sequencer.loop("tick"));
    frames(2);
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(sequencer.handle.running());
    EXPECT_TRUE(capture.sink().contains(LogSeverity::Exception, "boom"));
}

}  // namespace
}  // namespace engine::testing
