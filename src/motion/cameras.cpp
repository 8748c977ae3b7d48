/*
 * Turns input into camera motion for several kinds of rig. In the first-person rig, camera-move
 * events supply an input that update turns into yaw and pitch, and lateUpdate then places the
 * pivot between physics steps, so rotation comes before placement. The free-flying rig asks a
 * desktop or a touch helper for a change of rotation and position and applies it itself.
 * Components that subscribe to an event remember whom they subscribed to and the token, and use
 * both when destroyed. The simpler components at the end stand alone.
 */
#include "motion/cameras.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/enhanced_touch.hpp"
#include "engine/input/input_system.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/device.hpp"

// Look: per frame, yaw the character and pitch the pivot by the held input, pitch clamped;
// on the ground the body's velocity turns with the yaw. Follow: the pivot sits where the body
// would be between its last two fixed steps. Shake: a child of the pivot eases towards random
// small rotations and always ends level with the pivot.

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace ReviVar::Engines::RizaDed {

namespace {
// Multiplying by this turns degrees into radians; dividing by it turns radians into degrees.
constexpr float DEG = 3.14159265358979f / 180.0f;
}  // namespace

void MouseLook::describe(engine::FieldSetBuilder<MouseLook>& type) {
    type.field("XSensitivity", &MouseLook::XSensitivity)
        .field("YSensitivity", &MouseLook::YSensitivity)
        .field("clampVerticalRotation", &MouseLook::clampVerticalRotation)
        .field("MinimumX", &MouseLook::MinimumX)
        .field("MaximumX", &MouseLook::MaximumX)
        .field("smooth", &MouseLook::smooth)
        .field("smoothTime", &MouseLook::smoothTime)
        .field("lockCursor", &MouseLook::lockCursor);
}

engine::Result<void> MouseLook::validate() const {
    // Comes before the range checks because comparisons with a not-a-number value are false, so
    // such a value would pass them.
    for (float value : {XSensitivity, YSensitivity, MinimumX, MaximumX, smoothTime}) {
        if (!std::isfinite(value)) {
            return engine::Error{"look settings must be finite numbers"};
        }
    }
    // The order matters to std::clamp, which is undefined when the lower bound exceeds the upper.
    // Within 90 degrees either way the half angle is at most 45, where the tangent used for
    // clamping is no more than 1.
    if (MinimumX < -90.0f || MaximumX > 90.0f || MinimumX > MaximumX) {
        return engine::Error{"\"MinimumX\" and \"MaximumX\" must lie in order within -90..90"};
    }
    if (smoothTime < 0.0f) {
        return engine::Error{"\"smoothTime\" must not be negative"};
    }
    return {};
}

// Takes the present rotations as targets, so the first look continues from the authored pose. It
// must run before LookRotation and again if something else turns the transforms, or the next look
// goes back to the old targets.
void MouseLook::Init(const engine::Transform& character, const engine::Transform& camera) {
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

// Input is added to the stored targets, and the transforms are set from them or eased towards
// them. Input is taken as an amount for this call and not scaled by frame time: with XSensitivity
// 2, an input.x of 10 yaws by 20 degrees.
void MouseLook::LookRotation(engine::Transform& character, engine::Transform& camera,
                             Vector2 input) {
    const float yRot = input.x * XSensitivity;
    const float xRot = input.y * YSensitivity;
    m_CharacterTargetRot = m_CharacterTargetRot * Quaternion::euler(0.0f, yRot, 0.0f);
    // The sign is turned because a positive angle about x looks down, while positive input should
    // look up.
    m_CameraTargetRot = m_CameraTargetRot * Quaternion::euler(-xRot, 0.0f, 0.0f);
    if (clampVerticalRotation) {
        // The target itself is clamped, not just what is shown. Otherwise pushing past the limit
        // would pile up angle that must be undone before the view moves back.
        m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);
    }
    if (smooth) {
        // A share of the remaining turn, so a larger smoothTime catches up faster: 5 with a frame
        // of 0.02 s covers a tenth of it.
        const float t = smoothTime * engine::Time::deltaTime();
        character.setLocalRotation(
            Quaternion::slerp(character.localRotation(), m_CharacterTargetRot, t));
        camera.setLocalRotation(Quaternion::slerp(camera.localRotation(), m_CameraTargetRot, t));
    } else {
        character.setLocalRotation(m_CharacterTargetRot);
        camera.setLocalRotation(m_CameraTargetRot);
    }
    // Repeated products drift from unit length. This target passes through no clamp that would
    // normalize it, so it is done here.
    m_CharacterTargetRot = m_CharacterTargetRot.normalized();
}

// For a turn about x alone, x / w is the tangent of half the angle, so the pitch can be read,
// limited and written back. With a maximum of 90, a pitch of 100 gives tan 50 = 1.19, is cut to
// 90, and x becomes tan 45 = 1; normalizing makes x and w both about 0.707.
Quaternion MouseLook::ClampRotationAroundXAxis(Quaternion q) const {
    // A half turn has w = 0 and no finite tangent, so it is returned unclamped instead of dividing
    // by zero.
    if (q.w == 0.0f) {
        return q;
    }
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float angle = 2.0f * std::atan(q.x) / DEG;
    angle = std::clamp(angle, MinimumX, MaximumX);
    q.x = std::tan(0.5f * angle * DEG);
    return q.normalized();
}

// Adds the rotation to the character's target and does not replace it. The transform itself
// changes at the next LookRotation.
void MouseLook::SetLook(Quaternion rotation) {
    m_CharacterTargetRot = m_CharacterTargetRot * rotation;
}

void MouseLook::SetCursorLock(bool value) {
    lockCursor = value;
    // Released here at once, because UpdateCursorLock does nothing while lockCursor is false and
    // would leave the cursor locked. Turning the lock on only sets the flag; the cursor follows at
    // the next UpdateCursorLock.
    if (!lockCursor) {
        engine::Cursor::setLockState(engine::CursorLockMode::None);
        engine::Cursor::setVisible(true);
    }
}

void MouseLook::UpdateCursorLock() {
    if (!lockCursor || !engine::InputSystem::exists()) {
        return;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    // Escape is tested first, so it wins when both are released in one frame. The state is kept
    // between calls and applied again in each, which also overrides a lock state set elsewhere.
    if (input.keyReleasedThisFrame(engine::Key::Escape)) {
        m_cursorIsLocked = false;
    } else if (input.mouseButtonReleasedThisFrame(engine::MouseButton::Left)) {
        m_cursorIsLocked = true;
    }
    engine::Cursor::setLockState(m_cursorIsLocked ? engine::CursorLockMode::Locked
                                                  : engine::CursorLockMode::None);
    engine::Cursor::setVisible(!m_cursorIsLocked);
}

void RigidbodyFirstPersonController::describe(
    engine::FieldSetBuilder<RigidbodyFirstPersonController>& type) {
    type.field("characterInputController",
               &RigidbodyFirstPersonController::characterInputController)
        .field("groundChecker", &RigidbodyFirstPersonController::groundChecker)
        .field("cam", &RigidbodyFirstPersonController::cam)
        .field("lookSettings", &RigidbodyFirstPersonController::lookSettings)
        .field("viewCamera", &RigidbodyFirstPersonController::viewCamera);
}

Vector3 RigidbodyFirstPersonController::Velocity() const {
    engine::Rigidbody* body = m_RigidBody.get();
    return body ? body->velocity() : Vector3{};
}

void RigidbodyFirstPersonController::onStart() {
    m_RigidBody = getComponent<engine::Rigidbody>();
    if (const MouseLook* settings = lookSettings.get()) {
        // Works on a copy, so the targets built up while looking stay out of the settings
        // component. The copy must come before Init, whose targets it would overwrite.
        mouseLook_ = *settings;
    }
    if (engine::SceneObject* pivot = cam.get()) {
        mouseLook_.Init(object().transform(), pivot->transform());
        // Saved before lateUpdate first moves the pivot; each later placement is an offset from
        // this rest position.
        follow_.pivotRest = pivot->transform().localPosition();
    }
    if (engine::Camera* view = viewCamera.get()) {
        view->setFieldOfView(CharacterInputController::ReadSetting(
            CharacterInputController::FIELD_OF_VIEW_KEY, view->fieldOfView(),
            CharacterInputController::MIN_FIELD_OF_VIEW,
            CharacterInputController::MAX_FIELD_OF_VIEW));
    }
    CharacterInputController* holder = characterInputController.get();
    if (holder && holder->InputController()) {
        // Remembered apart from the public field, so onDestroyed unsubscribes from the same holder
        // even if the field is changed meanwhile.
        subscribedTo_ = holder;
        token_ = holder->InputController()->OnCameraMove.subscribe(
            this, &RigidbodyFirstPersonController::MoveCamera);
    }
}

void RigidbodyFirstPersonController::onDestroyed() {
    // The holder or its controller may be gone before this object, so each is checked before the
    // token is given back.
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnCameraMove.unsubscribe(token_);
        }
    }
}

