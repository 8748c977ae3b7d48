/*
 * Drives CharacterAIController with scripted movers and checks which of them run: at the start the
 * first by order whose condition holds, later those whose condition holds when a running one gives
 * up, and a forced one alone. The tests flip a mover's condition, let frames pass, then read the
 * enabled flags and the counted calls. The last test puts a bot together from health, animator,
 * agent, attack and checker components and follows what its death switches off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/target_checker.hpp"
#include "ai_fixture.hpp"

namespace arena::testing {
namespace {

using ReviVar::Engines::RizaDed::AICharacterMover;
using ReviVar::Engines::RizaDed::BotAttackController;

// A mover whose condition the test sets; it counts what the controller does to it.
class FakeMover : public AICharacterMover {
  public:
    // Written by the test between frames and handed to the controller as the answer of
    // Condition().
    bool condition = false;
    int enables = 0;
    int disables = 0;
    int moves = 0;

    bool Condition() override { return condition; }
    // The base call keeps Enabled() truthful. The counter goes up on each call, even for a mover
    // that already runs, so a needless restart by the controller shows up in the tests.
    void Enable() override {
        AICharacterMover::Enable();
        ++enables;
    }
    void Disable() override {
        AICharacterMover::Disable();
        ++disables;
    }
    // Goes nowhere; the count tells in how many frames the controller drove this mover.
    void Move() override { ++moves; }
};

class ControllerTest : public AiTest {
  protected:
    struct Spec {
        int order;
        bool condition;
        bool forced = false;
    };
    // A bot whose controller lists movers in the given order.
    std::vector<FakeMover*> bot(const std::vector<Spec>& specs) {
        SceneObject& object = scene().createObject("Bot");
        // Kept inactive while it is put together, so the controller does not start before its list
        // of movers is complete.
        object.setActive(false);
        std::vector<FakeMover*> movers;
        controller = &object.addComponent<CharacterAIController>();
        for (const Spec& spec : specs) {
            auto& mover = object.addComponent<FakeMover>();
            mover.order = spec.order;
            mover.condition = spec.condition;
            mover.isForcedInvoke = spec.forced;
            controller->aICharacterMovers.emplace_back(&mover);
            movers.push_back(&mover);
        }
        object.setActive(true);
        // In the order of the specs, which need not be the order the controller sorts them into.
        // The movers belong to the bot's object.
        return movers;
    }
    static std::vector<bool> enabled(const std::vector<FakeMover*>& movers) {
        std::vector<bool> result;
        for (const FakeMover* mover : movers) {
            result.push_back(mover->Enabled());
        }
        return result;
    }
    CharacterAIController* controller = nullptr;
};

TEST_F(ControllerTest, AtStartOnlyTheFirstByOrderWhoseConditionHoldsRuns) {
    // Sorted by order, the list positions read 1, 2, 3, 0. Position 1 comes first but its
    // condition is false, so position 2 runs, and 3 and 0 stay off although their conditions hold.
    const auto movers = bot({{2, true}, {0, false}, {1, true}, {1, true}});
    frames(1);
    const auto& sorted = controller->SortedAI();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].get(), movers[1]);
    EXPECT_EQ(sorted[1].get(), movers[2]);  // equal orders keep their list order
    EXPECT_EQ(sorted[2].get(), movers[3]);
    EXPECT_EQ(sorted[3].get(), movers[0]);
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, false, true, false}));
    frames(3);
    // One frame at the start and three after it make four moves: the mover already moves in the
    // frame that enables it.
    EXPECT_EQ(movers[2]->moves, 4);
    EXPECT_EQ(movers[0]->moves + movers[1]->moves + movers[3]->moves, 0);
}

TEST_F(ControllerTest, AFailingMoverHandsOverToEveryOtherWhoseConditionHoldsAtOnce) {
    const auto movers = bot({{0, true}, {1, true}, {2, false}, {3, true}});
    frames(1);
    ASSERT_EQ(enabled(movers), (std::vector<bool>{true, false, false, false}));
    movers[0]->condition = false;
    frames(1);
    // Movers 1 and 3 both start in this one frame, unlike at the start of the bot, where a single
    // mover is picked. Mover 2 stays off because its condition is false.
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(movers[1]->enables, 1);
    EXPECT_EQ(movers[3]->enables, 1);
    // Settled: nobody hands over again while the conditions stay.
    frames(30);
    EXPECT_EQ(movers[1]->enables, 1);
    EXPECT_EQ(movers[3]->enables, 1);
    EXPECT_EQ(movers[0]->disables, 1);

    // One of two running gives up: the other keeps running without starting over.
    movers[3]->condition = false;
    frames(1);
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(movers[1]->enables, 1);
}

TEST_F(ControllerTest, AForcedMoverTakesOverAloneAndNothingRunsAfterTheBotStops) {
    const auto movers = bot({{0, true}, {1, true}, {2, false, true}});
    frames(1);
    // Mover 0 still holds its own condition and would not hand over by itself, so the change can
    // come just from the forced mover's asking.
    movers[2]->condition = true;
    frames(1);
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, false, true}));
    frames(10);
    // Its condition has held for eleven frames, yet a forced mover that already runs is not
    // enabled again.
    EXPECT_EQ(movers[2]->enables, 1);

    controller->Disable();
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, false, false}));
    frames(10);  // the forced mover still asks; the stopped controller does not answer
    EXPECT_EQ(enabled(movers), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(movers[2]->enables, 1);
}

TEST_F(ControllerTest, ADeadBotStopsCastingMovingAndSteeringAndPlaysDead) {
    makeFloor();
    makeNavigation();
    SceneObject& object = scene().createObject("Bot");
    object.setActive(false);
    auto* health = &object.addComponent<ReviVar::Engines::RizaDed::HealthController>();
    health->healthConfig = {
        "Configs/HealthConfig",
        resources->loadConfig<ReviVar::Engines::RizaDed::HealthConfig>("Configs/HealthConfig")};
    auto& animator = object.addComponent<engine::Animator>();
    animator.setController(
        resources->loadConfig<engine::AnimatorController>("Animators/Character"));
    auto& agent = object.addComponent<engine::NavMeshAgent>();
    auto& attack = object.addComponent<BotAttackController>();
    auto& mover = object.addComponent<FakeMover>();
    mover.condition = true;
    auto& ai = object.addComponent<CharacterAIController>();
    ai.aICharacterMovers.emplace_back(&mover);
    auto& checker = object.addComponent<TargetChecker>();
    auto& bot = object.addComponent<AICharacter>();
    bot.healthController = health;
    bot.animator = &animator;
    object.setActive(true);
    frames(2);
    ASSERT_TRUE(mover.Enabled());
    // Nothing above gave the bot this agent; it has to find the one on its own object.
    ASSERT_EQ(bot.NavMeshAgent(), &agent);

    // A blow the bot survives: it raises the damage flag, which the death below has to leave
    // lowered.
    health->TakeDamage(20.0f);
    EXPECT_TRUE(animator.getBool(AICharacter::DAMAGE_ANIMATOR));
    frames(1);
    // The killing blow raises its damage after the death in the same frame.
    health->TakeDamage(1000.0f);
    // No frame has passed since the blow, so casting, moving and steering must stop within
    // TakeDamage() itself and not at some later update.
    EXPECT_TRUE(bot.IsDead());
    EXPECT_FALSE(attack.enabled());
    EXPECT_FALSE(mover.Enabled());
    EXPECT_TRUE(agent.isStopped());
    EXPECT_TRUE(animator.getBool(AICharacter::DEAD_ANIMATION));
    EXPECT_FALSE(animator.getBool(AICharacter::DAMAGE_ANIMATOR));
    const int moves = mover.moves;
    frames(20);
    EXPECT_EQ(mover.moves, moves);

    // Nothing of it keeps running: it has left the crowd, looks for no one, and its animator
    // stops once the death clip has played.
    EXPECT_FALSE(agent.enabled());
    // Enabled() is the mover's running state as the controller sets it, enabled() the component's
    // own switch. Death must turn off both.
    EXPECT_FALSE(mover.enabled());
    EXPECT_FALSE(checker.enabled());
    EXPECT_TRUE(animator.enabled());
    // Read while the animator is in the death state, as the next line makes sure. A clip of 1.5
    // seconds would give 90 + 2 frames, the two spare ones covering the rounding down and the
    // frame that notices the end.
    const float clip = animator.currentStateInfo().length;
    ASSERT_TRUE(animator.currentStateInfo().isName(AICharacter::DEAD_ANIMATION));
    frames(static_cast<int>(clip * 60.0f) + 2);
    EXPECT_FALSE(animator.enabled());
}

}  // namespace
}  // namespace arena::testing
