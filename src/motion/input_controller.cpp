/*
 * Turns callbacks of input actions into the game's events, such as move, look, jump and attack.
 * Init attaches the handlers and Enable and Disable switch the actions themselves, so a controller
 * needs Init once before it reports anything. The gamepad part sits in the base class and serves
 * both controllers, which add touch taps or keys and mouse. Movement and look keep one slot for
 * each source, and every change raises the merged value.
 */
#include "motion/input_controller.hpp"

#include <algorithm>

#include "engine/input/enhanced_touch.hpp"
#include "engine/input/input_control.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "motion/player_input.hpp"

// Each action's performed and cancelled notifications map to one game event, as the table of
// each controller says; sources of one event that can be held together (keys and a stick) are
// kept apart and merged, the larger one wins.

namespace ReviVar::Engines::RizaDed {

using engine::Vector2;

namespace {
// The larger of two held inputs; a released one is (0, 0) and never wins over a held one.
Vector2 Merge(Vector2 a, Vector2 b) {
    // Squared lengths are enough for a comparison. Keys at (0, 1) beat a stick at (0.5, 0), as 1
    // is more than 0.25. On equal lengths the first argument wins, which the callers make the
    // keys' slot.
    return a.sqrMagnitude() >= b.sqrMagnitude() ? a : b;
}
}  // namespace

// Each token records which of the action's two events it belongs to. The actions are used here, so
// their map has to outlive the controller.
InputController::~InputController() {
    for (const Token& token : tokens_) {
        (token.performed ? token.action->performed : token.action->canceled).unsubscribe(token.id);
    }
}

void InputController::Switch(engine::InputAction* action, bool on) {
    if (!action) {
        return;
    }
    on ? action->enable() : action->disable();
}

void InputController::SetMove(Source source, Vector2 value) {
    move_[source] = value;
    // Raised for the merged value, not for the source that changed: letting go of the keys while
    // the stick is held passes on the stick's value instead of a stop.
    OnMove.raise(Merge(move_[KEYS], move_[STICK]));
}

void InputController::SetCamera(Source source, Vector2 value) {
    camera_[source] = value;
    OnCameraMove.raise(Merge(camera_[KEYS], camera_[STICK]));
}

void InputController::ListenToGamepad() {
    CharacterControl::GameplayActions gameplay = characterControl->Gameplay();
    Listen(gameplay.MoveGamepad(), &InputController::OnPadMove,
           &InputController::OnPadMoveCancelled);
    Listen(gameplay.CameraMoveGamepad(), &InputController::OnPadCamera,
           &InputController::OnPadCameraCancelled);
    Listen(gameplay.JumpGamePad(), &InputController::OnPadJump,
           &InputController::OnPadJumpCancelled);
    Listen<InputController>(gameplay.DashGamePad(), &InputController::OnPadDash);
    Listen<InputController>(gameplay.NextSpellGamepad(), &InputController::OnPadNextSpell);
    Listen(gameplay.AttackGamepad(), &InputController::OnPadAttack,
           &InputController::OnPadAttackCancelled);
    ListenPressed(gameplay.NextSpellShoulder(), [this] { OnSelectNextSpell.raise(); });
    ListenPressed(gameplay.PreviousSpellShoulder(), [this] { OnSelectPreviousSpell.raise(); });
}

// The list has to match ListenToGamepad. An action that has a handler there but is left out here
// would not be switched along with the others.
void InputController::SwitchGamepad(bool on) {
    CharacterControl::GameplayActions gameplay = characterControl->Gameplay();
    Switch(gameplay.MoveGamepad(), on);
    Switch(gameplay.CameraMoveGamepad(), on);
    Switch(gameplay.JumpGamePad(), on);
    Switch(gameplay.DashGamePad(), on);
    Switch(gameplay.NextSpellGamepad(), on);
    Switch(gameplay.AttackGamepad(), on);
    Switch(gameplay.NextSpellShoulder(), on);
    Switch(gameplay.PreviousSpellShoulder(), on);
    if (!on) {
        // Disabling cancels what was held; forget it so nothing is merged with it later.
        move_[STICK] = camera_[STICK] = Vector2{};
        triggerHeld_ = false;
    }
}

void InputController::OnPadMove(const Context& context) {
    SetMove(STICK, context.readValue<Vector2>());
}

void InputController::OnPadMoveCancelled(const Context&) {
    SetMove(STICK, {});
}

void InputController::OnPadCamera(const Context& context) {
    // Scaled before it is stored, so the merge compares mouse and stick by the camera movement
    // they cause, not by their raw values.
    SetCamera(STICK, context.readValue<Vector2>() * (PAD_CAMERA_SENSITIVITY * padLookScale_));
}

void InputController::OnPadCameraCancelled(const Context&) {
    SetCamera(STICK, {});
}

void InputController::OnPadJump(const Context&) {
    OnJump.raise(true);
}

void InputController::OnPadJumpCancelled(const Context&) {
    OnJump.raise(false);
}

void InputController::OnPadDash(const Context&) {
    OnDash.raise();
}

void InputController::OnPadNextSpell(const Context&) {
    OnSelectNextSpell.raise();
}

// Makes one attack out of each pull of an analogue trigger. It fires on reaching the press point
// and is armed again only below the release point. If those were 0.5 and 0.4, the values 0.6,
// 0.45, 0.6 would attack once, and a drop to 0.2 followed by 0.6 would attack again.
void InputController::OnPadAttack(const Context& context) {
    const float value = context.valueMagnitude();
    if (!triggerHeld_ && value >= engine::InputControl::PRESS_POINT) {
        triggerHeld_ = true;
        OnAtack.raise({0.5f, 0.5f});
    } else if (triggerHeld_ && value < engine::InputAction::BUTTON_RELEASE_POINT) {
        triggerHeld_ = false;
    }
}

void InputController::OnPadAttackCancelled(const Context&) {
    // A cancel arms the trigger again even if no value below the release point was reported before
    // it.
    triggerHeld_ = false;
}

void MobileInputController::Init() {
    ListenToGamepad();
    Listen(characterControl->Gameplay().TouchState(),
           &MobileInputController::OnTouchStatePerformed);
}

void MobileInputController::Enable() {
    SwitchGamepad(true);
    Switch(characterControl->Gameplay().Touch(), true);
    Switch(characterControl->Gameplay().TouchState(), true);
    // The TouchState action only tells that something changed; the taps are read from
    // EnhancedTouch, and CheckTaps returns at once while that is off.
    engine::EnhancedTouch::enable();
}

void MobileInputController::Disable() {
    SwitchGamepad(false);
    Switch(characterControl->Gameplay().Touch(), false);
    Switch(characterControl->Gameplay().TouchState(), false);
    engine::EnhancedTouch::disable();
}

void MobileInputController::OnTouchStatePerformed(const Context&) {
    CheckTaps();
}

// Can run several times while the same ended touch is still listed, because each TouchState
// notification calls it. handledTaps_ holds the ids already dealt with, so one tap gives at most
// one attack.
void MobileInputController::CheckTaps() {
    if (!engine::EnhancedTouch::enabled()) {
        return;
    }
    const std::vector<engine::TouchState>& touches = engine::EnhancedTouch::activeTouches();
    // Forget taps whose touch is gone; what is left was handled in this update already.
    std::erase_if(handledTaps_, [&](int id) {
        return std::none_of(touches.begin(), touches.end(),
                            [id](const engine::TouchState& t) { return t.touchId == id; });
    });
    for (const engine::TouchState& touch : touches) {
        // Only a finished touch that counts as a tap goes on; a drag or a finger still held down
        // is passed over.
        if (touch.phase != engine::TouchPhase::Ended || !touch.isTap ||
            std::find(handledTaps_.begin(), handledTaps_.end(), touch.touchId) !=
                handledTaps_.end()) {
            continue;
        }
        // Noted before the interface test, so a tap on a control is not looked at again either.
        handledTaps_.push_back(touch.touchId);
        // The start decides whose touch it is, so a finger that slid off a button still belongs to
        // the button. The attack below uses the final position.
        if (IsInterfaceControlAt(touch.startPosition)) {
            continue;  // the stick, a button: their own business
        }
        const Vector2 point = TouchDisabler::Touch(touch.position);
        // A point of exactly (0, 0) is taken as no attack.
        if (point.x != 0.0f || point.y != 0.0f) {
            OnAtack.raise(point);
        }
    }
}

void StandaloneInputController::Init() {
    CharacterControl::GameplayActions gameplay = characterControl->Gameplay();
    Listen(gameplay.Move(), &StandaloneInputController::OnKeysMove,
           &StandaloneInputController::OnKeysMoveCancelled);
    Listen(gameplay.CameraMove(), &StandaloneInputController::OnMouseCamera,
           &StandaloneInputController::OnMouseCameraCancelled);
    Listen(gameplay.Jump(), &StandaloneInputController::OnKeyJump,
           &StandaloneInputController::OnKeyJumpCancelled);
    Listen<StandaloneInputController>(gameplay.Dash(), &StandaloneInputController::OnKeyDash);
    Listen<StandaloneInputController>(gameplay.NextSpellKeyBoard(),
                                      &StandaloneInputController::OnKeyNextSpell);
    Listen<StandaloneInputController>(gameplay.Attack(), &StandaloneInputController::OnKeyAttack);
    Listen(gameplay.MouseAttack(), &StandaloneInputController::OnMousePressed,
           &StandaloneInputController::OnMouseReleased);
    for (std::size_t i = 0; i < CharacterControl::SPELL_KEYS; ++i) {
        // The index is captured by value, so each key keeps its own number after the loop has
        // ended.
        ListenPressed(gameplay.SelectSpell(i), [this, i] { OnSelectSpell.raise(i); });
    }
    ListenPressed(gameplay.NextSpellWheel(), [this] { OnSelectNextSpell.raise(); });
    ListenPressed(gameplay.PreviousSpellWheel(), [this] { OnSelectPreviousSpell.raise(); });
    if (withGamepad_) {
        ListenToGamepad();
    }
}

void StandaloneInputController::SwitchKeysAndMouse(bool on) {
    CharacterControl::GameplayActions gameplay = characterControl->Gameplay();
    // Spell keys are listed by name here, while Init goes through SPELL_KEYS of them. A key added
    // there needs an entry in this list as well.
    for (engine::InputAction* action :
         {gameplay.Move(), gameplay.CameraMove(), gameplay.Jump(), gameplay.Dash(),
          gameplay.NextSpellKeyBoard(), gameplay.Attack(), gameplay.MouseAttack(),
          gameplay.SelectSpell1(), gameplay.SelectSpell2(), gameplay.SelectSpell3(),
          gameplay.SelectSpell4(), gameplay.NextSpellWheel(), gameplay.PreviousSpellWheel()}) {
        Switch(action, on);
    }
    if (withGamepad_) {
        SwitchGamepad(on);
    }
}

void StandaloneInputController::Enable() {
    SwitchKeysAndMouse(true);
}

void StandaloneInputController::Disable() {
    SwitchKeysAndMouse(false);
    // Cleared after the actions are off, so a press that began over the interface does not swallow
    // the first attack after input returns.
    pressOverInterface_ = false;
}

void StandaloneInputController::OnKeysMove(const Context& context) {
    SetMove(KEYS, context.readValue<Vector2>());
}

void StandaloneInputController::OnKeysMoveCancelled(const Context&) {
    SetMove(KEYS, {});
}

void StandaloneInputController::OnMouseCamera(const Context& context) {
    // The mouse shares the keys' slot index, but in the camera's array, so looking and walking do
    // not disturb each other.
    SetCamera(KEYS, context.readValue<Vector2>() * (CAMERA_SENSITIVITY * mouseLookScale_));
}

void StandaloneInputController::OnMouseCameraCancelled(const Context&) {
    SetCamera(KEYS, {});
}

void StandaloneInputController::OnKeyJump(const Context&) {
    OnJump.raise(true);
}

void StandaloneInputController::OnKeyJumpCancelled(const Context&) {
    OnJump.raise(false);
}

void StandaloneInputController::OnKeyDash(const Context&) {
    OnDash.raise();
}

void StandaloneInputController::OnKeyNextSpell(const Context&) {
    OnSelectNextSpell.raise();
}

void StandaloneInputController::OnKeyAttack(const Context&) {
    OnAtack.raise({0.5f, 0.5f});
}

// The attack comes on release, so the press only records where it began. Dragging off a button and
// letting go over the arena must not attack. Being over some interface object is not enough: there
// must also be a control at that position. Without an event system the press counts as being
// outside the interface.
void StandaloneInputController::OnMousePressed(const Context&) {
    engine::UiEventSystem* events = engine::UiEventSystem::current();
    pressOverInterface_ = events &&
                          events->isPointerOverObject(engine::UiEventSystem::MOUSE_LEFT) &&
                          IsInterfaceControlAt(engine::InputSystem::exists()
                                                   ? engine::InputSystem::current().mousePosition()
                                                   : Vector2{});
}

void StandaloneInputController::OnMouseReleased(const Context& context) {
    // Reads and resets the flag in one step, before the early return, so that it applies to this
    // release alone.
    const bool overInterface = std::exchange(pressOverInterface_, false);
    // Disabling the action also cancels a held button and arrives here. The enabled test tells
    // that from a real release, so pausing with the button down does not attack.
    if (!context.action().enabled() || overInterface) {
        return;
    }
    OnAtack.raise({0.5f, 0.5f});
}

}  // namespace ReviVar::Engines::RizaDed
