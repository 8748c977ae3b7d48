#include "portals/teleporters.hpp"

// The character: placed on the exit, velocity turned by the exit's local rotation, the look's
// target heading turned by the exit's rotation and the body's rotation with it.
// The camera rig, each frame: where it stands from In now and at the start of its move; when it
// went from In's front to its back within the opening, it is placed as seen through the opening
// (a half turn about In's vertical, then Out's placement).

#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "portals/portal.hpp"

namespace ReviVar::Engines::Portal {

void CharacterTeleporter::describe(engine::FieldSetBuilder<CharacterTeleporter>& type) {
    type.field("rigidbodyFirstPersonController",
               &CharacterTeleporter::rigidbodyFirstPersonController);
}

void CharacterTeleporter::onCreated() {
    rigidbody = getComponent<engine::Rigidbody>();
}

void CharacterTeleporter::Teleport(const engine::Transform& portPosition, engine::Vector3 offset) {
    (void)offset;
    transform().setPosition(portPosition.position());
    if (engine::Rigidbody* body = rigidbody.get()) {
        body->setVelocity(portPosition.localRotation() * body->velocity());
    }
    if (auto* look = rigidbodyFirstPersonController.get()) {
        look->mouseLook().SetLook(portPosition.rotation());
        look->SnapView();
    }
    transform().setLocalRotation(portPosition.localRotation() * transform().localRotation());
}

void Teleporter::describe(engine::FieldSetBuilder<Teleporter>& type) {
    type.field("In", &Teleporter::In)
        .field("Out", &Teleporter::Out)
        .field("CamController", &Teleporter::CamController);
}

void Teleporter::lateUpdate() {
    const engine::SceneObject* in = In.get();
    const engine::SceneObject* out = Out.get();
    auto* rig = CamController.get();
    if (!in || !out || !rig) {
        return;
    }
    const engine::Transform& opening = in->transform();
    engine::Transform& moved = rig->transform();
    const engine::Vector3 d = moved.position() - opening.position();
    const engine::Vector3 before = rig->PreviousPosition() - opening.position();
    const float side = engine::Vector3::dot(opening.right(), d);
    const float front = engine::Vector3::dot(opening.forward(), d);
    const float up = engine::Vector3::dot(opening.up(), d);
    const float frontBefore = engine::Vector3::dot(opening.forward(), before);
    if (!(front < 0.0f && frontBefore >= 0.0f && std::abs(side) < HALF_WIDTH &&
          std::abs(up) < HALF_HEIGHT)) {
        return;
    }
    const engine::Matrix4x4 m = Portal::ThroughOpening(*in);
    const engine::Transform& exit = out->transform();
    const engine::Quaternion turn = ::MathUtil::QuaternionFromMatrix(m);
    moved.setPositionAndRotation(exit.transformPoint(m.multiplyPoint3x4(moved.position())),
                                 exit.rotation() * turn * moved.rotation());
}

}  // namespace ReviVar::Engines::Portal
