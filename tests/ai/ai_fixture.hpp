/*
 * Prepares a small game world for AI tests. The constructor sets up the game, its resources,
 * physics and a lobby on the runtime that the base fixture provides; a test then adds a floor,
 * boxes, navigation and fighters as it needs them. The systems are held in optionals so that
 * TearDown can destroy them in a chosen order.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../engine/engine_fixture.hpp"
#include "ai/ai_character.hpp"
#include "ai/bot_attack_controller.hpp"
#include "ai/character_ai_controller.hpp"
#include "ai/movers.hpp"
#include "ai/points.hpp"
#include "ai/relative_positions_math.hpp"
#include "ai/target_checker.hpp"
#include "battle/lobby.hpp"
#include "combat/character.hpp"
#include "combat/health.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/content/resources.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/game_setup.hpp"

namespace arena::testing {

using engine::SceneObject;
using engine::Vector3;
using ReviVar::Engines::RizaDed::Character;

// The game's types and content with physics and navigation, a lobby and plain characters.
class AiTest : public engine::testing::EngineTest {
  protected:
    static constexpr int YELLOW = 10;
    static constexpr int GREEN = 11;

    AiTest() {
        setUpGame();
        resources.emplace(*runtime, ARENA_CONTENT_DIR);
        physics.emplace(*runtime);
        lobby = &scene().createObject("Lobby").addComponent<Lobby>();
    }
    // The runtime goes first, so that scene objects are destroyed while the systems and resources
    // they may use still exist. The lobby pointer dangles from then on.
    void TearDown() override {
        runtime.reset();
        navigation.reset();
        physics.reset();
        resources.reset();
    }

    SceneObject& box(const std::string& name, Vector3 at, Vector3 size, int layer = 0) {
        SceneObject& object = scene().createObject(name);
        object.setLayer(layer);
        object.transform().setPosition(at);
        object.addComponent<engine::BoxCollider>().setSize(size);
        return object;
    }
    // The box is one unit high and centred at -0.5, so its top lies at height 0. The default size
    // covers -20 to 20 on both horizontal axes.
    void makeFloor(float size = 40.0f) { box("Floor", {0.0f, -0.5f, 0.0f}, {size, 1.0f, size}); }
    // Navigation stays empty until a test calls this; calling it again replaces the system.
    void makeNavigation() { navigation.emplace(*runtime); }

    // A character with health (100) and a body, registered in the lobby.
    Character& fighter(const std::string& name, Vector3 at, int layer) {
        SceneObject& object = scene().createObject(name);
        // Kept inactive while it is put together, so that activation finds the health config, the
        // character's health link and the lobby entry already in place.
        object.setActive(false);
        object.setLayer(layer);
        object.transform().setPosition(at);
        auto& capsule = object.addComponent<engine::CapsuleCollider>();
        // Half of the 1.8 height is 0.9, so the capsule runs from 0 to 1.8 above the object's
        // position: that position is the feet, and a fighter placed at height 0 stands on the
        // floor.
        capsule.setCenter({0.0f, 0.9f, 0.0f});
        capsule.setRadius(0.35f);
        capsule.setHeight(1.8f);
        auto& health = object.addComponent<ReviVar::Engines::RizaDed::HealthController>();
        health.healthConfig = {
            "Configs/HealthConfig",
            resources->loadConfig<ReviVar::Engines::RizaDed::HealthConfig>("Configs/HealthConfig")};
        auto& character = object.addComponent<Character>();
        character.healthController = &health;
        lobby->AddCharacter(character);
        object.setActive(true);
        return character;
    }

    std::optional<engine::Resources> resources;
    std::optional<engine::PhysicsSystem> physics;
    std::optional<engine::NavigationSystem> navigation;
    Lobby* lobby = nullptr;
};

}  // namespace arena::testing