void RigidbodyFirstPersonController::update() {
    if (mouseInput.x != 0.0f || mouseInput.y != 0.0f) {
        RotateView(mouseInput);
    }
}

void RigidbodyFirstPersonController::RotateView(Vector2 input) {
    engine::SceneObject* pivot = cam.get();
    // At a time scale of zero the input is dropped, so the view does not turn while the game is
    // paused.
    if (engine::Time::timeScale() == 0.0f || !pivot) {
        return;
    }
    engine::Transform& character = object().transform();
    // Must be read before LookRotation, which changes it; the difference below is the turn really
    // made, which with smoothing is less than the target's.
    const float oldYaw = character.eulerAngles().y;
    mouseLook_.LookRotation(character, pivot->transform(), input);
    GroundChecker* ground = groundChecker.get();
    engine::Rigidbody* body = m_RigidBody.get();
    if (ground && ground->IsGrounded() && body) {
        // May jump at the wrap from 360 to 0 without harm: 350 to 10 gives -340, the same rotation
        // as 20. In the air the velocity is left alone, so turning does not steer a jump.
        const float turn = character.eulerAngles().y - oldYaw;
        body->setVelocity(Quaternion::angleAxis(turn, Vector3::up()) * body->velocity());
    }
}

// Runs after the updates, when the character has its yaw for the frame. The view trails the body
// by up to one fixed step in exchange for even motion: with steps of 0.02 s and the last at 1.00,
// a frame at 1.01 shows the point halfway between the last two positions.
void RigidbodyFirstPersonController::lateUpdate() {
    engine::SceneObject* pivot = cam.get();
    if (!pivot) {
        return;
    }
    Follow& follow = follow_;
    const engine::Transform& character = object().transform();
    const Vector3 now = character.position();
    if (!follow.started) {
        // Both ends start at the present position, so the first frame does not sweep in from
        // elsewhere.
        follow = {true, follow.pivotRest, now, now, engine::Time::fixedTime()};
    } else if (engine::Time::fixedTime() != follow.stepTime) {
        // Fixed steps ran since the last frame: the body moved from `current` in one step or
        // more; interpolate over the last one only.
        const double steps = (engine::Time::fixedTime() - follow.stepTime) /
                             static_cast<double>(engine::Time::fixedDeltaTime());
        // With three steps and 0.3 of movement, previous is put 0.1 behind now, the share of a
        // single step. The bound of 1.5 tells one step from two without relying on an exact
        // quotient.
        follow.previous =
            steps > 1.5 ? now - (now - follow.current) / static_cast<float>(steps) : follow.current;
        follow.current = now;
        follow.stepTime = engine::Time::fixedTime();
    } else if (now.x != follow.current.x || now.y != follow.current.y ||
               now.z != follow.current.z) {
        // Moved outside the physics step (placed, teleported): follow at once.
        follow.previous = follow.current = now;
    }
    // Limited to 1 so that a late frame holds at the current position and does not run ahead of
    // the body.
    const float alpha =
        std::clamp(static_cast<float>((engine::Time::time() - follow.stepTime) /
                                      static_cast<double>(engine::Time::fixedDeltaTime())),
                   0.0f, 1.0f);
    const Vector3 shown = follow.previous + (follow.current - follow.previous) * alpha;
    // The offset is in world space while the pivot's position is local, so it is turned back by
    // the character's rotation. Without that the pivot would shift sideways as the character yaws.
    pivot->transform().setLocalPosition(follow.pivotRest +
                                        Quaternion::inverse(character.rotation()) * (shown - now));
}

