#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/character_config.hpp"
#include "combat_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "pooling/pool_object.hpp"

namespace {

using arena::testing::CombatTest;
using arena::testing::SpellConfig;
using ManagerPooling::PoolObject;
using ReviVar::Extensions::PoolReturner;

using SpellContentTest = CombatTest;

TEST_F(SpellContentTest, EveryShippedSpellCanBeCastAndItsPooledObjectsReturnToTheirOwnPool) {
    engine::ScopedLogCapture capture;
    const auto spells = resources_->loadAllConfigs<SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    const auto hands = resources_->loadConfig<engine::AnimatorController>("Animators/Hands");
    const auto body = resources_->loadConfig<engine::AnimatorController>("Animators/Character");
    ASSERT_TRUE(hands && body);
    std::set<std::string> ids;
    std::set<std::string> animations;
    std::set<std::string> pools;
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell->Id());
        EXPECT_TRUE(ids.insert(spell->Id()).second);
        const auto* data = spell->Data();
        ASSERT_NE(data, nullptr);
        EXPECT_GT(data->castTime, 0.0f);
        EXPECT_GT(data->explosionRaduis, 0.0f);
        EXPECT_GT(data->baseDamage, 0.0f);
        EXPECT_GT(data->force, 0.0f);
        EXPECT_FALSE(data->spellSound.empty());
        EXPECT_TRUE(animations.insert(data->animation).second);
        for (const auto& controller : {hands, body}) {
            bool found = false;
            for (const auto& parameter : controller->parameters) {
                found = found || parameter.name == data->animation;
            }
            EXPECT_TRUE(found) << data->animation;
        }

        const auto* view = spell->View();
        ASSERT_NE(view, nullptr);
        struct Part {
            const char* name;
            const engine::AssetRef<const PoolObject>& pooled;
            bool returnsItself;
        };
        const Part parts[] = {{"spell", view->spell, true},
                              {"explosionEffect", view->explosionEffect, true},
                              {"idleParticle", view->idleParticle, false},
                              {"spellCastEffect", view->spellCastEffect, true}};
        for (const Part& part : parts) {
            SCOPED_TRACE(part.name);
            ASSERT_TRUE(part.pooled && part.pooled->poolingObject);
            EXPECT_TRUE(pools.insert(part.pooled->idGroup).second) << "ids are not shared";
            auto& prototype =
                const_cast<engine::SceneObject&>(part.pooled->poolingObject->prototype());
            for (auto* returner : prototype.getComponentsInChildren<PoolReturner>(true)) {
                EXPECT_EQ(returner->poolId, part.pooled->idGroup);
                EXPECT_GT(returner->TimeBeforeCleanup, 0.0f);
            }
            EXPECT_EQ(prototype.getComponent<PoolReturner>() != nullptr, part.returnsItself);
        }
        auto& projectile =
            const_cast<engine::SceneObject&>(view->spell->poolingObject->prototype());
        EXPECT_NE(projectile.getComponent<arena::testing::Spell>(), nullptr);
        EXPECT_NE(projectile.getComponent<arena::testing::SpellAutoAim>(), nullptr);
        const auto* flyer = projectile.getComponent<engine::Rigidbody>();
        ASSERT_NE(flyer, nullptr);
        EXPECT_EQ(projectile.getComponents<engine::Collider>().size(), 1u);
        // A bolt that crosses more than its own width in a physics step would pass through a
        // character between two steps.
        const float launchSpeed = data->force * engine::Time::FIXED_STEP / flyer->mass();
        if (launchSpeed > 20.0f) {
            EXPECT_EQ(flyer->collisionDetectionMode(), engine::CollisionDetectionMode::Continuous)
                << launchSpeed << " m/s";
        }
    }
    // One spell per cast animation the controllers carry.
    EXPECT_EQ(animations,
              (std::set<std::string>{"CastFire", "CastIce", "CastLightning", "CastArcane"}));
    for (const char* look : {"YellowMage", "YellowWarlock", "GreenMage", "GreenWarlock"}) {
        SCOPED_TRACE(look);
        const auto config =
            resources_->loadConfig<CharacterConfig>(std::string("Configs/Characters/") + look);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->Spells().size(), spells.size());
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

}  // namespace
