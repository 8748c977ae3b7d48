#pragma once

#include <utility>
#include <vector>

#include "combat/health.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/character_mover.hpp"

namespace ReviVar::Engines::RizaDed {

// The player's look: yaw turns the character, pitch turns only the camera pivot, within limits.
// Its settings are an asset ("Configs/LookSettings"); each look controller plays a copy.
class MouseLook {
  public:
    float XSensitivity = 1.0f;
    float YSensitivity = 1.0f;
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    bool smooth = false;
    float smoothTime = 5.0f;
    bool lockCursor = true;

    engine::Quaternion m_CharacterTargetRot;
    engine::Quaternion m_CameraTargetRot;
    bool m_cursorIsLocked = true;

    void Init(const engine::Transform& character, const engine::Transform& camera);
    // Degrees per call: the input is a per-frame amount, not scaled by the frame time.
    void LookRotation(engine::Transform& character, engine::Transform& camera,
                      engine::Vector2 input);
    void SetLook(engine::Quaternion rotation);
    void SetCursorLock(bool value);
    void UpdateCursorLock();

    // Past 90 degrees of pitch the view turns over and forward walks backwards.
    engine::Result<void> validate() const;
    static void describe(engine::FieldSetBuilder<MouseLook>& type);

  private:
    engine::Quaternion ClampRotationAroundXAxis(engine::Quaternion q) const;
};

// Turns the player's view from the camera input, once per frame, and keeps the camera on the
// body's interpolated position between fixed steps.
class RigidbodyFirstPersonController : public engine::Component {
  public:
    RigidbodyFirstPersonController() = default;

    engine::Ref<CharacterInputController> characterInputController;
    engine::Ref<GroundChecker> groundChecker;
    // The pitch pivot: the camera's parent, a child of the character.
    engine::Ref<engine::SceneObject> cam;
    // The authored look settings; the controller plays its own copy in mouseLook.
    engine::AssetRef<const MouseLook> lookSettings;
    // The camera whose field of view the user's setting replaces.
    engine::Ref<engine::Camera> viewCamera;

    MouseLook& mouseLook() { return mouseLook_; }
    engine::Vector2 MouseInput() const { return mouseInput; }
    engine::Vector3 Velocity() const;

    void MoveCamera(engine::Vector2 input) { mouseInput = input; }
    // The body was carried elsewhere within a fixed step (a portal): the view goes there at
    // once instead of gliding across the arena between the two steps.
    void SnapView() { follow_.started = false; }
    void RotateView(engine::Vector2 input);

    static void describe(engine::FieldSetBuilder<RigidbodyFirstPersonController>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;
    void update() override;
    void lateUpdate() override;

  private:
    MouseLook mouseLook_;
    engine::Ref<engine::Rigidbody> m_RigidBody;
    engine::Vector2 mouseInput;
    engine::Subscription token_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
    // Interpolation between the last two fixed steps' body positions.
    struct Follow {
        bool started = false;
        engine::Vector3 pivotRest;
        engine::Vector3 previous;
        engine::Vector3 current;
        double stepTime = 0.0;
    };
    Follow follow_;
};

// Wobbles its object (a child of the pitch pivot, so the pitch survives) when the player is hurt.
class CameraShake : public engine::Component {
  public:
    CameraShake() = default;

    engine::Ref<HealthController> healthController;
    float shakeAmount = 1.0f;
    float shakeDuration = 0.2f;
    float smoothAmount = 5.0f;

    void ShakeCamera();
    bool Shaking() const { return shakeCoroutine.running(); }

    static void describe(engine::FieldSetBuilder<CameraShake>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    void Subscribe();
    engine::Sequence Shake();

    engine::SequenceHandle shakeCoroutine;
    engine::Subscription token_ = 0;
    engine::Ref<HealthController> subscribedTo_;
};

// The free camera's speeds.
struct CommonCamera {
    float MoveSpeed = 5.0f;
    float LookSpeed = 1.0f;
};

// Flying with keys and the mouse.
class DesktopCamera : public CommonCamera {
  public:
    const CommonCamera& Camera() const { return *this; }

