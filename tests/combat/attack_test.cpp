/*
 * Casts spells, launches projectiles and sets off explosions frame by frame, then checks mana,
 * pooled objects and damage. Cast tests build a spell with makeSpell, give it to a caster from
 * makeCaster, run one frame, call CastSpell with a target and step on, since the projectile leaves
 * the hand some frames after the call. Other tests skip the cast and call Explosion::DealDamage,
 * Spell::Force or a target directly. Hits are read from DamageLog components or from a character's
 * health. Pools are looked up by the spell's name plus "Projectile" or "CastFlash", so spells that
 * must not share a pool need different names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/lobby.hpp"
#include "combat/character.hpp"
#include "combat/destroying_object.hpp"
#include "combat/explosion.hpp"
#include "combat/spell_attack_view.hpp"
#include "combat/target.hpp"
#include "combat_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "pooling/pool_manager.hpp"

namespace {

using arena::testing::CharacterAttackController;
using arena::testing::CombatTest;
using arena::testing::HealthController;
using arena::testing::Spell;
using arena::testing::SpellAutoAim;
using arena::testing::SpellConfig;
using arena::testing::SpellData;
using ManagerPooling::PoolManager;
using ReviVar::Engines::RizaDed::BotTarget;
using ReviVar::Engines::RizaDed::DestroyingObject;
using ReviVar::Engines::RizaDed::Explosion;
using ReviVar::Engines::RizaDed::ITakeDamage;
using ReviVar::Engines::RizaDed::PlayerTarget;
using ReviVar::Engines::RizaDed::SpellAttackView;
using ReviVar::Engines::RizaDed::Target;

// Keeps every blow it takes.
class DamageLog : public engine::Component, public ITakeDamage {
  public:
    DamageLog() = default;
    std::vector<float> blows;
    // A blow of 0 is stored too, so an empty list means that no blow arrived at all.
    void TakeDamage(float damage) override { blows.push_back(damage); }
    // Gives 0 both for no blows and for blows of 0. Check blows itself where the two must be told
    // apart.
    float total() const {
        float sum = 0.0f;
        for (float blow : blows) {
            sum += blow;
        }
        return sum;
    }
};

class AttackTest : public CombatTest {
  protected:
    // A still thing far down the range to aim at.
    std::shared_ptr<const Target> aimAt(engine::Vector3 position) {
        // The mark gets no collider, so nothing can hit it. BotTarget aims 1 unit above the
        // object's position: a mark at y 0.4 gives an aim point at y 1.4, the height of the
        // casters' hand.
        engine::SceneObject& mark = scene().createObject("Mark");
        mark.transform().setPosition(position);
        return std::make_shared<BotTarget>(mark);
    }

    // Runs frames until the attack controller has released (or a second passes).
    bool untilReleased(int& released) {
        // The caller's OnAttack subscriber must count up this same variable. Comparing with the
        // value on entry lets the helper be used again after earlier releases, and the frame limit
        // turns a cast that never releases into a false result instead of an endless loop.
        const int before = released;
        for (int i = 0; i < 120 && released == before; ++i) {
            frames(1);
        }
        return released > before;
    }

    // Reads manaController without a check, so the caster must have one. The test of refused casts
    // skips this call for the case it builds without mana.
    float mana(CharacterAttackController& attack) {
        return attack.manaController->Mana()->CurrentValue();
    }

    // Distances in the damage tests run to the ball's surface, so a ball at distance 1.5 with
    // radius 0.5 is 1 unit away. Run a frame after making balls and before an explosion, because
    // the overlap query sees colliders as the last physics step left them.
    DamageLog& makeTargetBall(const std::string& name, engine::Vector3 position,
                              float radius = 0.5f) {
        engine::SceneObject& object = scene().createObject(name);
        object.transform().setPosition(position);
        object.addComponent<engine::SphereCollider>().setRadius(radius);
        return object.addComponent<DamageLog>();
    }
};

TEST_F(AttackTest, TheManaGateHoldsDuringACastAndTheCastSpeedFollowsTheCastTime) {
    const auto spell = makeSpell("Bolt", castable(0.5f, 20.0f), makeProjectile("Bolt"));
    // The numbers leave room for one cast: 30 - 20 = 10, and 10 does not pay for a second. The
    // last cast below is therefore refused for its price and not because the gate is still shut.
    auto& attack = makeCaster("Caster", {}, {spell}, 30.0f);
    int released = 0;
    attack.OnAttack.subscribe([&](const SpellData&) { ++released; });
    frames(1);
    const auto target = aimAt({0.0f, 0.0f, 50.0f});

    attack.CastSpell(target);
    EXPECT_FALSE(attack.CanCast());
    // Mana is taken when the cast starts, not at the release.
    EXPECT_FLOAT_EQ(mana(attack), 10.0f);
    EXPECT_FLOAT_EQ(attack.characterAminator->getFloat(CharacterAttackController::ANIMATION_TIME),
                    2.0f);
    EXPECT_TRUE(attack.characterAminator->getBool("CastFire"));
    attack.CastSpell(target);  // during the animation: ignored, and free
    EXPECT_FLOAT_EQ(mana(attack), 10.0f);

    ASSERT_TRUE(untilReleased(released));
    // The animation flag drops at the release, but the gate stays shut a little longer. Code that
    // waits for a new cast must ask CanCast and not the animator.
    EXPECT_FALSE(attack.CanCast());
    EXPECT_FALSE(attack.characterAminator->getBool("CastFire"));
    frames(13);  // the 0.2 s after the release
    EXPECT_TRUE(attack.CanCast());
    attack.CastSpell(target);  // 10 left: refused for lack of mana
    // CanCast does not look at the price: it is true with 10 mana left for a spell that costs 20.
    // A refused cast must also leave the gate open.
    EXPECT_TRUE(attack.CanCast());
    EXPECT_FLOAT_EQ(mana(attack), 10.0f);
    EXPECT_EQ(released, 1);
}

TEST_F(AttackTest, TheReleaseThrowsOneProjectileFromTheHandOnTheCastersLayer) {
    const auto spell = makeSpell("Bolt", castable(), makeProjectile("Bolt"));
    auto& attack = makeCaster("Caster", {2.0f, 0.0f, 0.0f}, {spell});
    // Keeps addresses, so the comparison below shows both that one release happened and that
    // subscribers get the spell's own data object, not a copy.
    std::vector<const SpellData*> released;
    attack.OnAttack.subscribe([&](const SpellData& data) { released.push_back(&data); });
    frames(1);
    // The caster stands at x 2 and its hand 0.25 to the side, so x 2.25 puts the aim point
    // straight ahead of the hand. That is why the sideways velocity at the end must be close to 0.
    attack.CastSpell(aimAt({2.25f, 0.4f, 50.0f}));  // level with the hand
    int count = 0;
    for (int i = 0; i < 120 && released.empty(); ++i, ++count) {
        frames(1);
    }
    ASSERT_EQ(released, std::vector<const SpellData*>{spell->Data()});
    // The cast state's release point: 0.8 of a 0.5 s animation, after the 0.1 s blend in.
    EXPECT_NEAR(count * FRAME, 0.1f + 0.4f, 0.1f);

    const auto* pool = PoolManager::FindPool("BoltProjectile");
    ASSERT_NE(pool, nullptr);
    engine::SceneObject* flying = nullptr;
    // A pool may also hold idle entries, so the active one is searched for. Finding a second
    // active object fails the test, as one release must throw one projectile.
    for (const auto& entry : pool->Entries()) {
        if (entry.ItemObject && entry.ItemObject->activeSelf()) {
            ASSERT_EQ(flying, nullptr);
            flying = entry.ItemObject.get();
        }
    }
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->layer(), 10);
    EXPECT_EQ(flying->getComponent<Spell>()->CurrentSpell(), spell.get());
    frames(1);  // the launch force acts over the next physics step
    const engine::Vector3 velocity = flying->getComponent<engine::Rigidbody>()->velocity();
    EXPECT_GT(velocity.z, 5.0f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
}

TEST_F(AttackTest, TheCastFlashFollowsTheHandUntilItsTimeIsUpWhenTheCasterHasAView) {
    // The two rounds share a scene, so ids and positions differ to keep their pools and casters
    // apart.
    for (bool withView : {true, false}) {
        SCOPED_TRACE(withView);
        const std::string id = withView ? "Flashy" : "Plain";
        engine::SceneObject& flashPrototype = prototypes().createObject(id + "Flash");
        const engine::TemplateRef flash{
            "Templates/" + id + "Flash",
            std::make_shared<engine::ObjectTemplate>(id + "Flash", flashPrototype)};
        const auto spell = makeSpell(id, castable(), makeProjectile(id), flash);
        auto& attack = makeCaster("Caster" + id, {withView ? 3.0f : -3.0f, 0.0f, 0.0f}, {spell});
        // With the caster turned, the rotation check below cannot pass for a flash that merely
        // kept an unrotated pose.
        attack.transform().setRotation(engine::Quaternion::euler({0.0f, 30.0f, 0.0f}));
        engine::SceneObject& hand = *attack.castPosotion;
        if (withView) {
            auto& view = attack.object().addComponent<SpellAttackView>();
            view.viewPosition = &hand;
            attack.spellAttackView = &view;
        }
        int released = 0;
        attack.OnAttack.subscribe([&](const SpellData&) { ++released; });
        frames(1);
        attack.CastSpell(aimAt({0.0f, 0.0f, 50.0f}));
        ASSERT_TRUE(untilReleased(released));

        const auto* flashes = PoolManager::FindPool(id + "CastFlash");
        if (!withView) {
            EXPECT_EQ(flashes, nullptr);
            // Without a view no flash pool is ever made, so there is nothing further to look at in
            // this round.
            continue;
        }
        ASSERT_NE(flashes, nullptr);
        ASSERT_EQ(flashes->Count(), 1u);
        engine::SceneObject* shown = flashes->Entries()[0].ItemObject.get();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_EQ(shown->parent(), &hand);
        EXPECT_TRUE(
            engine::approxEqual(shown->transform().position(), hand.transform().position()));
        EXPECT_TRUE(
            engine::approxEqual(shown->transform().rotation(), hand.transform().rotation()));

        // Counts from the release, when the flash is already showing. The loop stops up to 0.05 s
        // short of the pull-back time, where the flash must still be visible, and the six frames
        // after it step past that moment.
        const double back = engine::Time::time() + SpellAttackView::BACK_PULL_TIME;
        while (engine::Time::time() < back - 0.05) {
            frames(1);
        }
        EXPECT_TRUE(shown->activeSelf());
        frames(6);
        EXPECT_FALSE(shown->activeSelf());
        // The count was 1 while the flash was showing, so one free entry now means it went back to
        // the pool instead of being destroyed.
        EXPECT_EQ(flashes->FreeCount(), 1u);
    }
}

TEST_F(AttackTest, ASelectionDuringACastChangesOnlyTheNextCast) {
    const auto first = makeSpell("First", castable(), makeProjectile("First"));
    const auto second = makeSpell("Second", castable(), makeProjectile("Second"));
    auto& attack = makeCaster("Caster", {}, {first, second});
    int released = 0;
    attack.OnAttack.subscribe([&](const SpellData&) { ++released; });
    frames(1);
    const auto target = aimAt({0.0f, 0.0f, 50.0f});
    attack.CastSpell(target);
    // Comes between the start of the cast and its release, the span in which a spell read afresh
    // from the selector would throw the wrong projectile.
    attack.getComponent<ReviVar::Engines::RizaDed::SpellSelector>()->SelectNextSpell();
    ASSERT_TRUE(untilReleased(released));
    EXPECT_EQ(attack.CastingSpell(), first.get());
    // A pool appears with its first spawn, so a null result proves that the second spell has
    // thrown nothing so far.
    EXPECT_EQ(PoolManager::FindPool("SecondProjectile"), nullptr);
    // Waits out the gate after the release; without it the next CastSpell would be ignored and
    // CastingSpell would still give the first spell.
    frames(13);
    attack.CastSpell(target);
    EXPECT_EQ(attack.CastingSpell(), second.get());
}

TEST_F(AttackTest, CastsThatCannotWorkAreRefusedBeforeAnythingIsPaid) {
    struct Case {
        const char* name;
        SpellData data;
        bool playerAim;  // through the main camera, of which there is none
        bool nanAim;
        bool withMana;
    };
    // Each faulty spell starts from a castable one and differs in a single field, so a refusal can
    // be traced to that field.
    SpellData noRadius = castable();
    noRadius.explosionRaduis = 0.0f;
    SpellData noCastTime = castable();
    noCastTime.castTime = 0.0f;
    SpellData unknownAnimation = castable();
    unknownAnimation.animation = "CastNothing";
    const Case cases[] = {
        {"NoRadius", noRadius, false, false, true},
        {"NoCastTime", noCastTime, false, false, true},
        {"UnknownAnimation", unknownAnimation, false, false, true},
        {"NoCamera", castable(), true, false, true},
        {"NanAim", castable(), false, true, true},
        {"NoMana", castable(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spell = makeSpell(c.name, c.data, makeProjectile(c.name));
        auto& attack = makeCaster(std::string("Caster") + c.name, {}, {spell}, 100.0f, c.withMana);
        frames(1);
        std::shared_ptr<const Target> target;
        if (c.playerAim) {
            target = std::make_shared<PlayerTarget>(engine::Vector2{0.5f, 0.5f});
        } else {
            // NaN plus the 1 unit that BotTarget adds is still NaN, so the bad coordinate survives
            // into the aim point.
            target = aimAt({0.0f, c.nanAim ? NAN : 0.0f, 50.0f});
        }
        // Starts after the setup, so the count of one error covers the CastSpell call and nothing
        // before it. The message must also name the spell in quotes.
        engine::ScopedLogCapture capture;
        attack.CastSpell(target);
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_TRUE(
            capture.sink().contains(engine::LogSeverity::Error, std::string("\"") + c.name + "\""));
        // A refusal must leave no trace: the gate stays open, the mana stays at 100 and the cast
        // animation does not start.
        EXPECT_TRUE(attack.CanCast());
        if (c.withMana) {
            EXPECT_FLOAT_EQ(mana(attack), 100.0f);
        }
        EXPECT_FALSE(attack.characterAminator->getBool("CastFire"));
    }
}

TEST_F(AttackTest, DamageFallsOffLinearlyToTheRim) {
    // Radius 4, base damage 5; distances to the balls' closest points.
    DamageLog& centre = makeTargetBall("Centre", {0.0f, 0.0f, 0.0f});
    DamageLog& near = makeTargetBall("Near", {1.5f, 0.0f, 0.0f});    // 1 unit
    DamageLog& rim = makeTargetBall("Rim", {0.0f, 0.0f, 4.5f});      // 4 units
    DamageLog& outside = makeTargetBall("Out", {0.0f, 6.0f, 0.0f});  // 5.5 units
    frames(1);
    // The damage is base * (1 - distance / radius). For Near that is 5 * (1 - 1 / 4) = 3.75;
    // Centre holds the explosion point, so its distance is 0 and it takes the full 5.
    Explosion::DealDamage({0.0f, 0.0f, 0.0f}, 4.0f, 5.0f);
    EXPECT_FLOAT_EQ(centre.total(), 5.0f);
    ASSERT_EQ(near.blows.size(), 1u);
    EXPECT_NEAR(near.blows[0], 3.75f, 1e-5f);
    // Uses the sum because at exactly 4 units the formula gives 0, and either a blow of 0 or no
    // blow at all is acceptable there.
    EXPECT_FLOAT_EQ(rim.total(), 0.0f);
    EXPECT_TRUE(outside.blows.empty());
}

TEST_F(AttackTest, TheEarlyStopWalksTheCollidersNearestFirst) {
    // The query sees the colliders where the last step left them; one has since moved beyond the
    // radius. Measured where it is now, it gets nothing, and it stops no one nearer.
    std::vector<DamageLog*> near;
    // Lays out two rows of three at z 1.5 and -1.5, with x at -1, 0 and 1. The middle balls are
    // 1.5 - 0.25 = 1.25 away and take about 3.44; the corner ones are about 1.55 away and take
    // about 3.06.
    for (int i = 0; i < 6; ++i) {
        near.push_back(
            &makeTargetBall("Near" + std::to_string(i),
                            {static_cast<float>(i % 3) - 1.0f, 0.0f, i < 3 ? 1.5f : -1.5f}, 0.25f));
    }
    DamageLog& moved = makeTargetBall("Moved", {0.0f, 2.0f, 0.0f}, 0.25f);
    frames(1);
    // No frame may run between this move and the explosion. The query then still finds the ball at
    // its old place, 1.75 away, while its transform already puts it 29.75 away, beyond the radius
    // of 4.
    moved.transform().setPosition({0.0f, 30.0f, 0.0f});
    Explosion::DealDamage({0.0f, 0.0f, 0.0f}, 4.0f, 5.0f);
    for (DamageLog* ball : near) {
        SCOPED_TRACE(ball->object().name());
        const float distance = ball->transform().position().magnitude() - 0.25f;
        ASSERT_EQ(ball->blows.size(), 1u);
        EXPECT_NEAR(ball->blows[0], (4.0f - distance) / 4.0f * 5.0f, 1e-4f);
    }
    EXPECT_TRUE(moved.blows.empty());
}

TEST_F(AttackTest, EachTargetIsHurtOncePerExplosionWhateverItsColliders) {
    DamageLog& twoShapes = makeTargetBall("TwoShapes", {1.0f, 0.0f, 0.0f});
    twoShapes.object().addComponent<engine::BoxCollider>();
    engine::SceneObject& trigger = scene().createObject("Trigger");
    trigger.addComponent<engine::SphereCollider>().setIsTrigger(true);
    // The trigger can take damage like any ball, so its empty log shows that the explosion passes
    // trigger colliders over.
    auto& triggerLog = trigger.addComponent<DamageLog>();
    frames(1);
    Explosion::DealDamage({0.0f, 0.0f, 0.0f}, 4.0f, 5.0f);
    ASSERT_EQ(twoShapes.blows.size(), 1u);
    // The ball's surface is 0.5 from the centre, which gives 5 * 3.5 / 4 = 4.375. A blow for each
    // collider would show up as a second entry.
    EXPECT_NEAR(twoShapes.blows[0], 5.0f * (4.0f - 0.5f) / 4.0f, 1e-4f);  // its nearest shape
    EXPECT_TRUE(triggerLog.blows.empty());
}

TEST_F(AttackTest, AProjectileThatExplodesBesideItsCasterHurtsTheCaster) {
    SpellData data = castable();
    data.explosionRaduis = 3.0f;
    data.baseDamage = 10.0f;
    const auto spell = makeSpell("Close", data, makeProjectile("Close"));
    auto& attack = makeCaster("Caster", {}, {spell});
    engine::SceneObject& wall = scene().createObject("Wall");
    wall.transform().setPosition({0.0f, 1.0f, 2.0f});
    // The near face lies at z 1.9, well within the explosion radius of 3 from the caster, and the
    // wall is tall enough to stop a shot at hand height.
    wall.addComponent<engine::BoxCollider>().setSize({4.0f, 2.0f, 0.2f});
    frames(1);
    attack.CastSpell(aimAt({0.25f, 0.4f, 50.0f}));
    const auto* health = attack.getComponent<HealthController>()->Health();
    for (int i = 0; i < 120 && health->Current() == health->Max(); ++i) {
        frames(1);
    }
    EXPECT_LT(health->Current(), health->Max());
    // The explosion happens at the wall and not on the caster, so the falloff must keep the loss
    // below the full 10.
    EXPECT_GT(health->Current(), health->Max() - 10.0f);
}

// What the HUD's hit and direction marks read: whose spell a blow was and where it came from.
TEST_F(AttackTest, ABlowTellsTheHurtWhoseSpellItWasAndWhereItCameFrom) {
    const auto spell = makeSpell("Bolt", castable(), makeProjectile("Bolt"));
    auto& attack = makeCaster("Caster", {1.0f, 0.0f, -2.0f}, {spell});
    auto& target = makeCaster("Target", {1.0f, 0.0f, 6.0f}, {});
    auto* health = target.getComponent<HealthController>();
    std::vector<ReviVar::Engines::RizaDed::DamageSource> sources;
    health->OnDamageTaken.subscribe(
        [&](const ReviVar::Engines::RizaDed::DamageSource& source) { sources.push_back(source); });
    frames(1);
    attack.CastSpell(aimAt({1.0f, 1.0f, 6.0f}));
    for (int i = 0; i < 180 && sources.empty(); ++i) {
        frames(1);
    }
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].attacker.get(), &attack.object());
    // The origin is where the caster stands, not the hand or the point of impact, so a direction
    // mark points at the attacker.
    EXPECT_TRUE(engine::approxEqual(sources[0].origin, attack.transform().position()));
    EXPECT_LT(health->Health()->Current(), health->Health()->Max());

    // An explosion of no one's comes from its centre.
    Explosion::DealDamage({1.0f, 1.0f, 7.0f}, 3.0f, 5.0f);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1].attacker.get(), nullptr);
    EXPECT_TRUE(engine::approxEqual(sources[1].origin, engine::Vector3(1.0f, 1.0f, 7.0f)));

    // Blows the dead refuse tell nothing, nor do blows of unknown source.
    health->TakeDamage(1.0e6f);
    health->TakeDamageFrom(5.0f, {{}, &attack.object()});
    EXPECT_EQ(sources.size(), 2u);
}

TEST_F(AttackTest, AProjectileNeverExplodesOnItsOwnCaster) {
    // Thrown backwards, the projectile meets its caster's capsule first and the wall behind next.
    enum class Body { None, Kinematic, Dynamic };
    for (Body kind : {Body::None, Body::Kinematic, Body::Dynamic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string id = "Back" + std::to_string(static_cast<int>(kind));
        SpellData data = castable();
        data.explosionRaduis = 1.0f;
        data.baseDamage = 10.0f;
        const auto spell = makeSpell(id, data, makeProjectile(id));
        // The rounds stand 10 units apart, at x 0, 10 and 20, so an explosion of radius 1 in one
        // round cannot reach the caster or wall of another.
        const engine::Vector3 at{10.0f * static_cast<float>(kind), 0.0f, 0.0f};
        auto& attack = makeCaster("Caster" + id, at, {spell});
        if (kind != Body::None) {
            // As the characters' templates make them: the player's body, a bot's driven one.
            auto& body = attack.object().addComponent<engine::Rigidbody>();
            body.setMass(10.0f);
            body.setFreezeRotation(true);
            // Without gravity the body does not sink during the flight, so the position check at
            // the end can show a push from the projectile.
            body.setUseGravity(false);
            body.setIsKinematic(kind == Body::Kinematic);
        }
        // The ball sits in the line of the hand, and its near side is 5 units behind the caster.
        // With an explosion radius of 1, a hit there leaves the caster unhurt, so any lost health
        // means that the projectile burst on its own caster.
        auto& wall = makeTargetBall("Wall" + id, at + engine::Vector3{0.25f, 1.4f, -6.0f}, 1.0f);
        frames(1);
        attack.CastSpell(aimAt(at + engine::Vector3{0.25f, 0.4f, -50.0f}));
        const auto* health = attack.getComponent<HealthController>()->Health();
        for (int i = 0; i < 120 && wall.blows.empty(); ++i) {
            frames(1);
        }
        EXPECT_EQ(health->Current(), health->Max());
        // For a caster without a Rigidbody the test asks just that it is unhurt, not that the shot
        // reaches the wall.
        if (kind != Body::None) {
            // Passed through its body on its way, untouched.
            EXPECT_EQ(wall.blows.size(), 1u);
            EXPECT_TRUE(engine::approxEqual(attack.transform().position(), at));
        }
    }
}

TEST_F(AttackTest, BreakableSceneryWearsDownAndBreaksOnTheRest) {
    struct Blow {
        float damage;
        bool standing;
    };
    // The blows that count add up to 5 + 9.99 + 0.01 = 15, and the last one breaks the crate. The
    // 0, -1 and NaN between them must change nothing: if -1 healed, the crate would outlast the
    // final blow.
    const Blow blows[] = {{5.0f, true}, {0.0f, true},  {-1.0f, true},
                          {NAN, true},  {9.99f, true}, {0.01f, false}};
    engine::SceneObject& crate = scene().createObject("Crate");
    auto& breakable = crate.addComponent<DestroyingObject>();
    // Needed because the plain references to the crate and its component must not be used once the
    // object is destroyed, while this handle can still be asked whether it is alive.
    engine::Ref<engine::SceneObject> crateRef = &crate;
    for (const Blow& blow : blows) {
        SCOPED_TRACE(blow.damage);
        breakable.TakeDamage(blow.damage);
        EXPECT_EQ(!breakable.Destroyed(), blow.standing);
    }
    // Destroyed() turns true within the blow itself, but the object is checked for removal after a
    // frame has run.
    frames(1);
    EXPECT_FALSE(crateRef.alive());
}

TEST_F(AttackTest, AGravitySpellGetsTheArcForceAndAStraightOneFliesStraight) {
    for (bool gravity : {true, false}) {
        SCOPED_TRACE(gravity);
        SpellData data = castable();
        data.useGravity = gravity;
        data.force = 600.0f;
        const std::string id = gravity ? "Lob" : "Straight";
        const auto spell = makeSpell(id, data, makeProjectile(id));
        engine::SceneObject* projectile =
            PoolManager::SpawnObject(spell->View()->spell->poolingObject, id + "Projectile");
        ASSERT_NE(projectile, nullptr);
        projectile->transform().setPosition({0.0f, 10.0f, 0.0f});
        auto* flight = projectile->getComponent<Spell>();
        flight->Force(spell, {0.0f, 10.0f, 20.0f});
        // A frame of exactly one fixed step runs the physics once, so the velocity can be worked
        // out by hand: force * dt for the mass of 1 these numbers imply. With gravity on, the
        // upward arc force and the fall of 9.81 act in the same step.
        frames(1, engine::Time::FIXED_STEP);
        const engine::Vector3 v = flight->Body()->velocity();
        const float dt = engine::Time::FIXED_STEP;
        EXPECT_EQ(flight->Body()->useGravity(), gravity);
        EXPECT_NEAR(v.z, 600.0f * dt, 1e-3f);
        EXPECT_NEAR(v.y, gravity ? (Spell::ARCH_ROFCE - 9.81f) * dt : 0.0f, 1e-3f);
        EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    }
}

TEST_F(AttackTest, AReusedProjectileLaunchesAsAFreshOne) {
    // Handed back by its lifetime mid-flight, it still moves and spins; the next launch must not
    // inherit either.
    SpellData data = castable();
    data.force = 500.0f;
    // The short lifetime of 0.2 s makes the projectile return to its pool during the 15 fixed
    // steps below, while it still has speed.
    const auto spell = makeSpell("Reused", data, makeProjectile("Reused", 0.2f));
    const engine::TemplateRef& prefab = spell->View()->spell->poolingObject;
    engine::SceneObject* projectile = PoolManager::SpawnObject(prefab, "ReusedProjectile");
    ASSERT_NE(projectile, nullptr);
    auto* flight = projectile->getComponent<Spell>();
    flight->Force(spell, projectile->transform().position() + engine::Vector3{0.0f, 0.0f, 1.0f});
    flight->Body()->setAngularVelocity({0.0f, 5.0f, 0.0f});
    frames(15, engine::Time::FIXED_STEP);
    ASSERT_FALSE(projectile->activeSelf());

    // Getting the same object back proves the reuse and keeps the flight pointer valid for the
    // second launch.
    ASSERT_EQ(PoolManager::SpawnObject(prefab, "ReusedProjectile"), projectile);
    projectile->transform().setRotation(engine::Quaternion::euler({0.0f, 45.0f, 0.0f}));
    // Aims along x, at right angles to the first launch along z, so any velocity left over from
    // before would show in z. The 45 degree turn just above does the same for the rotation, which
    // Force must reset.
    flight->Force(spell, projectile->transform().position() + engine::Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(
        engine::approxEqual(projectile->transform().rotation(), engine::Quaternion::identity()));
    frames(1, engine::Time::FIXED_STEP);
    const float speed = data.force * engine::Time::FIXED_STEP / flight->Body()->mass();
    EXPECT_TRUE(engine::approxEqual(flight->Body()->velocity(), {speed, 0.0f, 0.0f}, 1e-3f));
    EXPECT_TRUE(engine::approxEqual(flight->Body()->angularVelocity(), engine::Vector3::zero()));
}

TEST_F(AttackTest, TargetsGiveTheirPoints) {
    engine::SceneObject& enemy = scene().createObject("Enemy");
    enemy.transform().setPosition({2.0f, 0.0f, 5.0f});
    const BotTarget bot(enemy);
    EXPECT_TRUE(engine::approxEqual(bot.GetTarget(), {2.0f, 1.0f, 5.0f}));
    EXPECT_TRUE(engine::approxEqual(bot.GetInputPosition(), {0.5f, 0.5f}));
    EXPECT_TRUE(bot.CanAim().ok());

    engine::SceneObject& eye = scene().createObject("Camera");
    // PlayerTarget aims through the main camera, so this has to come before its checks.
    eye.addComponent<engine::Camera>().setMain(true);
    const PlayerTarget player({0.5f, 0.5f});
    EXPECT_TRUE(player.CanAim().ok());
    // Nothing hit: 1000 units along the ray, which starts at the near plane.
    const engine::Vector3 far = player.GetTarget();
    EXPECT_NEAR(far.x, 0.0f, 1e-3f);
    EXPECT_NEAR(far.z, 1000.0f, 1.0f);
    engine::SceneObject& wall = scene().createObject("Wall");
    wall.transform().setPosition({0.0f, 0.0f, 10.0f});
    wall.addComponent<engine::BoxCollider>().setSize({4.0f, 4.0f, 1.0f});
    // Lets physics take in the new wall before the ray is cast again. The wall is 1 thick and
    // centred at z 10, so the ray must stop at its near face, 9.5.
    frames(1);
    EXPECT_TRUE(engine::approxEqual(player.GetTarget(), {0.0f, 0.0f, 9.5f}, 1e-3f));

    // The bot target outlives its enemy here and must report that it cannot aim. Ask CanAim before
    // using the point of a target kept over several frames.
    runtime->destroyImmediate(enemy);
    EXPECT_FALSE(bot.CanAim().ok());
}

TEST_F(AttackTest, AProjectileHomesOnTheNearestEnemyAndFliesOnWhenItIsGone) {
    SpellData data = castable();
    data.aimDistance = 20.0f;
    data.aimSpeed = 3.0f;
    const auto spell = makeSpell("Orb", data, makeProjectile("Orb", 10.0f));
    engine::SceneObject& arena = scene().createObject("Arena");
    auto& lobby = arena.addComponent<Lobby>();
    auto makeEnemy = [&](const char* name, engine::Vector3 at) -> engine::SceneObject& {
        engine::SceneObject& object = scene().createObject(name);
        object.setLayer(11);
        object.transform().setPosition(at);
        lobby.AddCharacter(object.addComponent<ReviVar::Engines::RizaDed::Character>());
        return object;
    };
    engine::SceneObject& nearest = makeEnemy("Nearest", {6.0f, -1.0f, 8.0f});
    // Stands on the opposite side in x, so the sign of the velocity tells which enemy is followed.
    // It is about 20.9 units from the launch point, outside the aim distance of 20.
    makeEnemy("Farther", {-6.0f, -1.0f, 20.0f});

    struct Flight {
        const char* name;
        bool enemyGone;
    };
    // The round without the enemy must come last, since it destroys the nearest one for good and
    // the reference is dead afterwards.
    for (const Flight& f : {Flight{"Homing", false}, Flight{"Unguided", true}}) {
        SCOPED_TRACE(f.name);
        engine::SceneObject* projectile =
            PoolManager::SpawnObject(spell->View()->spell->poolingObject, "OrbProjectile");
        ASSERT_NE(projectile, nullptr);
        projectile->setLayer(10);
        projectile->transform().setPosition({0.0f, 0.0f, 0.0f});
        auto* flight = projectile->getComponent<Spell>();
        // The target is picked here, before the launch. When it is gone the projectile flies
        // straight on and does not turn to the other enemy, which is why x must stay near 0 in the
        // second round.
        flight->SetAutoAimSettings(spell);
        EXPECT_EQ(projectile->getComponent<SpellAutoAim>()->Target(), &nearest);
        if (f.enemyGone) {
            runtime->destroyImmediate(nearest);
        }
        flight->Force(spell, {0.0f, 0.0f, 10.0f});
        // Gives the launch force time to act, so the speed measured next is the full flight speed
        // that turning must keep.
        frames(2);
        const float speed = flight->Body()->velocity().magnitude();
        frames(20);
        const engine::Vector3 v = flight->Body()->velocity();
        EXPECT_NEAR(v.magnitude(), speed, speed * 1e-3f);  // turning keeps the speed
        if (f.enemyGone) {
            EXPECT_NEAR(v.x, 0.0f, 1e-4f);
        } else {
            EXPECT_GT(v.x, 0.5f);  // towards the nearest enemy, to the right
        }
        // The lifetime of 10 s is far from over, so the projectile is handed back here and does
        // not stay in flight during the next round.
        PoolManager::BackToPool(*projectile, "OrbProjectile");
    }
}

TEST_F(AttackTest, ShotsThatHitNothingComeBackSoAWarmPoolStopsGrowing) {
    const auto spell = makeSpell("Miss", castable(0.3f, 1.0f), makeProjectile("Miss", 0.5f));
    auto& attack = makeCaster("Caster", {}, {spell});
    frames(1);
    const auto target = aimAt({0.0f, 1.4f, 500.0f});
    std::size_t warm = 0;
    for (int cast = 0; cast < 12; ++cast) {
        // Waits for the gate, because a cast made while it is shut is ignored and would throw
        // nothing.
        for (int i = 0; i < 60 && !attack.CanCast(); ++i) {
            frames(1);
        }
        attack.CastSpell(target);
        frames(1);
        // By the fifth cast four shots have been released, enough for the first ones to have come
        // back after their 0.5 s.
        if (cast == 4) {
            warm = PoolManager::FindPool("MissProjectile")->Count();
        }
    }
    EXPECT_LE(warm, 3u);
    // Count includes both flying and idle projectiles, so an equal number after seven more casts
    // means that those shots were served by reuse.
    EXPECT_EQ(PoolManager::FindPool("MissProjectile")->Count(), warm);
}

}  // namespace
