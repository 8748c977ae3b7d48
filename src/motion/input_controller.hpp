#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/input/input_action.hpp"
#include "engine/math/vector.hpp"
#include "motion/character_control.hpp"

namespace ReviVar::Engines::RizaDed {

// Turns the action map's notifications into the game events the character listens to: the six
// of moving, looking, jumping, dashing, cycling and attacking, and the direct spell choices.
class InputController {
  public:
    explicit InputController(CharacterControl& control) : characterControl(&control) {}
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;
    virtual ~InputController();

    // Movement input, each component in -1..1; (0, 0) when released.
    engine::Event<engine::Vector2> OnMove;
    // Turning input, already scaled by the controller's CAMERA_SENSITIVITY (and the user's
    // sensitivity); (0, 0) when released.
    engine::Event<engine::Vector2> OnCameraMove;
    // True when the jump control goes down, false when it comes up.
    engine::Event<bool> OnJump;
    // Each press of a dash control.
    engine::Event<> OnDash;
    // Each press of a next-spell control (Q, the wheel down, the d-pad's down, the right
    // shoulder).
    engine::Event<> OnSelectNextSpell;
    // Each press of a previous-spell control (the wheel up, the left shoulder).
    engine::Event<> OnSelectPreviousSpell;
    // Each press of a number key: the place of the spell it picks (0 for key 1).
    engine::Event<std::size_t> OnSelectSpell;
    // An attack at a viewport point (0..1 from the bottom left).
    engine::Event<engine::Vector2> OnAtack;

    CharacterControl* characterControl;

    virtual void Init() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    // Once per frame while input is live, after the input update: work that must not wait for
    // a notification (taps of fingers other than the primary one).
    virtual void Tick() {}

    // The user's look sensitivity on top of CAMERA_SENSITIVITY, for the mouse and for sticks.
    void SetLookScale(float mouse, float pad) {
        mouseLookScale_ = mouse;
        padLookScale_ = pad;
    }

  protected:
    using Context = engine::InputAction::CallbackContext;
    using Handler = void (InputController::*)(const Context&);

    // Listens to the action's performed and cancelled notifications until destruction.
    template <class C>
    void Listen(engine::InputAction* action, void (C::*performed)(const Context&),
                void (C::*cancelled)(const Context&) = nullptr) {
        if (!action) {
            return;
        }
        C* self = static_cast<C*>(this);
        if (performed) {
            tokens_.push_back(
                {action, true, action->performed.subscribe([self, performed](const Context& c) {
                     (self->*performed)(c);
                 })});
        }
        if (cancelled) {
            tokens_.push_back(
                {action, false, action->canceled.subscribe([self, cancelled](const Context& c) {
                     (self->*cancelled)(c);
                 })});
        }
    }
    // Runs `pressed` at each performed notification of the action until destruction.
    template <class F>
    void ListenPressed(engine::InputAction* action, F pressed) {
        if (action) {
            tokens_.push_back({action, true, action->performed.subscribe([pressed](const Context&) {
                                   pressed();
                               })});
        }
    }
    static void Switch(engine::InputAction* action, bool on);

    // The gamepad's half, shared by both controllers: the pad's sticks and buttons mapped the
    // mobile way (the on-screen controls write into a virtual pad).
    static constexpr float PAD_CAMERA_SENSITIVITY = 5.0f;
    void ListenToGamepad();
    void SwitchGamepad(bool on);
    void OnPadMove(const Context& context);
    void OnPadMoveCancelled(const Context& context);
    void OnPadCamera(const Context& context);
    void OnPadCameraCancelled(const Context& context);
    void OnPadJump(const Context& context);
    void OnPadJumpCancelled(const Context& context);
    void OnPadDash(const Context& context);
    void OnPadNextSpell(const Context& context);
    // The trigger is analog: one cast each time it passes the press point, none while it is
    // squeezed further or eased back.
    void OnPadAttack(const Context& context);
    void OnPadAttackCancelled(const Context& context);

    // Several sources of one event (keys and a stick): each keeps its own last value, so that
    // one coming to rest does not stop another still held.
    enum Source : std::uint8_t { KEYS, STICK, SOURCE_COUNT };
    void SetMove(Source source, engine::Vector2 value);
    void SetCamera(Source source, engine::Vector2 value);

    float mouseLookScale_ = 1.0f;
    float padLookScale_ = 1.0f;

  private:
    struct Token {
        engine::InputAction* action;
        bool performed;
        engine::Subscription id;
    };
    std::vector<Token> tokens_;
    engine::Vector2 move_[SOURCE_COUNT];
    engine::Vector2 camera_[SOURCE_COUNT];
    bool triggerHeld_ = false;
};

// Touch devices: the on-screen controls write into a virtual pad, so this listens to the pad's
// actions, and taps in the screen's middle are attacks.
class MobileInputController : public InputController {
  public:
    static constexpr float CAMERA_SENSITIVITY = 5.0f;

    using InputController::InputController;

    void Init() override;
    void Enable() override;
    void Disable() override;
    void Tick() override { CheckTaps(); }

  private:
    void OnTouchStatePerformed(const Context& context);
    // Every touch that ended as a tap in this input update, once each, whichever finger.
    void CheckTaps();

    std::vector<int> handledTaps_;
};

// Keyboard and mouse; with `withGamepad`, a pad's actions keep working as the mobile controller
// maps them, so a desktop player can pick up either without a setting.
class StandaloneInputController : public InputController {
  public:
    static constexpr float CAMERA_SENSITIVITY = 0.2f;

    StandaloneInputController(CharacterControl& control, bool withGamepad = true)
        : InputController(control), withGamepad_(withGamepad) {}

    void Init() override;
    void Enable() override;
    void Disable() override;

  private:
    void SwitchKeysAndMouse(bool on);
    void OnKeysMove(const Context& context);
    void OnKeysMoveCancelled(const Context& context);
    void OnMouseCamera(const Context& context);
    void OnMouseCameraCancelled(const Context& context);
    void OnKeyJump(const Context& context);
    void OnKeyJumpCancelled(const Context& context);
    void OnKeyDash(const Context& context);
    void OnKeyNextSpell(const Context& context);
    void OnKeyAttack(const Context& context);
    void OnMousePressed(const Context& context);
    // A release of the button casts; the cancel that switching input off sends does not, and
    // neither does the release of a press that went to the interface.
    void OnMouseReleased(const Context& context);

    bool withGamepad_;
    bool pressOverInterface_ = false;
};

}  // namespace ReviVar::Engines::RizaDed
