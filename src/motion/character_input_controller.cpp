/*
 * Reduces a set of lock bits and the component's enabled state to one decision, input live or not,
 * and switches the device's controller only when that decision changes. Locks, unlocks and the
 * enable callbacks all end in Apply, which compares the wanted state with live_. The arena's
 * component at the end of the code feeds it: battle events and the pause calls become locks. That
 * component also works out the cursor's state anew in its update.
 */
#include "motion/character_input_controller.hpp"

#include <cmath>

#include "combat/character.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/input/cursor.hpp"
#include "engine/platform/device.hpp"
#include "engine/settings/settings.hpp"

namespace ReviVar::Engines::RizaDed {

void CharacterInputController::describe(engine::FieldSetBuilder<CharacterInputController>&) {}

// May build the controller while locks are still set, because subscribers need its events before
// input goes live. It is then initialised but stays switched off until Apply finds no lock. The
// pointer stays owned here and dies with the next Create or with the component.
InputController* CharacterInputController::InputController() {
    return inputController ? inputController.get() : Create();
}

InputController* CharacterInputController::Create() {
    auto control = std::make_unique<CharacterControl>();
    std::unique_ptr<ReviVar::Engines::RizaDed::InputController> made;
    if (engine::Device::deviceType() == engine::DeviceType::Handheld) {
        made = std::make_unique<MobileInputController>(*control);
    } else {
        made = std::make_unique<StandaloneInputController>(*control, true);
    }
    // The settings are read once for each controller made. With nothing stored both factors are 1,
    // which leaves the controller's own sensitivity as it is.
    made->SetLookScale(ReadSetting(MOUSE_SENSITIVITY_KEY, 1.0f, MIN_SENSITIVITY, MAX_SENSITIVITY),
                       ReadSetting(PAD_SENSITIVITY_KEY, 1.0f, MIN_SENSITIVITY, MAX_SENSITIVITY));
    made->Init();
    // A controller replaced while live leaves nothing switched on behind it.
    if (inputController && live_) {
        inputController.get()->Disable();
    }
    // The controller is replaced before the map. This assignment destroys the old controller,
    // whose destructor still unsubscribes from actions of the old map, and that map is freed only
    // by the next line.
    inputController = std::move(made);
    characterControl = std::move(control);
    // The new controller has not been enabled yet. With a stale true here Apply would see no
    // change and leave it off. Since inputController is now set, Apply does not come back into
    // Create.
    live_ = false;
    Apply();
    return inputController.get();
}

// Finite values outside the range are clamped, not replaced: with limits 0.1 and 10 a stored 25
// gives 10 and a stored 0 gives 0.1. NaN has to be caught first, as it fails both comparisons and
// would pass through. The fallback is returned unclamped, so callers pass one within the range.
float CharacterInputController::ReadSetting(const char* key, float fallback, float low,
                                            float high) {
    const float value = engine::Settings::instance().getFloat(key, fallback);
    if (!std::isfinite(value)) {
        return fallback;
    }
    return value < low ? low : (value > high ? high : value);
}

void CharacterInputController::Lock(InputLock reason) {
    // Locks are bits, not counts: setting a reason twice is the same as once, and a single Unlock
    // clears it.
    locks_ |= static_cast<std::uint8_t>(reason);
    Apply();
}

void CharacterInputController::Unlock(InputLock reason) {
    // Clears one bit and keeps the rest. With Paused and Countdown set, locks_ is 10; unlocking
    // Countdown leaves 2, so input stays off.
    locks_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(reason));
    Apply();
}

bool CharacterInputController::IsLocked(InputLock reason) const {
    return (locks_ & static_cast<std::uint8_t>(reason)) != 0;
}

bool CharacterInputController::IsLive() const {
    return isActiveAndEnabled() && locks_ == 0;
}

bool CharacterInputController::IsLiveBut(InputLock reason) const {
    // The given reason is masked out before the test. For Countdown, locks_ of 8 passes, while 10
    // fails because Paused remains.
    return isActiveAndEnabled() && (locks_ & ~static_cast<std::uint8_t>(reason)) == 0;
}

