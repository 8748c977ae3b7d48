/*
 * Checks the spell, character and language content the game ships, mostly by loading assets and
 * reading their prototypes without bringing them to life; the last case plays real cast flashes
 * through their pools. The cases hold assets that must agree with each other together: spell data
 * against animator parameters, pool names against the objects that return to them, tip texts
 * against how projectiles fly, and launch speeds against running speeds. Launch speed is worked
 * out the same way throughout, as the force acting for one physics step divided by the
 * projectile's mass. Adding a spell or a character can therefore fail a case here although no code
 * changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "combat/character_config.hpp"
#include "combat/spell_attack_view.hpp"
#include "combat_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "localisation/localizator.hpp"
#include "motion/character_mover.hpp"
#include "pooling/pool_manager.hpp"
#include "pooling/pool_object.hpp"

namespace {

using arena::testing::CombatTest;
using arena::testing::SpellConfig;
using ManagerPooling::PoolManager;
using ManagerPooling::PoolObject;
using ReviVar::Engines::RizaDed::CharacterMover;
using ReviVar::Engines::RizaDed::SpellAttackView;
using ReviVar::Extensions::PoolReturner;

using SpellContentTest = CombatTest;

// The id, animation and pool sets live across all the spells, so a value shared by two of them is
// caught as well as one repeated within a spell.
TEST_F(SpellContentTest, EveryShippedSpellCanBeCastAndItsPooledObjectsReturnToTheirOwnPool) {
    // Opened before anything loads, so an error logged while reading content fails the count at
    // the end.
    engine::ScopedLogCapture capture;
    const auto spells = resources->loadAllConfigs<SpellConfig>("Configs/Spells");
    // An empty or misplaced folder would let the loops below pass without checking anything.
    ASSERT_GE(spells.size(), 4u);
    const auto hands = resources->loadConfig<engine::AnimatorController>("Animators/Hands");
    const auto body = resources->loadConfig<engine::AnimatorController>("Animators/Character");
    ASSERT_TRUE(hands && body);
    std::set<std::string> ids;
    std::set<std::string> animations;
    std::set<std::string> pools;
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell->Id());
        // insert reports false for a value already present, so a duplicate id fails here;
        // animations and pool names are checked the same way.
        EXPECT_TRUE(ids.insert(spell->Id()).second);
        const auto* data = spell->Data();
        ASSERT_NE(data, nullptr);
        EXPECT_GT(data->castTime, 0.0f);
        EXPECT_GT(data->explosionRaduis, 0.0f);
        EXPECT_GT(data->baseDamage, 0.0f);
        EXPECT_GT(data->force, 0.0f);
        EXPECT_FALSE(data->spellSound.empty());
        EXPECT_TRUE(animations.insert(data->animation).second);
        // Both animators need the spell's parameter, as the cast is played on the first-person
        // hands and on the full body.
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
            // Whether the object carries a PoolReturner on its root, which sends it back after a
            // set time.
            bool returnsItself;
        };
        // The cast flash goes back by the view that showed it, the aura by the selection.
        const Part parts[] = {{"spell", view->spell, true},
                              {"explosionEffect", view->explosionEffect, true},
                              {"idleParticle", view->idleParticle, false},
                              {"spellCastEffect", view->spellCastEffect, false}};
        for (const Part& part : parts) {
            SCOPED_TRACE(part.name);
            ASSERT_TRUE(part.pooled && part.pooled->poolingObject);
            EXPECT_TRUE(pools.insert(part.pooled->idGroup).second) << "ids are not shared";
            // The prototype is const but the search is not; the cast is only for reading, and
            // nothing here may change the shared prototype.
            auto& prototype =
                const_cast<engine::SceneObject&>(part.pooled->poolingObject->prototype());
            // Inactive children are searched too. A returner naming another group would hand its
            // object to the wrong pool.
            for (auto* returner : prototype.getComponentsInChildren<PoolReturner>(true)) {
                EXPECT_EQ(returner->poolId, part.pooled->idGroup);
                EXPECT_GT(returner->TimeBeforeCleanup, 0.0f);
            }
            // Unlike the search above, this looks at the root alone, and it works both ways: the
            // projectile and explosion need a returner, the aura and cast flash must not have one.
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
            resources->loadConfig<CharacterConfig>(std::string("Configs/Characters/") + look);
        ASSERT_NE(config, nullptr);
        // A spell added to the folder has to be added to each of these four looks as well, or the
        // counts differ.
        EXPECT_EQ(config->Spells().size(), spells.size());
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SpellContentTest, EachSpellsEffectsGlowInItsOwnColoursAndPlayOutBeforeTheirReturn) {
    const auto spells = resources->loadAllConfigs<SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    struct Look {
        std::string spell;
        float rgb[3];
    };
    std::vector<Look> looks;
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell->Id());
        const auto* view = spell->View();
        ASSERT_NE(view, nullptr);
        float sum[3] = {0, 0, 0};
        int emitters = 0;
        // Pointers to the view's own fields, so the cast flash can be recognised by its address
        // further down.
        for (const auto* pooled :
             {&view->spell, &view->explosionEffect, &view->idleParticle, &view->spellCastEffect}) {
            ASSERT_TRUE(*pooled && (*pooled)->poolingObject);
            SCOPED_TRACE((*pooled)->idGroup);
            auto& prototype =
                const_cast<engine::SceneObject&>((*pooled)->poolingObject->prototype());
            const auto particles = prototype.getComponentsInChildren<engine::ParticleSystem>(true);
            ASSERT_FALSE(particles.empty()) << "an effect without particles";
            const auto* returner = prototype.getComponent<PoolReturner>();
            // How long the effect stays on show: its returner's time if it has one, the view's
            // pull-back time for the cast flash, and 0 for anything else, meaning no limit is
            // checked.
            const float shownFor = returner ? returner->TimeBeforeCleanup
                                   : pooled == &view->spellCastEffect
                                       ? SpellAttackView::BACK_PULL_TIME
                                       : 0.0f;
            for (const auto* emitter : particles) {
                EXPECT_TRUE(emitter->playOnEnable);
                EXPECT_GT(emitter->startColor.a, 0.5f);
                EXPECT_LT(emitter->endColor.a, emitter->startColor.a) << "glows fade out";
                // A one-off effect shows all of its burst before the pool takes it back.
                if (shownFor > 0.0f && emitter->rate == 0.0f) {
                    EXPECT_GT(emitter->burst, 0);
                    // With 1 s on show, particles living 0.8 s pass; at 1.2 s they would vanish
                    // while still visible.
                    EXPECT_LE(emitter->lifetime, shownFor);
                }
                sum[0] += emitter->startColor.r;
                sum[1] += emitter->startColor.g;
                sum[2] += emitter->startColor.b;
                ++emitters;
            }
        }
        // Every emitter weighs the same, however many particles it throws. The count cannot be
        // zero, as an effect without particles has already stopped the test.
        const float n = static_cast<float>(emitters);
        looks.push_back({spell->Id(), {sum[0] / n, sum[1] / n, sum[2] / n}});
    }
    // Told apart at a glance: the spells' mean glow colours lie well apart.
    for (std::size_t a = 0; a < looks.size(); ++a) {
        // Starting after a visits each pair once and never compares a spell with itself.
        for (std::size_t b = a + 1; b < looks.size(); ++b) {
            float squared = 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float d = looks[a].rgb[i] - looks[b].rgb[i];
                squared += d * d;
            }
            // Straight-line distance between the mean colours, each channel running on its own
            // axis. Means 0.1 apart in all three channels are about 0.17 apart and fail; 0.12
            // apart gives about 0.21 and passes.
            EXPECT_GT(std::sqrt(squared), 0.2f) << looks[a].spell << " and " << looks[b].spell;
        }
    }
}

// How far a spell's projectile turns towards its target before it gets there: its turn rate
// (aimSpeed, a fraction of the way each second) times the time it flies inside its homing range
// (aimDistance over the launch speed, lobbed ones pushed up as well). A spell that turns at least
// half way homes; one that turns less only corrects its last stretch and flies straight.
bool Homes(const SpellConfig& spell) {
    const auto* data = spell.Data();
    const auto* body =
        spell.View()->spell->poolingObject->prototype().getComponent<engine::Rigidbody>();
    const float up = data->useGravity ? arena::testing::Spell::ARCH_ROFCE : 0.0f;
    // The two pushes are at right angles, so they combine as the sides of a right triangle: 300
    // forward and 400 up give 500.
    const float push = std::sqrt(data->force * data->force + up * up);
    const float launchSpeed = push * engine::Time::FIXED_STEP / body->mass();
    // For example, an aimSpeed of 2 over an aimDistance of 5 at 20 m/s gives 2 * 5 / 20 = 0.5,
    // just enough to count as homing. An aimDistance of 0 always gives 0 and counts as flying
    // straight.
    return data->aimSpeed * data->aimDistance / launchSpeed >= 0.5f;
}

// The loading tip says, in every language, which spells home in on the nearest enemy (its first
// clause) and which fly straight (its second): each spell is named once, in the clause its
// content earns, by its own name in that language ("spell_" and its id).
TEST_F(SpellContentTest, TheLoadingTipTellsEachSpellAsItsContentFlies) {
    engine::ScopedLogCapture capture;
    engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
    const auto spells = resources->loadAllConfigs<SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    std::set<std::string> homing;
    for (const auto& spell : spells) {
        if (Homes(*spell)) {
            homing.insert(spell->Id());
        }
    }
    // Both kinds are in the game, as the tip says.
    EXPECT_FALSE(homing.empty());
    EXPECT_LT(homing.size(), spells.size());
    using engine::SystemLanguage;
    // Listed by hand, so a language added to the game is only checked once it is added here.
    for (SystemLanguage language :
         {SystemLanguage::English, SystemLanguage::German, SystemLanguage::Spanish,
          SystemLanguage::French, SystemLanguage::Chinese, SystemLanguage::Japanese,
          SystemLanguage::Russian, SystemLanguage::Korean, SystemLanguage::Italian,
          SystemLanguage::Portuguese}) {
        SCOPED_TRACE(engine::toString(language));
        const std::string tip = Localizator::GetString("loading_tip", language);
        // npos is the largest value the type holds, so std::min keeps the earliest mark found and
        // ignores marks the text lacks.
        std::size_t split = std::string::npos;
        // The full-width marks are given as UTF-8 bytes, which cannot match in the middle of
        // another character. The plain full stop needs a space after it, so one that ends the text
        // is not taken for the break.
        for (const char* mark : {";", "\xEF\xBC\x9B" /* ； */, "\xE3\x80\x82" /* 。 */, ". "}) {
            split = std::min(split, tip.find(mark));
        }
        ASSERT_NE(split, std::string::npos) << tip;
        const std::string homes = tip.substr(0, split);
        // Everything from the mark onwards, including any later sentences, counts as the second
        // clause.
        const std::string straight = tip.substr(split);
        for (const auto& spell : spells) {
            SCOPED_TRACE(spell->Id());
            const std::string key = "spell_" + spell->Id();
            // Checked first, so a missing name ends the test here instead of searching the tip for
            // whatever the lookup would return.
            ASSERT_TRUE(Localizator::HasString(key, language));
            const std::string name = Localizator::GetString(key, language);
            const bool inHoming = homes.find(name) != std::string::npos;
            const bool inStraight = straight.find(name) != std::string::npos;
            // Two bools that differ mean exactly one is true, so a spell named in both clauses or
            // in neither fails.
            EXPECT_NE(inHoming, inStraight) << "\"" << name << "\" in " << tip;
            // Being named once is not enough; the clause must also match what Homes worked out
            // from the content.
            EXPECT_EQ(inHoming, homing.count(spell->Id()) == 1) << "\"" << name << "\" in " << tip;
        }
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SpellContentTest, EveryShippedSpellOutrunsEveryShippedCharacter) {
    // A spell slower than its caster is caught up with by a caster walking after it.
    float fastest = 0.0f;
    std::string runner;
    // Bots come from a folder listing, so a new one is covered without touching this test. The
    // player lies outside that folder and is added by name.
    std::vector<std::string> characters = resources->list("Templates/Characters/Bots");
    characters.push_back("Templates/Characters/Player");
    for (const std::string& path : characters) {
        const auto made = resources->loadTemplate(path);
        ASSERT_NE(made, nullptr) << path;
        auto& prototype = const_cast<engine::SceneObject&>(made->prototype());
        std::vector<float> speeds;
        for (const auto* mover : prototype.getComponentsInChildren<CharacterMover>(true)) {
            speeds.push_back(mover->targetSpeed);
        }
        // A character may move by a mover, a navigation agent or both, so the speeds of each kind
        // are collected, inactive children included.
        for (const auto* agent : prototype.getComponentsInChildren<engine::NavMeshAgent>(true)) {
            speeds.push_back(agent->speed());
        }
        // Without this, a character with no speed would drop out of the comparison unnoticed.
        EXPECT_FALSE(speeds.empty()) << path << " has no speed of its own";
        for (float speed : speeds) {
            if (speed > fastest) {
                fastest = speed;
                // Kept only so that a failure can name the character that is too fast.
                runner = path;
            }
        }
    }
    const auto spells = resources->loadAllConfigs<SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    for (const auto& spell : spells) {
        const auto* flyer =
            spell->View()->spell->poolingObject->prototype().getComponent<engine::Rigidbody>();
        ASSERT_NE(flyer, nullptr) << spell->Id();
        // Along the ground when aimed level; a lobbed spell's upward push comes on top.
        const float launchSpeed = spell->Data()->force * engine::Time::FIXED_STEP / flyer->mass();
        // Strictly faster: a spell that merely matches the fastest runner fails.
        EXPECT_GT(launchSpeed, fastest) << spell->Id() << " leaves the hand at " << launchSpeed
                                        << " m/s, " << runner << " runs at " << fastest;
    }
}