void CameraShake::describe(engine::FieldSetBuilder<CameraShake>& type) {
    type.field("healthController", &CameraShake::healthController)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("smoothAmount", &CameraShake::smoothAmount);
}

void CameraShake::onCreated() {
    Subscribe();
}

void CameraShake::onStart() {
    // The health is made when its controller is created, which may come after this object's.
    Subscribe();
}

void CameraShake::Subscribe() {
    HealthController* controller = healthController.get();
    // Called from both onCreated and onStart; the remembered controller keeps the second call from
    // subscribing again, which would start two shakes for one hit.
    if (subscribedTo_.get() || !controller || !controller->Health()) {
        return;
    }
    subscribedTo_ = controller;
    token_ = controller->Health()->OnTakeDamage.subscribe(this, &CameraShake::ShakeCamera);
}

void CameraShake::onDestroyed() {
    if (HealthController* controller = subscribedTo_.get(); controller && controller->Health()) {
        controller->Health()->OnTakeDamage.unsubscribe(token_);
    }
}

void CameraShake::ShakeCamera() {
    // A new hit restarts the full duration. The stopped sequence does not reach its own last line,
    // so the rotation is levelled here before the next one begins.
    if (shakeCoroutine.running()) {
        shakeCoroutine.stop();
        object().transform().setLocalRotation(Quaternion::identity());
    }
    shakeCoroutine = startSequence(Shake());
}

