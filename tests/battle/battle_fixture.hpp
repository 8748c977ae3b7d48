/*
 * Lets battle tests make characters, configs, teams and spawn areas in code, with no content files
 * behind them. The pieces stack up: a character template goes into a CharacterConfig and configs
 * go into a TeamConfig or a Team, while live characters go into a TeamController. Characters and
 * team controllers are wired on an inactive object and switched on last, and areaOf tells which
 * spawn area a character ended up on.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "battle/spawn_area.hpp"
#include "battle/team.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "combat/character.hpp"
#include "engine/content/object_template.hpp"
#include "game/game_setup.hpp"

namespace arena::testing {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::Player;

// Builds arenas in code: characters, character templates, team controllers and spawn areas.
class BattleTest : public engine::testing::EngineTest {
  protected:
    BattleTest() { setUpGame(); }

    // Configured while inactive, as a loaded object is before its components are created.
    template <class C = Character>
    C& makeCharacter(const std::string& name, engine::Vector3 position = {}) {
        // Activation comes last, so whatever the components do on waking already finds the health
        // controller in place. The template parameter lets a test ask for a Player instead.
        engine::SceneObject& object = scene().createObject(name);
        object.setActive(false);
        object.transform().setPosition(position);
        auto& health = object.addComponent<HealthController>();
        auto& character = object.addComponent<C>();
        character.healthController = &health;
        object.setActive(true);
        return character;
    }

    void kill(Character& character) { character.healthController->TakeDamage(1.0e6f); }

    // A character template whose prototype lives in a scene that never runs.
    engine::TemplateRef makeCharacterTemplate(const std::string& name) {
        // Made on first use and shared by later templates of the same test. The object built here
        // stays behind as the prototype, apart from the live characters in scene().
        if (!prototypes_) {
            prototypes_ = &runtime->createScene("Prototypes", -1, false);
        }
        engine::SceneObject& root = prototypes_->createObject(name);
        auto& health = root.addComponent<HealthController>();
        auto& character = root.addComponent<Character>();
        character.healthController = &health;
        return engine::TemplateRef("Templates/" + name,
                                   std::make_shared<engine::ObjectTemplate>(name, root));
    }

    // The prefab may be left out, which gives a config with an empty template reference. The path
    // is just a label: the config is built in memory and nothing is read from it.
    engine::AssetRef<const CharacterConfig> makeCharacterConfig(const std::string& name,
                                                                engine::TemplateRef prefab = {}) {
        auto config = std::make_shared<CharacterConfig>();
        config->characterPrefab = std::move(prefab);
        return engine::AssetRef<const CharacterConfig>("Configs/Characters/" + name, config);
    }

    engine::AssetRef<const TeamConfig> makeTeamConfig(
        const std::string& id, std::vector<engine::AssetRef<const CharacterConfig>> characters) {
        auto config = std::make_shared<TeamConfig>();
        config->teamId = id;
        config->characterConfigs = std::move(characters);
        return engine::AssetRef<const TeamConfig>("Configs/Teams/" + id, config);
    }

    std::shared_ptr<Team> makeTeam(
        const std::string& id, std::vector<engine::AssetRef<const CharacterConfig>> characters) {
        auto team = std::make_shared<Team>(id);
        // The vector arrives by value, so its references can be moved into the team, in the order
        // given.
        for (auto& character : characters) {
            team->AddCharacter(std::move(character));
        }
        return team;
    }

    TeamController& makeTeamController(const std::string& name,
                                       std::vector<Character*> characters = {}) {
        engine::SceneObject& object = scene().createObject(name);
        // Inactive until the list is filled, so the controller wakes with its characters already
        // known; by default there are none.
        object.setActive(false);
        auto& controller = object.addComponent<TeamController>();
        for (Character* character : characters) {
            controller.characters.emplace_back(character);
        }
        object.setActive(true);
        return controller;
    }

    // An area whose points stand in a row at z, one metre apart.
    SpawnArea& makeSpawnArea(const std::string& name, float z, int points) {
        engine::SceneObject& object = scene().createObject(name);
        auto& area = object.addComponent<SpawnArea>();
        for (int i = 0; i < points; ++i) {
            // For example, makeSpawnArea("A", 5, 3) makes A0, A1 and A2 at x 0, 1 and 2 with z 5.
            // Areas that areaOf has to tell apart need different z values, or their points
            // coincide.
            engine::SceneObject& point = scene().createObject(name + std::to_string(i), &object);
            point.transform().setPosition({static_cast<float>(i), 0.0f, z});
            area.spawnPositions.emplace_back(&point);
        }
        return area;
    }

    // The index of the area whose points include the character's place, or -1.
    static int areaOf(const Character& character, const std::vector<SpawnArea*>& areas) {
        // Positions are compared with a tolerance and the first area that fits wins, so the result
        // depends on the order of the vector passed in.
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (const auto& point : areas[i]->Spawns()) {
                if (engine::approxEqual(point->transform().position(),
                                        character.transform().position())) {
                    return static_cast<int>(i);
                }
            }
        }
        return -1;
    }

  private:
    // Null until the first template is made. The runtime that created the scene owns it, so
    // nothing is released here.
    engine::Scene* prototypes_ = nullptr;
};

}  // namespace arena::testing