void CharacterInputController::Apply() {
    const bool live = IsLive();
    if (live && !inputController) {
        Create();  // going live makes the controller, which applies again
        return;
    }
    // Enable and Disable run only on a change, so a second lock on top of a first does not disable
    // the controller twice.
    if (!inputController || live == live_) {
        return;
    }
    live_ = live;
    live ? inputController.get()->Enable() : inputController.get()->Disable();
}

void CharacterInputController::onStart() {
    if (auto* character = getComponent<Character>()) {
        owner_ = character;
        deathToken_ = character->OnDead.subscribe(this, &CharacterInputController::OnOwnerDead);
    }
}

void CharacterInputController::OnOwnerDead(Character*) {
    Lock(InputLock::Dead);
}

void CharacterInputController::update() {
    if (live_ && inputController) {
        inputController.get()->Tick();
    }
}

void CharacterInputController::onDestroyed() {
    if (Character* character = owner_.get()) {
        character->OnDead.unsubscribe(deathToken_);
    }
    // Disable has to come before the reset: the base destructor only unsubscribes and would leave
    // the actions switched on.
    if (inputController && live_) {
        inputController.get()->Disable();
    }
    live_ = false;
    // The controller listens to the asset: it goes first.
    inputController.reset();
    characterControl.reset();
}

void InputConfig::describe(engine::FieldSetBuilder<InputConfig>& type) {
    type.field("mouseCameraSpeed", &InputConfig::mouseCameraSpeed)
        .field("gamepadCameraSpeed", &InputConfig::gamepadCameraSpeed);
}

}  // namespace ReviVar::Engines::RizaDed

using ReviVar::Engines::RizaDed::InputLock;

void InputController::describe(engine::FieldSetBuilder<InputController>& type) {
    type.field("gameplayInputController", &InputController::gameplayInputController)
        .field("battleController", &InputController::battleController);
}

void InputController::onCreated() {
    if (::BattleController* battle = battleController.get()) {
        // Remembers the object actually subscribed to, so onDestroyed unsubscribes there even if
        // the public battleController field has been changed since.
        subscribedTo_ = battle;
        roundEndToken_ = battle->OnRoundEnd.subscribe(this, &InputController::OnRoundEnd);
        countdownToken_ = battle->OnCountdownEnd.subscribe(this, &InputController::OnCountdownEnd);
        // Held from the start: the round's first frames come before its countdown.
        if (auto* player = gameplayInputController.get(); player && battle->FightersHeld()) {
            player->Lock(InputLock::Countdown);
        }
    }
}

void InputController::onDestroyed() {
    if (::BattleController* battle = subscribedTo_.get()) {
        battle->OnRoundEnd.unsubscribe(roundEndToken_);
        battle->OnCountdownEnd.unsubscribe(countdownToken_);
    }
    engine::Cursor::setLockState(engine::CursorLockMode::None);
    engine::Cursor::setVisible(true);
}

void InputController::OnRoundEnd() {
    if (auto* player = gameplayInputController.get()) {
        player->Lock(InputLock::RoundEnded);
    }
}

void InputController::OnCountdownEnd() {
    if (auto* player = gameplayInputController.get()) {
        player->Unlock(InputLock::Countdown);
    }
}

void InputController::DisableInputs() {
    if (auto* player = gameplayInputController.get()) {
        player->Lock(InputLock::Paused);
    }
}

void InputController::EnableInputs() {
    if (auto* player = gameplayInputController.get()) {
        player->Unlock(InputLock::Paused);
    }
}

void InputController::update() {
    auto* player = gameplayInputController.get();
    // The countdown is left out of the test, so the cursor is already captured while the player
    // waits. Any other lock, a missing player, lost focus or a touch device frees it.
    const bool fighting = player && player->IsLiveBut(InputLock::Countdown) &&
                          engine::Device::focused() && !engine::Device::touchSupported();
    engine::Cursor::setLockState(fighting ? engine::CursorLockMode::Locked
                                          : engine::CursorLockMode::None);
    engine::Cursor::setVisible(!fighting);
}

void InputController::onDisabled() {
    engine::Cursor::setLockState(engine::CursorLockMode::None);
    engine::Cursor::setVisible(true);
}