    // The frame the C key goes down.
    bool CycleCamera() const;
    std::pair<engine::Quaternion, engine::Vector3> CalculateNextTransform(
        engine::Vector3 right, engine::Vector3 up, engine::Vector3 forward,
        engine::Vector2 mouseDelta) const;

    static void describe(engine::FieldSetBuilder<DesktopCamera>& type);
};

// Flying with touches: one finger looks (a double tap latches forward flight), two pan and pinch.
class MobileCamera : public CommonCamera {
  public:
    float PanSpeed = 1.0f;
    float ZoomSpeed = 1.0f;
    // Latched forward flight; lives in the shared asset for the run.
    mutable bool Moving = false;

    const CommonCamera& Camera() const { return *this; }

    // Exactly three touches began this frame.
    bool CycleCamera() const;
    std::pair<engine::Quaternion, engine::Vector3> CalculateNextTransform(
        engine::Vector3 right, engine::Vector3 up, engine::Vector3 forward) const;

    static void describe(engine::FieldSetBuilder<MobileCamera>& type);
};

// The free camera rig of the portal views.
class CamController : public engine::Component {
  public:
    CamController() = default;

    engine::Ref<CharacterInputController> characterInputController;
    engine::Ref<engine::Camera> MainCamera;
    std::vector<engine::Ref<engine::Camera>> PortalCameras;
    engine::AssetRef<const ReviVar::Engines::RizaDed::DesktopCamera> DesktopCamera;
    engine::AssetRef<const ReviVar::Engines::RizaDed::MobileCamera> MobileCamera;

    engine::Vector3 PreviousPosition() const { return previousPosition_; }
    int CameraIndex() const { return cameraIndex_; }
    const std::vector<engine::Ref<engine::Camera>>& AllCameras() const { return allCameras_; }

    void SetCameraDelta(engine::Vector2 delta) { cameraDelta = delta; }

    static void describe(engine::FieldSetBuilder<CamController>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;
    void update() override;

  private:
    engine::Vector3 previousPosition_;
    int cameraIndex_ = 0;
    std::vector<engine::Ref<engine::Camera>> allCameras_;
    engine::Vector2 cameraDelta;
    engine::Subscription token_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

}  // namespace ReviVar::Engines::RizaDed

// Cycles a list of cameras: one enabled at a time.
class CameraController : public engine::Component {
  public:
    CameraController() = default;

    std::vector<engine::Ref<engine::Camera>> Cameras;

    int CurrentIndex() const { return m_CurrentIndex; }
    // What the "NEXT" button does.
    void Next();

    static void describe(engine::FieldSetBuilder<CameraController>& type);

  private:
    int m_CurrentIndex = 0;
};

// A plain mouse look of its own object, in fixed steps.
class SimpleMouseLook : public engine::Component {
  public:
    SimpleMouseLook() = default;

    bool isCursorLocked = false;
    float mouseSensitivity = 100.0f;
    float clampAngle = 80.0f;

    float RotY() const { return rotY; }
    float RotX() const { return rotX; }

    static void describe(engine::FieldSetBuilder<SimpleMouseLook>& type);

  protected:
    void onStart() override;
    void fixedUpdate() override;

  private:
    float rotY = 0.0f;
    float rotX = 0.0f;
};

// Small vector helpers of the portal code.
class MathUtil {
  public:
    static constexpr engine::Vector3 ZeroV3{0.0f, 0.0f, 0.0f};
    static constexpr engine::Vector3 OneV3{1.0f, 1.0f, 1.0f};

    static engine::Quaternion QuaternionFromMatrix(const engine::Matrix4x4& m);
    static engine::Vector4 PosToV4(engine::Vector3 v) { return {v.x, v.y, v.z, 1.0f}; }
    static engine::Vector3 ToV3(engine::Vector4 v) { return {v.x, v.y, v.z}; }
};