engine::Sequence CameraShake::Shake() {
    float elapsed = 0.0f;
    engine::Transform& transform = object().transform();
    while (elapsed < shakeDuration) {
        elapsed += engine::Time::deltaTime();
        // A new target is drawn each frame and only partly approached, which gives a jitter and
        // not a swing. Each angle stays within shakeAmount degrees, and z is left out so the view
        // does not roll.
        const Vector3 p = engine::Random::insideUnitSphere() * shakeAmount;
        const Quaternion target = Quaternion::euler(p.x, p.y, 0.0f);
        transform.setLocalRotation(Quaternion::lerp(transform.localRotation(), target,
                                                    engine::Time::deltaTime() * smoothAmount));
        co_await engine::nextFrame();
    }
    transform.setLocalRotation(Quaternion::identity());
}

namespace {
// Pitches about the given right axis first, then yaws about the world's up, so the yaw adds no
// roll. The minus makes an upward drag look up. The position part is left empty; callers take only
// the rotation.
std::pair<Quaternion, Vector3> Look(Vector2 d, Vector3 right) {
    return {Quaternion::angleAxis(d.x, Vector3::up()) * Quaternion::angleAxis(-d.y, right), {}};
}
}  // namespace

void DesktopCamera::describe(engine::FieldSetBuilder<DesktopCamera>& type) {
    // A pointer to a base member has the base's type; naming it as a member of this class converts
    // it to what the builder for this class takes.
    float DesktopCamera::*move = &CommonCamera::MoveSpeed;
    float DesktopCamera::*look = &CommonCamera::LookSpeed;
    type.field("MoveSpeed", move).field("LookSpeed", look);
}

bool DesktopCamera::CycleCamera() const {
    return engine::InputSystem::exists() &&
           engine::InputSystem::current().keyPressedThisFrame(engine::Key::C);
}