// Runs on game time: the flash must still be showing just before the pull-back time and be gone
// shortly after it.
TEST_F(SpellContentTest, EachCastFlashStaysAtTheHandUntilItsBackPullTime) {
    const auto spells = resources->loadAllConfigs<SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    engine::SceneObject& caster = scene().createObject("Caster");
    engine::SceneObject& hand = scene().createObject("Hand", &caster);
    auto& view = caster.addComponent<SpellAttackView>();
    view.viewPosition = &hand;
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell->Id());
        view.ViewAttack(*spell->View());
        // Each spell's flash has its own group, so this pool holds no flash from an earlier turn
        // of the loop.
        const auto* pool = PoolManager::FindPool(spell->View()->spellCastEffect->idGroup);
        ASSERT_NE(pool, nullptr);
        engine::SceneObject* flash = nullptr;
        for (const auto& entry : pool->Entries()) {
            // Entries without an object are skipped. Just after the cast, the active one is the
            // flash on show; the result stays null if there is none.
            flash =
                entry.ItemObject && entry.ItemObject->activeSelf() ? entry.ItemObject.get() : flash;
        }
        ASSERT_NE(flash, nullptr);
        const double back = engine::Time::time() + SpellAttackView::BACK_PULL_TIME;
        // Stops about 0.05 s before the return is due, so the checks that follow see the flash at
        // the very end of its time.
        while (engine::Time::time() < back - 0.05) {
            frames(1);
        }
        EXPECT_TRUE(flash->activeSelf());
        // Being a child of the hand is what makes the flash follow it.
        EXPECT_EQ(flash->parent(), &hand);
        // These frames have to carry the clock over the remaining 0.05 s, past the moment the view
        // takes the flash back.
        frames(6);
        EXPECT_FALSE(flash->activeSelf());
    }
}

}  // namespace
