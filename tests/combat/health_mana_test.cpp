/*
 * Checks health and mana on two levels. Health and Mana are driven directly, without an engine,
 * for clamping, refused amounts and the events raised; the controllers are then driven on scene
 * objects, with frames of fixed length moving game time through the pause and the refill. The mana
 * controller cases use a default ManaConfig: their numbers assume 100 mana, a one second pause
 * after a spend and a refill of 1 mana per second, so changing those defaults breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "engine/core/time.hpp"

namespace {

using ReviVar::Engines::RizaDed::Health;
using ReviVar::Engines::RizaDed::HealthConfig;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::Mana;
using ReviVar::Engines::RizaDed::ManaConfig;
using ReviVar::Engines::RizaDed::ManaController;
using ManaState = ManaController::ManaState;

// Records the health events in the order they are raised.
struct HealthJournal {
    // The callbacks capture this, so a journal must not be copied or moved, and must stay alive
    // while its health can still raise events.
    explicit HealthJournal(Health& health) {
        health.OnTakeDamage.subscribe([this] { events.push_back("damage"); });
        health.OnTakeHeal.subscribe([this] { events.push_back("heal"); });
        health.OnZeroHealth.subscribe([this] { events.push_back("zero"); });
    }
    std::vector<std::string> events;
};

Health makeHealth(float max) {
    HealthConfig config;
    config.maxHealth = max;
    return Health(config);
}

// The steps share one health, so their order matters: 10 stays 10 through the three refused
// amounts, then falls to 6 and 0. NaN needs its own row because a check such as damage <= 0 is
// false for it. Once at zero, further damage is refused and raises nothing.
TEST(HealthTest, DamageLowersHealthAndTheKillingBlowRaisesZeroFirst) {
    struct Step {
        float damage;
        bool accepted;
        float after;
        std::vector<std::string> events;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Step steps[] = {
        {0.0f, false, 10.0f, {}},
        {-3.0f, false, 10.0f, {}},
        {nan, false, 10.0f, {}},
        {4.0f, true, 6.0f, {"damage"}},
        {6.0f, true, 0.0f, {"zero", "damage"}},
        {1.0f, false, 0.0f, {}},
    };
    Health health = makeHealth(10.0f);
    HealthJournal journal(health);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.damage);
        journal.events.clear();
        EXPECT_EQ(health.TryApplyDamage(step.damage), step.accepted);
        EXPECT_FLOAT_EQ(health.Current(), step.after);
        EXPECT_EQ(journal.events, step.events);
    }
}

// 5 - 50 would be -45; the result is compared exactly, so a value merely close to zero fails too.
TEST(HealthTest, OverkillStopsAtExactlyZero) {
    Health health = makeHealth(5.0f);
    HealthJournal journal(health);
    EXPECT_TRUE(health.TryApplyDamage(50.0f));
    EXPECT_EQ(health.Current(), 0.0f);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"zero", "damage"}));
}

TEST(HealthTest, HealingClampsToMaxAndWorksAtZero) {
    struct Case {
        float damage;
        float heal;
        bool accepted;
        float after;
    };
    const Case cases[] = {
        {2.0f, 5.0f, true, 10.0f},  // 8 + 5 stops at 10
        {2.0f, 1.5f, true, 9.5f},   {2.0f, 0.0f, false, 8.0f},
        {2.0f, -1.0f, false, 8.0f}, {10.0f, 3.0f, true, 3.0f},  // back from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heal);
        Health health = makeHealth(10.0f);
        health.TryApplyDamage(c.damage);
        // Subscribed after the setup damage, so only the heal's event is counted.
        HealthJournal journal(health);
        EXPECT_EQ(health.TryApplyHeal(c.heal), c.accepted);
        EXPECT_FLOAT_EQ(health.Current(), c.after);
        EXPECT_EQ(journal.events.size(), c.accepted ? 1u : 0u);
    }
}

// One Mana runs through all rows, and changes is a running total. From 35, using 100 leaves 0 and
// counts as a change: Mana itself drains what it has, and refusing an unaffordable cost is left to
// the controller.
TEST(ManaTest, AddAndUseClampAndRefuseNonPositiveAmounts) {
    ManaConfig config;
    config.maxValue = 50.0f;
    Mana mana(config);
    int changes = 0;
    mana.OnValueChanged.subscribe([&] { ++changes; });
    struct Step {
        bool use;
        float amount;
        float after;
        int changes;
    };
    const Step steps[] = {
        {false, 10.0f, 50.0f, 1},  // already full: clamps, still an accepted change
        {true, 0.0f, 50.0f, 1},   {true, -5.0f, 50.0f, 1}, {true, 20.0f, 30.0f, 2},
        {false, 0.0f, 30.0f, 2},  {false, 5.0f, 35.0f, 3}, {true, 100.0f, 0.0f, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        step.use ? mana.UseMana(step.amount) : mana.AddMana(step.amount);
        EXPECT_FLOAT_EQ(mana.CurrentValue(), step.after);
        EXPECT_EQ(changes, step.changes);
    }
    EXPECT_FALSE(mana.IsFull());
}

class ManaControllerTest : public engine::testing::EngineTest {
  protected:
    static constexpr float STEP = 0.05f;

    ManaController& makeController() {
        auto& controller = main.createObject("Caster").addComponent<ManaController>();
        controller.config =
            engine::AssetRef<const ManaConfig>("mana", std::make_shared<ManaConfig>());
        return controller;
    }
    float mana(const ManaController& controller) const { return controller.Mana()->CurrentValue(); }
    double now() const { return engine::Time::time(); }
};

TEST_F(ManaControllerTest, SpendsAreGatedByTheCurrentMana) {
    ManaController& controller = makeController();
    struct Spend {
        float cost;
        bool paid;
        float after;
    };
    // Spending exactly what is left is paid: 80 from 80 gives 0. A refused cost takes nothing, not
    // even the part that could be covered.
    const Spend spends[] = {
        {20.0f, true, 80.0f}, {90.0f, false, 80.0f}, {80.0f, true, 0.0f}, {0.1f, false, 0.0f}};
    for (const Spend& spend : spends) {
        SCOPED_TRACE(spend.cost);
        EXPECT_EQ(controller.TryUseMana(spend.cost), spend.paid);
        EXPECT_FLOAT_EQ(mana(controller), spend.after);
    }
}

TEST_F(ManaControllerTest, RefillStartsAfterThePauseAndEndsExactlyFull) {
    ManaController& controller = makeController();
    frames(1, STEP);
    const double spentAt = now();
    ASSERT_TRUE(controller.TryUseMana(20.0f));
    // Negative means not seen yet; if the moment never comes, the value stays -1 and the checks
    // after the loop fail.
    double firstRise = -1.0;
    double full = -1.0;
    while (now() < spentAt + 30.0) {
        frames(1, STEP);
        if (firstRise < 0.0 && mana(controller) > 80.0f) {
            firstRise = now();
        }
        if (full < 0.0 && controller.Mana()->IsFull()) {
            full = now();
        }
    }
    EXPECT_NEAR(firstRise - spentAt, 1.0, STEP + 1e-4);
    // 1 s of pause plus 20 mana at 1 per second gives 21 s. The clock is read once per frame,
    // hence the tolerance in steps.
    EXPECT_NEAR(full - spentAt, 21.0, 2 * STEP);
    EXPECT_EQ(mana(controller), 100.0f);
    EXPECT_EQ(controller.State(), ManaState::Full);
}

TEST_F(ManaControllerTest, ASpendDuringTheRefillRestartsThePause) {
    ManaController& controller = makeController();
    frames(1, STEP);
    const double start = now();
    ASSERT_TRUE(controller.TryUseMana(20.0f));
    while (now() < start + 1.5 - 1e-6) {
        frames(1, STEP);
    }
    ASSERT_TRUE(controller.State() == ManaState::Refilling);
    ASSERT_TRUE(controller.TryUseMana(10.0f));
    const float held = mana(controller);
    EXPECT_FALSE(controller.State() == ManaState::Refilling);
    // The second spend came at 1.5 s, so the new pause ends at 2.5 s. The loop stops one step
    // short of that, at about 2.45 s, and the three frames after it carry the clock to about 2.6
    // s.
    while (now() < start + 2.5 - STEP - 1e-6) {
        frames(1, STEP);
        EXPECT_EQ(mana(controller), held);
    }
    frames(3, STEP);
    EXPECT_GT(mana(controller), held);
}

TEST_F(ManaControllerTest, AFreeSpendPaysNothingButRestartsThePause) {
    ManaController& controller = makeController();
    ASSERT_TRUE(controller.TryUseMana(30.0f));
    frames(30, STEP);  // 1.5 s: refilling
    ASSERT_TRUE(controller.State() == ManaState::Refilling);
    int changes = 0;
    controller.Mana()->OnValueChanged.subscribe([&] { ++changes; });
    // A zero cost succeeds without touching the value: the change event stays silent, yet the
    // state goes from Refilling back to Waiting.
    EXPECT_TRUE(controller.TryUseMana(0.0f));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(controller.State() == ManaState::Waiting);
    EXPECT_FALSE(controller.State() == ManaState::Refilling);
}

TEST_F(ManaControllerTest, ARefusedSpendLeavesTheRefillRunning) {
    ManaController& controller = makeController();
    ASSERT_TRUE(controller.TryUseMana(90.0f));
    frames(30, STEP);
    ASSERT_TRUE(controller.State() == ManaState::Refilling);
    // About 10.5 mana is there by now (100 - 90 plus half a second of refill), well under 50.
    EXPECT_FALSE(controller.TryUseMana(50.0f));
    EXPECT_TRUE(controller.State() == ManaState::Refilling);
}

TEST_F(ManaControllerTest, GameTimeFrozenHoldsThePause) {
    ManaController& controller = makeController();
    ASSERT_TRUE(controller.TryUseMana(20.0f));
    engine::Time::setTimeScale(0.0f);
    // These frames would last 5 s at normal speed, far beyond the pause, so a pause counted in
    // unscaled time would end here and fail the check.
    frames(100, STEP);
    EXPECT_TRUE(controller.State() == ManaState::Waiting);
    EXPECT_EQ(mana(controller), 80.0f);
    engine::Time::setTimeScale(1.0f);
    frames(25, STEP);
    EXPECT_GT(mana(controller), 80.0f);
}

using HealthControllerTest = engine::testing::EngineTest;

TEST_F(HealthControllerTest, PassesDamageToItsHealth) {
    auto& controller = main.createObject("Target").addComponent<HealthController>();
    ASSERT_NE(controller.Health(), nullptr);
    EXPECT_EQ(controller.Health()->Max(), HealthConfig{}.MaxHealth());
    ReviVar::Engines::RizaDed::ITakeDamage& target = controller;
    target.TakeDamage(30.0f);
    // Health refuses the negative amount; if it were applied, it would undo the first hit and
    // health would read full.
    target.TakeDamage(-30.0f);
    EXPECT_FLOAT_EQ(controller.Health()->Current(), controller.Health()->Max() - 30.0f);
}

}  // namespace