// Returns changes and not a final pose: the identity and a default vector mean no change. The
// mouse delta is used as it comes, while movement is scaled by frame time because a held key has
// no amount of its own.
std::pair<Quaternion, Vector3> DesktopCamera::CalculateNextTransform(Vector3 right, Vector3,
                                                                     Vector3 forward,
                                                                     Vector2 mouseDelta) const {
    Quaternion rotation = Quaternion::identity();
    if (mouseDelta.x != 0.0f || mouseDelta.y != 0.0f) {
        rotation = Look(mouseDelta * LookSpeed, right).first;
    }
    Vector3 position;
    // Without an input system the keys cannot be read, but the rotation from the given delta still
    // counts.
    if (!engine::InputSystem::exists()) {
        return {rotation, position};
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    const float s = MoveSpeed * engine::Time::deltaTime();
    const std::pair<engine::Key, Vector3> keys[] = {
        {engine::Key::W, forward},       {engine::Key::S, forward * -1.0f},
        {engine::Key::A, right * -1.0f}, {engine::Key::D, right},
        {engine::Key::E, Vector3::up()}, {engine::Key::Q, Vector3::down()},
    };
    // Steps add up, so opposite keys cancel. E and Q follow the world's vertical, the others the
    // rig's own axes.
    for (const auto& [key, direction] : keys) {
        if (input.keyHeld(key)) {
            position = position + direction * s;
        }
    }
    return {rotation, position};
}

void MobileCamera::describe(engine::FieldSetBuilder<MobileCamera>& type) {
    float MobileCamera::*move = &CommonCamera::MoveSpeed;
    float MobileCamera::*look = &CommonCamera::LookSpeed;
    type.field("MoveSpeed", move)
        .field("LookSpeed", look)
        .field("PanSpeed", &MobileCamera::PanSpeed)
        .field("ZoomSpeed", &MobileCamera::ZoomSpeed);
}

namespace {
const std::vector<engine::TouchState>& CurrentTouches() {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<engine::TouchState> none;
    return engine::InputSystem::exists() ? engine::InputSystem::current().touches() : none;
}
// Drops touches that are no longer active, so a finger just lifted does not make one finger count
// as two.
std::vector<engine::TouchState> Held(const std::vector<engine::TouchState>& touches) {
    std::vector<engine::TouchState> held;
    for (const engine::TouchState& touch : touches) {
        if (touch.active()) {
            held.push_back(touch);
        }
    }
    return held;
}
// Zero counts as positive. For a pan this does no harm: a resting finger makes the smaller of the
// two movements zero.
float SignOf(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}
}  // namespace

bool MobileCamera::CycleCamera() const {
    int began = 0;
    for (const engine::TouchState& touch : CurrentTouches()) {
        began += touch.phase == engine::TouchPhase::Began ? 1 : 0;
    }
    // Needs exactly three touches beginning in the same frame; fingers landing over several frames
    // do not switch the camera.
    return began == 3;
}

std::pair<Quaternion, Vector3> MobileCamera::CalculateNextTransform(Vector3 right, Vector3 up,
                                                                    Vector3 forward) const {
    const std::vector<engine::TouchState> touches = Held(CurrentTouches());
    if (touches.size() == 1) {
        const engine::TouchState& touch = touches.front();
        const Quaternion rotation = Look(touch.delta * LookSpeed, right).first;
        // A double tap starts flying forward, and the flag then holds while the finger drags to
        // steer. It is cleared only below, with no touch or more than two, so a second finger put
        // down for a while does not end the flight.
        Moving = Moving || touch.tapCount == 2;
        const Vector3 position =
            Moving ? forward * (MoveSpeed * engine::Time::deltaTime()) : Vector3{};
        return {rotation, position};
    }
    if (touches.size() == 2) {
        const engine::TouchState& a = touches[0];
        const engine::TouchState& b = touches[1];
        // Gives a direction only when both fingers agree. Deltas of 4 and 6 give 1, and with the
        // smaller amount a pan of 4; deltas of -4 and 6 give 0, leaving the gesture to the zoom.
        const auto direction = [](float d1, float d2) {
            const float sum = SignOf(d1) + SignOf(d2);
            return sum == 0.0f ? 0.0f : SignOf(sum);
        };
        const Vector2 s{direction(a.delta.x, b.delta.x), direction(a.delta.y, b.delta.y)};
        const Vector2 amount{std::min(std::abs(a.delta.x), std::abs(b.delta.x)),
                             std::min(std::abs(a.delta.y), std::abs(b.delta.y))};
        const Vector3 pan = (right * (s.x * amount.x) + up * (s.y * amount.y)) * PanSpeed;
        // Where the fingers were is their position less this frame's delta. Spreading from 100 to
        // 120 makes the difference -20, and subtracting it moves the rig forward by 20 times
        // ZoomSpeed; pinching moves it back.
        const float previousGap = ((a.position - a.delta) - (b.position - b.delta)).magnitude();
        const float currentGap = (a.position - b.position).magnitude();
        return {Quaternion::identity(), pan - forward * ((previousGap - currentGap) * ZoomSpeed)};
    }
    Moving = false;
    return {Quaternion::identity(), {}};
}

void CamController::describe(engine::FieldSetBuilder<CamController>& type) {
    type.field("characterInputController", &CamController::characterInputController)
        .field("MainCamera", &CamController::MainCamera)
        .field("PortalCameras", &CamController::PortalCameras)
        .field("DesktopCamera", &CamController::DesktopCamera)
        .field("MobileCamera", &CamController::MobileCamera);
}

void CamController::onCreated() {
    CharacterInputController* holder = characterInputController.get();
    if (holder && holder->InputController()) {
        // The holder is kept only when a subscription was made, so onDestroyed has nothing to undo
        // otherwise.
        subscribedTo_ = holder;
        token_ =
            holder->InputController()->OnCameraMove.subscribe(this, &CamController::SetCameraDelta);
    }
}

void CamController::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnCameraMove.unsubscribe(token_);
        }
    }
}

void CamController::onStart() {
    // The main camera goes first, at index 0, and the portal cameras follow in their order.
    // Clearing first keeps a second run from doubling the list.
    allCameras_.clear();
    allCameras_.push_back(MainCamera);
    allCameras_.insert(allCameras_.end(), PortalCameras.begin(), PortalCameras.end());
}

