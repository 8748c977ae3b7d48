#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/vector.hpp"
#include "engine/render/camera.hpp"

namespace ReviVar::Engines::Portal {

// The portal's surface: its cameras mirror the main camera through the opening, Source (the
// entry's centre) to Destination (the exit), once everything has moved in the frame and before it
// is drawn (the BeforeRender phase). The cameras draw into a render texture that follows the
// screen; the surface samples it at each fragment's screen position.
//
// Budget: the portal's cameras draw the arena a second time, which cost about a third of a frame
// in the software renderer. The arena's portal draws at half the screen's size (its texture's
// screenScale) and every other frame (renderEveryNthFrame 2), which brings it under a quarter.
class Portal : public engine::Component {
  public:
    Portal() = default;

    // Unset: the engine's main camera of the moment.
    engine::Ref<engine::Camera> MainCamera;
    std::vector<engine::Ref<engine::Camera>> PortalCameras;
    engine::Ref<engine::SceneObject> Source;
    engine::Ref<engine::SceneObject> Destination;
    // 1 draws the view through the portal every frame; N keeps each picture for N frames.
    int renderEveryNthFrame = 1;

    // Places the cameras for the main camera's current view; nothing until Source and
    // Destination are set.
    void UpdateCameras();

    // From the world into the entry's space seen from behind the exit: Destination places what
    // it maps as the view through the opening.
    static engine::Matrix4x4 ThroughOpening(const engine::SceneObject& source);
    // The exit's plane in the camera's space (xyz the normal, w the offset), the kept side
    // beyond the exit. The camera sits on the clipped side when w < 0.
    static engine::Vector4 ClipPlane(const engine::Camera& camera,
                                     const engine::SceneObject& destination);

    static void describe(engine::FieldSetBuilder<Portal>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    void Place(engine::Camera& portalCamera, const engine::Camera& mainCamera,
               const engine::SceneObject& source, const engine::SceneObject& destination);
    void Pace();

    engine::Runtime::HookId hook_ = 0;
    int frame_ = 0;
    // The cameras this portal switched off to skip frames, and no others: a camera switched off
    // by someone else stays off.
    std::vector<engine::Ref<engine::Camera>> resting_;
};

}  // namespace ReviVar::Engines::Portal
