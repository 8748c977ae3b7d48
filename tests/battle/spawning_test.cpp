/*
 * Checks how drawn teams are placed into an arena and how team controllers watch their characters.
 * On activation the spawner reads the shared holder and round counter and pairs teams, controllers
 * and spawn areas by position, with the areas rotated on odd rounds. A controller gives
 * configurations to its authored characters, makes missing ones from templates, and reports a
 * defeat when its last character dies. The holder has to be filled by drawTeams before buildArena,
 * because the spawner does its work inside that call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/lobby.hpp"
#include "battle/round_counter.hpp"
#include "battle/spawner.hpp"
#include "battle/team_holder.hpp"
#include "battle_fixture.hpp"
#include "combat/game_config.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace {

using arena::testing::BattleTest;
using arena::testing::Character;
using arena::testing::Player;

// An arena of team controllers, each with authored characters, spawn areas and a spawner.
class SpawningTest : public BattleTest {
  protected:
    SpawningTest() {
        holder_ = std::make_shared<TeamHolder>();
        counter_ = std::make_shared<RoundCounter>();
    }

    // Builds the arena in a fresh scene: `teams` controllers of one character each, and `areas`
    // areas of `points` points. The spawner runs when it is created, last.
    void buildArena(int teams, int areas, int points, int round) {
        if (arena_) {
            // The old controllers and areas are destroyed with their scene, so both lists are
            // cleared and refilled below.
            runtime->unloadScene(*arena_);
        }
        arena_ = &runtime->createScene("Arena " + std::to_string(round));
        runtime->setActiveScene(*arena_);
        counter_->SetCurrentRound(round);
        controllers_.clear();
        areas_.clear();
        for (int i = 0; i < teams; ++i) {
            Character& character = makeCharacter("Fighter " + std::to_string(i));
            controllers_.push_back(&makeTeamController("Team " + std::to_string(i), {&character}));
        }
        for (int i = 0; i < areas; ++i) {
            // Areas start 10 units apart, while the two points of an area differ by 1 in x, so a
            // position tells which area it belongs to.
            areas_.push_back(&makeSpawnArea("Area " + std::to_string(i), 10.0f * i, points));
        }
        engine::SceneObject& object = scene().createObject("Spawner");
        // Held inactive until the teams, areas, holder and counter are set, so the spawner finds
        // them when it runs.
        object.setActive(false);
        auto& spawner = object.addComponent<Spawner>();
        for (TeamController* controller : controllers_) {
            spawner.teams.emplace_back(controller);
        }
        for (SpawnArea* area : areas_) {
            spawner.spawns.emplace_back(area);
        }
        spawner.teamHolder = engine::AssetRef<TeamHolder>("Battle/TeamHolder", holder_);
        spawner.roundCounter = engine::AssetRef<RoundCounter>("Battle/RoundCounter", counter_);
        object.setActive(true);
    }

    void drawTeams(const std::vector<std::string>& ids, int size = 1) {
        TeamHolder::TeamList teams;
        for (const std::string& id : ids) {
            std::vector<engine::AssetRef<const CharacterConfig>> characters;
            for (int i = 0; i < size; ++i) {
                // Each configuration carries prefab_, so a team larger than the single authored
                // character can have the rest made from it.
                characters.push_back(makeCharacterConfig(id + std::to_string(i), prefab_));
            }
            teams.push_back(makeTeam(id, std::move(characters)));
        }
        holder_->SetTeams(std::move(teams));
    }

    // The reference points into the current arena and is invalid after the next buildArena.
    Character& fighter(int team, int index = 0) { return *controllers_[team]->Characters()[index]; }

    std::shared_ptr<TeamHolder> holder_;
    std::shared_ptr<RoundCounter> counter_;
    engine::TemplateRef prefab_ = makeCharacterTemplate("Bot");
    engine::Scene* arena_ = nullptr;
    std::vector<TeamController*> controllers_;
    std::vector<SpawnArea*> areas_;
};

TEST_F(SpawningTest, AreasChangeSidesOnOddRounds) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    struct Round {
        int round;
        int areaOfTeam0;
        int areaOfTeam1;
    };
    // On an odd round team i takes area (i + 1) mod 2, on an even one area i: round 1 swaps the
    // sides, round 2 puts them back and round 3 swaps them again.
    for (const Round r : {Round{1, 1, 0}, Round{2, 0, 1}, Round{3, 1, 0}}) {
        SCOPED_TRACE(r.round);
        buildArena(2, 2, 2, r.round);
        EXPECT_EQ(areaOf(fighter(0), areas_), r.areaOfTeam0);
        EXPECT_EQ(areaOf(fighter(1), areas_), r.areaOfTeam1);
        EXPECT_EQ(fighter(0).object().layer(), GameConfig::YELLOW_LAYER);
        EXPECT_EQ(fighter(1).TeamId(), GameConfig::GREEN_ID);
        EXPECT_EQ(fighter(0).config().path(), "Configs/Characters/yellow0");
    }
}

TEST_F(SpawningTest, ThreeAreasRotateLeftByOne) {
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID, GameConfig::YELLOW_ID});
    buildArena(3, 3, 1, 1);
    // Rotating 0, 1, 2 to the left gives 1, 2, 0. With two areas both directions look the same, so
    // it takes three to tell them apart; a rotation to the right would give 2, 0, 1.
    EXPECT_EQ(areaOf(fighter(0), areas_), 1);
    EXPECT_EQ(areaOf(fighter(1), areas_), 2);
    EXPECT_EQ(areaOf(fighter(2), areas_), 0);
}

TEST_F(SpawningTest, ATeamTakesDistinctRandomPointsOfItsArea) {
    drawTeams({GameConfig::YELLOW_ID}, 2);
    std::set<float> firstPoints;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        // Seeding has to come before the arena is built, as the points are drawn inside
        // buildArena.
        engine::Random::seed(seed);
        buildArena(1, 1, 2, 2);
        const float a = fighter(0, 0).transform().position().x;
        const float b = fighter(0, 1).transform().position().x;
        // Two characters on two points must cover x = 0 and x = 1 between them; a shared point
        // would leave a single value in the set.
        EXPECT_EQ((std::set<float>{a, b}), (std::set<float>{0.0f, 1.0f}));
        firstPoints.insert(a);
    }
    EXPECT_EQ(firstPoints.size(), 2u);  // both assignments come up
}

TEST_F(SpawningTest, MissingCharactersAreMadeFromTheirTemplateAndRegistered) {
    Lobby& lobby = scene().createObject("Lobby").addComponent<Lobby>();
    Character& authored = makeCharacter("Authored");
    TeamController& controller = makeTeamController("Team", {&authored});
    controller.lobby = &lobby;
    controller.SetSpawns(makeSpawnArea("Area", 0.0f, 2));
    // The authored character takes the first configuration, which therefore needs no template; the
    // second has nobody to take it, so a character is made from prefab_.
    auto team = makeTeam(GameConfig::GREEN_ID,
                         {makeCharacterConfig("first"), makeCharacterConfig("second", prefab_)});
    controller.SetConfigs(team);

    ASSERT_EQ(controller.Characters().size(), 2u);
    Character& made = *controller.Characters()[1];
    EXPECT_NE(&made, &authored);
    EXPECT_EQ(made.object().name(), "Bot");
    EXPECT_EQ(lobby.characters.size(), 1u);  // the authored one is listed by authoring
    EXPECT_EQ(lobby.characters[0].get(), &made);
    EXPECT_EQ(authored.config().path(), "Configs/Characters/first");
    EXPECT_EQ(made.config().path(), "Configs/Characters/second");
    EXPECT_EQ(made.object().layer(), GameConfig::GREEN_LAYER);
    EXPECT_EQ(controller.Team(), team);
}

TEST_F(SpawningTest, TheTeamFallsWithItsLastCharacterOnce) {
    // One authored character, one made after the controller was created: both are watched.
    drawTeams({GameConfig::YELLOW_ID}, 2);
    buildArena(1, 1, 2, 2);
    frames(1);
    int defeats = 0;
    controllers_[0]->OnTeamDefeated.subscribe([&] { ++defeats; });
    kill(fighter(0, 1));
    // One of the two is still alive, so neither the event nor the team's own flag may show a
    // defeat yet.
    EXPECT_EQ(defeats, 0);
    EXPECT_FALSE(holder_->Teams()[0]->IsDefeated());
    kill(fighter(0, 0));
    // Killing the same character a second time must not report the defeat again.
    kill(fighter(0, 0));
    EXPECT_EQ(defeats, 1);
    EXPECT_TRUE(holder_->Teams()[0]->IsDefeated());
}

TEST_F(SpawningTest, CharactersMadeBeforeTheControllerIsCreatedAreWatchedOnce) {
    engine::SceneObject& object = scene().createObject("Team");
    object.setActive(false);
    auto& controller = object.addComponent<TeamController>();
    // The controller is still inactive, so the character exists before the watching starts;
    // activation has to pick it up, and a single death must give a single report.
    controller.SetConfigs(makeTeam(GameConfig::YELLOW_ID, {makeCharacterConfig("a", prefab_)}));
    object.setActive(true);
    frames(1);
    int defeats = 0;
    controller.OnTeamDefeated.subscribe([&] { ++defeats; });
    kill(*controller.Characters()[0]);
    EXPECT_EQ(defeats, 1);
}

TEST_F(SpawningTest, HasPlayerOnlyWhereThePlayerIs) {
    Character& bot = makeCharacter("Bot");
    Player& player = makeCharacter<Player>("Player");
    Character& other = makeCharacter("Other bot");
    // The player stands behind a bot in the list, so looking at the first character alone would
    // not be enough.
    EXPECT_TRUE(makeTeamController("Mixed", {&bot, &player}).HasPlayer());
    EXPECT_FALSE(makeTeamController("Bots", {&other}).HasPlayer());
    EXPECT_FALSE(makeTeamController("Empty").HasPlayer());
}

TEST_F(SpawningTest, ShortAuthoringIsReported) {
    struct Case {
        const char* name;
        int controllers;
        int areas;
        int round;
        const char* error;
    };
    // The first case has enough areas and an even round, so only the controllers are short; the
    // second has no areas to rotate on an odd round. The messages are compared whole, so their
    // wording is part of the check.
    const Case cases[] = {
        {"more teams than controllers", 1, 2, 2,
         "Команд в инспекторе прокинуто меньше, чем забито в конфиг"},
        {"no spawn areas on an odd round", 2, 0, 1, "Спавны не прокинуты в инспекторе"},
    };
    drawTeams({GameConfig::YELLOW_ID, GameConfig::GREEN_ID});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture capture;
        buildArena(c.controllers, c.areas, 2, c.round);
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_THAT(capture.sink().entries(),
                    ::testing::Contains(engine::LogEntry{engine::LogSeverity::Error, c.error}));
    }
    // With too few controllers nothing is set up.
    engine::ScopedLogCapture capture;
    buildArena(1, 2, 2, 2);
    // The shortage stops the setup before any team is handed out: even the one controller that
    // exists has no team, and its character has no configuration.
    EXPECT_EQ(controllers_[0]->Team(), nullptr);
    EXPECT_EQ(fighter(0).config().get(), nullptr);
}

TEST_F(SpawningTest, ADestroyedControllerStopsWatching) {
    drawTeams({GameConfig::YELLOW_ID});
    buildArena(1, 1, 1, 2);
    frames(1);
    Character& character = fighter(0);
    // The one listener is the controller's. Once it is destroyed the character lives on, and its
    // death must not call into the controller.
    ASSERT_EQ(character.OnDead.size(), 1u);
    runtime->destroyImmediate(controllers_[0]->object());
    EXPECT_EQ(character.OnDead.size(), 0u);
    kill(character);
}

}  // namespace
