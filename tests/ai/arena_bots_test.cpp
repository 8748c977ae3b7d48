/*
 * Draws two teams through TeamGenerator, loads the "Game" scene and checks the bots that come up
 * in it. The fixture's start() does the drawing and loading, hands the generator the shared
 * TeamHolder and leaves the found bots in a member for the test to read. One test measures
 * waypoints and hide points against the navigation mesh, one compares the bots' components with
 * their skill configuration, and one plays 40 seconds of battle frame by frame and then kills a
 * bot. A test may call start() more than once, which replaces the bots.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/bot_skill.hpp"
#include "ai_fixture.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "battle/spawn_area.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"

namespace arena::testing {
namespace {

using ReviVar::Engines::RizaDed::AICharacterMover;
using ReviVar::Engines::RizaDed::BotAttackController;
using ReviVar::Engines::RizaDed::Waypoint;

// The game's arena with its bots, physics and navigation.
class ArenaBotsTest : public AiTest {
  protected:
    void SetUp() override {
        makeNavigation();
        scenes.emplace(*runtime, *resources);
        holder = resources->loadShared<TeamHolder>("Battle/TeamHolder");
        counter = resources->loadShared<RoundCounter>("Battle/RoundCounter");
    }
    void TearDown() override {
        // The scene manager was built from the fixture's runtime and resources, so it is destroyed
        // before the base class takes its own part down.
        scenes.reset();
        AiTest::TearDown();
    }

    // A battle drawn with the given settings, then the arena.
    void start(const char* settings) {
        // Two of the tests start several battles on one fixture; the reset keeps rounds counted in
        // an earlier one out of the next.
        counter->ResetRounds();
        auto& generator = scene().createObject("Menu").addComponent<TeamGenerator>();
        // The component is made in code, so its references are filled by hand, each as a path with
        // the object loaded from it.
        generator.battleConfig = {settings, resources->loadConfig<BattleConfig>(settings)};
        generator.teamHolder = {"Battle/TeamHolder", holder};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources->loadConfig<TeamConfig>(path));
        }
        // ASSERT macros work just in functions that return void, so start() hands the bots over
        // through a member instead of returning them.
        ASSERT_TRUE(generator.GenerateAndSet());
        ASSERT_TRUE(scenes->loadSceneNow("Game"));
        // Lets the loaded scene run before its bots are looked up.
        frames(2);
        bots = runtime->findObjectsOfType<AICharacter>();
    }

    std::optional<engine::SceneManager> scenes;
    std::shared_ptr<TeamHolder> holder;
    std::shared_ptr<RoundCounter> counter;
    // Borrowed from the running scene and replaced as a whole by each start(); do not carry a
    // pointer from one battle into the next.
    std::vector<AICharacter*> bots;
};

TEST_F(ArenaBotsTest, EveryPointIsOnTheMeshReachableFromEverySpawnAndHoldsItsArrival) {
    start("Configs/BattleConfig");
    std::vector<engine::Collider*> volumes;
    for (auto* point : runtime->findObjectsOfType<Waypoint>()) {
        volumes.push_back(point->getComponent<engine::Collider>());
    }
    for (auto* point : runtime->findObjectsOfType<HidePoint>()) {
        volumes.push_back(point->getComponent<engine::Collider>());
    }
    // A lower bound, so that the loop below cannot pass by having nothing to look at.
    ASSERT_GE(volumes.size(), 10u);
    const auto areas = runtime->findObjectsOfType<SpawnArea>();
    ASSERT_EQ(areas.size(), 2u);
    engine::Scene& arena = *scenes->activeScene();
    for (engine::Collider* volume : volumes) {
        // A point without a collider gives null here and ends the test before it is dereferenced.
        ASSERT_NE(volume, nullptr);
        SCOPED_TRACE(volume->object().name());
        EXPECT_TRUE(volume->isTrigger());
        EXPECT_NE(volume->object().layer(), 0);  // off "Default": it never blocks sight
        const Vector3 point = volume->object().transform().position();
        engine::NavMeshHit hit;
        // The search radius is wider than the distance accepted below: a point 0.2 off the mesh is
        // found and fails the next check, while one 0.5 off is not found and ends the test, since
        // the rest needs a filled hit.
        ASSERT_TRUE(navigation->samplePosition(arena, point, 0.3f, hit));
        EXPECT_LT(hit.distance, 0.15f);
        // A bot standing at the arrival point is inside the volume.
        EXPECT_TRUE(volume->bounds().contains(hit.position + Vector3{0.0f, 0.9f, 0.0f}));
        for (const SpawnArea* area : areas) {
            ASSERT_GE(area->Spawns().size(), 4u);
            for (const auto& spawn : area->Spawns()) {
                engine::NavMeshPath path;
                // The path leads to the sampled mesh point, not to the marker itself. A true
                // result alone does not count as reachable; the status must also be Complete.
                ASSERT_TRUE(navigation->calculatePath(arena, spawn->transform().position(),
                                                      hit.position, path));
                EXPECT_EQ(path.status, engine::NavMeshPathStatus::Complete) << spawn->name();
            }
        }
    }
}

// The bots play the level the player chose on the menu; before any choice, the arena's battle
// settings' own (easy, for a first battle).
TEST_F(ArenaBotsTest, EachBotPlaysTheChosenSkillLevelElseTheBattleSettings) {
    struct Case {
        int chosen;  // -1: nothing chosen
        int level;
        const char* skill;
    };
    // The order of the cases matters. The choice is set through a static call and nothing here
    // takes it back, so the case without a choice has to run first; placed later it would still
    // see the level chosen before it.
    for (const Case c :
         {Case{-1, 0, "Configs/BotSkills/Easy"}, Case{2, 2, "Configs/BotSkills/Hard"},
          Case{1, 1, "Configs/BotSkills/Normal"}}) {
        SCOPED_TRACE(c.skill);
        if (c.chosen >= 0) {
            BattleConfig::ChooseBotSkill(c.chosen);
        }
        start("Configs/ThreeASide");
        // Two teams of three make six characters, less the player: 2 x 3 - 1 = 5.
        ASSERT_EQ(bots.size(), 5u);  // beside the player
        // The expected values come from the same asset the level names, so retuning a level does
        // not break the test; what it checks is that the values reach the components.
        const auto expected = resources->loadConfig<BotSkillConfig>(c.skill);
        for (AICharacter* bot : bots) {
            const BotSkill* skill = bot->getComponent<BotSkill>();
            ASSERT_NE(skill, nullptr);
            EXPECT_EQ(skill->Level(), c.level);
            EXPECT_EQ(bot->getComponent<BotAttackController>()->fov, expected->fov);
            EXPECT_EQ(bot->getComponent<BotAttackController>()->aimSpread, expected->aimSpread);
            EXPECT_EQ(bot->NavMeshAgent()->speed(), expected->agentSpeed);
            // Sight reaches across the arena's diagonal.
            EXPECT_GE(bot->getComponent<TargetChecker>()->rayCastDistance, 57.0f);
            // It wears its configuration's full body.
            ASSERT_NE(bot->skinnedMeshRenderer.get(), nullptr);
            ASSERT_NE(bot->config()->Skin(), nullptr);
            // Compares mesh pointers: the bot must share its configuration's mesh, not own an
            // equal one.
            EXPECT_EQ(bot->skinnedMeshRenderer->sharedMesh(), bot->config()->Skin()->sharedMesh());
        }
    }
}

// Whole rounds of bots against each other (the player stands still): they keep moving, stay on
// the floor, and never stand without a mover but while hiding unseen.
TEST_F(ArenaBotsTest, BotsAlwaysHaveAMoverStayOnTheFloorAndStopWhenDead) {
    for (const char* settings : {"Configs/BattleConfig", "Configs/ThreeASide"}) {
        SCOPED_TRACE(settings);
        // Made anew for each settings file and before start(), so errors logged while drawing and
        // loading are counted too, and those of one battle do not count for the next.
        engine::ScopedLogCapture capture;
        // Seeded before start(), so that whatever takes numbers from engine::Random during the
        // drawing and the battle gets the same ones in each run.
        engine::Random::seed(5);
        start(settings);
        ASSERT_FALSE(bots.empty());
        // The time at which a living bot was first seen idle. A bot that moves or hides has no
        // entry.
        std::map<AICharacter*, double> idleSince;
        std::map<AICharacter*, Vector3> start;
        std::map<AICharacter*, float> travelled;
        std::map<AICharacter*, Vector3> last;
        for (AICharacter* bot : bots) {
            start[bot] = last[bot] = bot->transform().position();
        }
        // 60 frames a second for 40 seconds, 2400 frames.
        for (int frame = 0; frame < 60 * 40; ++frame) {
            frames(1);
            for (AICharacter* bot : bots) {
                const Vector3 at = bot->transform().position();
                ASSERT_GT(at.y, -0.3f) << bot->object().name();
                ASSERT_LT(std::abs(at.x), 20.0f);
                ASSERT_LT(std::abs(at.z), 20.0f);
                // Adds up the steps, not the distance from the start, so a bot that walks out and
                // back still counts as having moved. This and the floor checks come before the
                // test for death, so they cover dead bots as well.
                travelled[bot] += Vector3::distance(at, last[bot]);
                last[bot] = at;
                if (bot->IsDead()) {
                    continue;
                }
                bool moving = false;
                for (auto* mover : bot->object().getComponents<AICharacterMover>()) {
                    moving = moving || mover->Enabled();
                }
                const bool hiding = bot->getComponent<HideMover>()->Waiting();
                // A bot idle from 12.0 passes at 12.9 and fails at 13.0. One frame with a mover or
                // in hiding erases the entry, so the second is counted afresh from the next idle
                // frame.
                if (moving || hiding) {
                    idleSince.erase(bot);
                } else if (!idleSince.count(bot)) {
                    idleSince[bot] = engine::Time::time();
                } else {
                    ASSERT_LT(engine::Time::time() - idleSince[bot], 1.0)
                        << bot->object().name() << " stands without a mover";
                }
            }
        }
        for (AICharacter* bot : bots) {
            EXPECT_GT(travelled[bot], 5.0f) << bot->object().name();
        }
        // Counted before the victim is struck, so this covers the battle alone.
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);

        // A dead bot neither moves nor turns nor casts.
        AICharacter* victim = nullptr;
        // Leaves the last living bot of the list as the victim. If the battle has killed them all
        // there is none, and the test goes on to the next settings.
        for (AICharacter* bot : bots) {
            if (!bot->IsDead()) {
                victim = bot;
            }
        }
        if (!victim) {
            continue;
        }
        victim->healthController->TakeDamage(1.0e6f);
        // Half a second to come to rest before the pose is noted; the two seconds after that must
        // not change it.
        frames(30);
        const Vector3 at = victim->transform().position();
        const engine::Quaternion facing = victim->transform().rotation();
        frames(120);
        EXPECT_LT(Vector3::distance(victim->transform().position(), at), 0.01f);
        EXPECT_LT(engine::Quaternion::angle(victim->transform().rotation(), facing), 0.1f);
        EXPECT_FALSE(victim->getComponent<BotAttackController>()->enabled());
        for (auto* mover : victim->object().getComponents<AICharacterMover>()) {
            EXPECT_FALSE(mover->Enabled());
        }
    }
}

}  // namespace
}  // namespace arena::testing