void CamController::update() {
    const bool handheld = engine::Device::deviceType() == engine::DeviceType::Handheld;
    const bool desktop = engine::Device::deviceType() == engine::DeviceType::Desktop;
    const auto* mobile = MobileCamera.get();
    const auto* desk = DesktopCamera.get();
    const bool cycle =
        (handheld && mobile && mobile->CycleCamera()) || (desktop && desk && desk->CycleCamera());
    std::vector<engine::Ref<engine::Camera>>& all = allCameras_;
    // The emptiness test also protects the modulo below from dividing by zero. With three cameras
    // the index goes 0, 1, 2, 0; an empty entry still takes its turn, and no camera is switched on
    // for it.
    if (cycle && !all.empty()) {
        if (engine::Camera* current = all[static_cast<std::size_t>(cameraIndex_)].get()) {
            current->setEnabled(false);
        }
        cameraIndex_ = (cameraIndex_ + 1) % static_cast<int>(all.size());
        if (engine::Camera* next = all[static_cast<std::size_t>(cameraIndex_)].get()) {
            next->setEnabled(true);
        }
    }
    engine::Transform& rig = object().transform();
    previousPosition_ = rig.position();
    // Starts as "no change", which stays when the device is neither kind or its helper is not set.
    std::pair<Quaternion, Vector3> change{Quaternion::identity(), {}};
    if (handheld && mobile) {
        change = mobile->CalculateNextTransform(rig.right(), rig.up(), rig.forward());
    } else if (desktop && desk) {
        change = desk->CalculateNextTransform(rig.right(), rig.up(), rig.forward(), cameraDelta);
    }
    // The movement was worked out from the rig's axes before this frame's turn. The turn is
    // multiplied on the left because its axes are not the rig's local ones; on the right it would
    // be taken about axes already rotated.
    rig.setPosition(rig.position() + change.second);
    rig.setLocalRotation(change.first * rig.localRotation());
}

}  // namespace ReviVar::Engines::RizaDed

void CameraController::describe(engine::FieldSetBuilder<CameraController>& type) {
    type.field("Cameras", &CameraController::Cameras);
}

void CameraController::Next() {
    if (Cameras.empty()) {
        return;
    }
    m_CurrentIndex = (m_CurrentIndex + 1) % static_cast<int>(Cameras.size());
    // Sets every camera and not just the old and new ones, so several left enabled in the scene
    // are down to one after the first call.
    for (std::size_t i = 0; i < Cameras.size(); ++i) {
        if (engine::Camera* camera = Cameras[i].get()) {
            camera->setEnabled(static_cast<int>(i) == m_CurrentIndex);
        }
    }
}

void SimpleMouseLook::describe(engine::FieldSetBuilder<SimpleMouseLook>& type) {
    type.field("isCursorLocked", &SimpleMouseLook::isCursorLocked)
        .field("mouseSensitivity", &SimpleMouseLook::mouseSensitivity)
        .field("clampAngle", &SimpleMouseLook::clampAngle);
}

void SimpleMouseLook::onStart() {
    const Vector3 angles = object().transform().localEulerAngles();
    // The angles are kept as running numbers from here on, so pitch can be limited without reading
    // it back from a rotation.
    rotY = angles.y;
    // Angles read back in [0, 360): 10 degrees up reads 350, which the clamp would turn into
    // 80 down.
    rotX = engine::mathf::deltaAngle(0.0f, angles.x);
    engine::Cursor::setLockState(isCursorLocked ? engine::CursorLockMode::Locked
                                                : engine::CursorLockMode::None);
    engine::Cursor::setVisible(!isCursorLocked);
}

void SimpleMouseLook::fixedUpdate() {
    if (!engine::InputSystem::exists()) {
        return;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    const float step = engine::Time::fixedDeltaTime();
    rotY += input.axis("Mouse X") * mouseSensitivity * step;
    rotX -= input.axis("Mouse Y") * mouseSensitivity * step;
    // Clamping the running value means that pushing past the limit stores nothing: the view turns
    // back as soon as the mouse does.
    rotX = std::clamp(rotX, -clampAngle, clampAngle);
    object().transform().setRotation(Quaternion::euler(rotX, rotY, 0.0f));
}

engine::Quaternion MathUtil::QuaternionFromMatrix(const engine::Matrix4x4& m) {
    // Columns 2 and 1 are the matrix's forward and up axes. They fix the rotation by themselves,
    // so the right axis and the translation column are not read.
    const engine::Vector4 forward = m.getColumn(2);
    const engine::Vector4 up = m.getColumn(1);
    return engine::Quaternion::lookRotation({forward.x, forward.y, forward.z}, {up.x, up.y, up.z});
}
