#include "portals/portal.hpp"

// The view through the portal, for each portal camera in order:
//   1. M = (a half turn about the vertical) x (Source's world-to-local): the entry's space, seen
//      from behind the exit;
//   2. the camera goes to Destination's placement of M x (main camera's position), turned by
//      Destination's rotation x (M's rotation) x (main camera's rotation);
//   3. the exit's plane, in the camera's space, becomes its near plane (an oblique projection
//      made from the main camera's), so nothing between the camera and the exit is drawn; a
//      camera on or beyond that plane keeps the main camera's plain projection for the frame.

#include <algorithm>

#include "engine/content/type_registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"
#include "motion/cameras.hpp"

namespace ReviVar::Engines::Portal {

namespace {
// Closer than this to the exit's plane the oblique near plane would squash the depth range.
constexpr float PLANE_MARGIN = 1e-3f;

const engine::Matrix4x4& flip() {
    static const engine::Matrix4x4 halfTurn =
        engine::Matrix4x4::rotate(engine::Quaternion::euler(0.0f, 180.0f, 0.0f));
    return halfTurn;
}
}  // namespace

void Portal::describe(engine::FieldSetBuilder<Portal>& type) {
    type.field("MainCamera", &Portal::MainCamera)
        .field("PortalCameras", &Portal::PortalCameras)
        .field("Source", &Portal::Source)
        .field("Destination", &Portal::Destination)
        .field("renderEveryNthFrame", &Portal::renderEveryNthFrame);
}

void Portal::onEnabled() {
    hook_ = engine::Runtime::current().addHook(engine::FramePhase::BeforeRender,
                                               [this] { UpdateCameras(); });
}

void Portal::onDisabled() {
    if (engine::Runtime::exists()) {
        engine::Runtime::current().removeHook(hook_);
    }
    hook_ = 0;
    for (const auto& camera : resting_) {
        if (camera) {
            camera->setEnabled(true);
        }
    }
    resting_.clear();
}

engine::Matrix4x4 Portal::ThroughOpening(const engine::SceneObject& source) {
    return flip() * source.transform().worldToLocalMatrix();
}

engine::Vector4 Portal::ClipPlane(const engine::Camera& camera,
                                  const engine::SceneObject& destination) {
    const engine::Vector3 normal = destination.transform().forward();
    const engine::Vector3 at = destination.transform().position();
    const engine::Vector4 world{normal.x, normal.y, normal.z, -engine::Vector3::dot(at, normal)};
    return camera.worldToCameraMatrix().inverse().transpose() * world;
}

void Portal::UpdateCameras() {
    const engine::SceneObject* source = Source.get();
    const engine::SceneObject* destination = Destination.get();
    // A portal placed in a scene before the player exists follows whichever camera is main.
    const engine::Camera* mainCamera = MainCamera ? MainCamera.get() : engine::Camera::main();
    if (!source || !destination || !mainCamera) {
        return;
    }
    for (const auto& camera : PortalCameras) {
        if (engine::Camera* portalCamera = camera.get()) {
            Place(*portalCamera, *mainCamera, *source, *destination);
        }
    }
    Pace();
}

void Portal::Place(engine::Camera& portalCamera, const engine::Camera& mainCamera,
                   const engine::SceneObject& source, const engine::SceneObject& destination) {
    const engine::Matrix4x4 m = ThroughOpening(source);
    const engine::Transform& eye = mainCamera.transform();
    const engine::Vector3 p = m.multiplyPoint3x4(eye.position());
    const engine::Quaternion r = ::MathUtil::QuaternionFromMatrix(m) * eye.rotation();
    const engine::Transform& exit = destination.transform();
    portalCamera.transform().setPositionAndRotation(exit.transformPoint(p), exit.rotation() * r);

    portalCamera.setProjectionMatrix(mainCamera.projectionMatrix());
    const engine::Vector4 plane = ClipPlane(portalCamera, destination);
    if (plane.w < -PLANE_MARGIN) {
        portalCamera.setProjectionMatrix(portalCamera.calculateObliqueMatrix(plane));
    }
}

void Portal::Pace() {
    const int every = std::max(1, renderEveryNthFrame);
    const bool draw = frame_ % every == 0;
    frame_ = (frame_ + 1) % every;
    if (draw) {
        for (const auto& camera : resting_) {
            if (camera) {
                camera->setEnabled(true);
            }
        }
        resting_.clear();
        return;
    }
    for (const auto& camera : PortalCameras) {
        engine::Camera* portalCamera = camera.get();
        if (portalCamera && portalCamera->enabled()) {
            portalCamera->setEnabled(false);
            resting_.push_back(camera);
        }
    }
}

}  // namespace ReviVar::Engines::Portal
