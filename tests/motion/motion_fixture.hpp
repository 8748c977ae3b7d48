/*
 * Builds a player's body in code and drops it on a plain floor, so that movement can be tested
 * apart from the arena scene. A test lays the floor, makes the body, settles it and then reads
 * speed or position through the returned pointers. The floor has to exist before frames run,
 * because gravity acts on the body from its first physics step.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game/game_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "motion/cameras.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/character_mover.hpp"
#include "motion/jump_dash.hpp"

namespace arena::testing {

using ReviVar::Engines::RizaDed::CharacterDasher;
using ReviVar::Engines::RizaDed::CharacterInputController;
using ReviVar::Engines::RizaDed::CharacterJumper;
using ReviVar::Engines::RizaDed::CharacterMover;
using ReviVar::Engines::RizaDed::DashConfig;
using ReviVar::Engines::RizaDed::GroundChecker;
using ReviVar::Engines::RizaDed::InputLock;
using ReviVar::Engines::RizaDed::MouseLook;
using ReviVar::Engines::RizaDed::RigidbodyFirstPersonController;

// Players' bodies built in code, over the game's systems.
class MotionTest : public GameTest {
  protected:
    // The slab is 1 high and centred at -0.5, so its top lies at -0.5 + 0.5 = 0, the height where
    // makeBody puts the feet by default.
    engine::SceneObject& makeFloor() {
        engine::SceneObject& floor = scene().createObject("Floor");
        floor.transform().setPosition({0.0f, -0.5f, 0.0f});
        floor.addComponent<engine::BoxCollider>().setSize({100.0f, 1.0f, 100.0f});
        return floor;
    }

    // Plain pointers into the scene that own nothing, so they hold good only as long as the
    // objects made by makeBody do.
    struct Body {
        engine::SceneObject* object = nullptr;
        engine::Rigidbody* rigidbody = nullptr;
        CharacterInputController* input = nullptr;
        PlayerGroundChecker* ground = nullptr;
        CharacterMover* mover = nullptr;
        CharacterJumper* jumper = nullptr;
        CharacterDasher* dasher = nullptr;
        engine::SceneObject* pivot = nullptr;
        engine::Camera* camera = nullptr;
    };

    // A player's body as the template builds it: feet at the origin, capsule above, a camera
    // on a pitch pivot at eye height. Dash numbers as given.
    Body makeBody(engine::Vector3 at = {}, DashConfig dash = {2.0f, 0.3f, 1.0f}) {
        Body b;
        engine::SceneObject& object = scene().createObject("Player");
        // The object stays inactive while it is put together and is activated last, so the
        // components come to life with their references to each other already set.
        object.setActive(false);
        object.transform().setPosition(at);
        b.object = &object;
        b.rigidbody = &object.addComponent<engine::Rigidbody>();
        b.rigidbody->setMass(10.0f);
        // Without this, contacts and friction could tip the capsule over.
        b.rigidbody->setFreezeRotation(true);
        auto& capsule = object.addComponent<engine::CapsuleCollider>();
        // The centre is half the height of 1.8, so the capsule spans 0 to 1.8 and the transform's
        // position marks the feet.
        capsule.setCenter({0.0f, 0.9f, 0.0f});
        capsule.setRadius(0.35f);
        capsule.setHeight(1.8f);
        b.input = &object.addComponent<CharacterInputController>();
        b.ground = &object.addComponent<PlayerGroundChecker>();
        engine::SceneObject& pivot = scene().createObject("Head", &object);
        pivot.transform().setLocalPosition({0.0f, 1.6f, 0.0f});
        b.pivot = &pivot;
        engine::SceneObject& eyes = scene().createObject("Eyes", &pivot);
        b.camera = &eyes.addComponent<engine::Camera>();
        b.camera->setMain(true);
        b.mover = &object.addComponent<CharacterMover>();
        b.mover->camera = b.camera;
        b.mover->groundChecker = b.ground;
        b.mover->characterInputController = b.input;
        b.dasher = &object.addComponent<CharacterDasher>();
        b.dasher->characterInputController = b.input;
        b.dasher->characterMover = b.mover;
        b.dasher->groundChecker = b.ground;
        // The config is handed over in memory beside its path, and each call makes its own copy,
        // so two bodies can dash with different numbers.
        b.dasher->dashConfig = {"Configs/TestDash", std::make_shared<DashConfig>(dash)};
        b.jumper = &object.addComponent<CharacterJumper>();
        b.jumper->characterInputController = b.input;
        b.jumper->characterDasher = b.dasher;
        b.jumper->groundChecker = b.ground;
        object.setActive(true);
        return b;
    }

    // Lets a body settle on the floor.
    void settle() { frames(30); }

    // Leaves out the vertical part, so falling or jumping doesn't count: a velocity of (3, -9, 4)
    // gives 5.
    static float horizontalSpeed(const engine::Rigidbody& body) {
        const engine::Vector3 v = body.velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
};

}  // namespace arena::testing
