/*
 * Drives both kinds of pool from the mouse. The spawners install their pool at start and take an
 * object from it on each physics step while a button is held. The spawned objects run themselves:
 * activation places them and sets a deadline, physics steps push them, and the frame update calls
 * the virtual HandBack, through which each kind returns to its own pool.
 */
#include "pooling/pool_test_setup.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "pooling/pool_manager.hpp"

namespace ReviVar::Extensions {

namespace {
constexpr float SPAWN_DISTANCE = 7.0f;

bool mouseHeld(int number) {
    // The range check comes before the cast, so only 0 to 4 ever become a MouseButton; any other
    // number reads as not held.
    if (!engine::InputSystem::exists() || number < 0 || number > 4) {
        return false;
    }
    const engine::Mouse* mouse = engine::InputSystem::current().mouse();
    return mouse && mouse->button(static_cast<engine::MouseButton>(number)).isPressed();
}
}  // namespace

void DataForPool::describe(engine::FieldSetBuilder<DataForPool>& type) {
    type.field("idGroup", &DataForPool::idGroup)
        .field("prefab", &DataForPool::prefab)
        .field("numPreparedObjects", &DataForPool::numPreparedObjects)
        .field("speed", &DataForPool::speed)
        .field("timerToDisable", &DataForPool::timerToDisable);
}

void MouseSpawner::describe(engine::FieldSetBuilder<MouseSpawner>& type) {
    type.field("data", &MouseSpawner::data).field("numMouseButton", &MouseSpawner::numMouseButton);
}

void MouseSpawner::onStart() {
    if (!data) {
        engine::Log::error("\"" + object().name() + "\" has no pool data");
        return;
    }
    // The object returned here is not used and stays out of the pool: with 10 prepared, 9 are
    // free, and a tenth spawn before any return grows the pool.
    auto installed = ManagerPooling::PoolManager::PoolInstaller(
        data->prefab, data->numPreparedObjects, data->idGroup);
    if (!installed) {
        engine::Log::error(installed.error());
    }
}

void MouseSpawner::fixedUpdate() {
    if (data && mouseHeld(numMouseButton)) {
        ManagerPooling::PoolManager::SpawnObject(data->prefab, data->idGroup);
    }
}

void SimpleSpawner::describe(engine::FieldSetBuilder<SimpleSpawner>& type) {
    type.field("numPreparedObjects", &SimpleSpawner::numPreparedObjects);
}

void SimpleSpawner::onStart() {
    poolSystem = engine::Runtime::current().findObjectOfType<ManagerPooling::SimplePooling>();
    if (!poolSystem) {
        engine::Log::error("\"" + object().name() + "\" finds no simple pool");
        return;
    }
    poolSystem->PoolInstaller(numPreparedObjects);
}

void SimpleSpawner::fixedUpdate() {
    // The reference is tested on each step because onStart may have found no pool, in which case
    // holding the button does nothing.
    if (poolSystem && mouseHeld(0)) {
        poolSystem->Spawn();
    }
}

void MoveObject::describe(engine::FieldSetBuilder<MoveObject>& type) {
    type.field("data", &MoveObject::data);
}

void MoveCapsule::describe(engine::FieldSetBuilder<MoveCapsule>& type) {
    // &MoveObject::data is a pointer to a member of the base class; assigning it to this variable
    // converts it to a member of MoveCapsule, the type this builder describes.
    engine::AssetRef<const DataForPool> MoveCapsule::*data = &MoveObject::data;
    type.field("data", data);
}

void MoveObject::onEnabled() {
    // Set before the early returns below, so an object that cannot be placed still goes back.
    // Activated at 10 s with a timer of 2, it is due at 12 s; without data it is due at once.
    handBackAt_ = engine::Time::realtimeSinceStartup() + (data ? data->timerToDisable : 0.0f);
    const engine::Camera* camera = engine::Camera::main();
    if (!camera || !engine::InputSystem::exists()) {
        return;
    }
    const engine::Pointer* pointer = engine::InputSystem::current().pointer();
    if (!pointer) {
        return;
    }
    const engine::Vector2 at = pointer->position().readVector2();
    transform().setPositionAndRotation(camera->screenToWorldPoint({at.x, at.y, SPAWN_DISTANCE}),
                                       engine::Quaternion::identity());
}

void MoveObject::fixedUpdate() {
    if (engine::Rigidbody* body = getComponent<engine::Rigidbody>(); body && data) {
        body->addForce(engine::Vector3::right() * data->speed);
    }
}

void MoveObject::update() {
    if (engine::Time::realtimeSinceStartup() >= handBackAt_) {
        HandBack();
    }
}

void MoveObject::HandBack() {
    if (data) {
        // Deactivating alone would not be enough here: the shared pool tracks its own free mark,
        // which only a hand-back under the same id sets again.
        ManagerPooling::PoolManager::BackToPool(object(), data->idGroup);
    } else {
        object().setActive(false);
    }
}

void MoveCapsule::HandBack() {
    object().setActive(false);
}

}  // namespace ReviVar::Extensions
