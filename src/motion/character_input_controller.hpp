#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_controller.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "motion/character_control.hpp"
#include "motion/input_controller.hpp"

namespace ReviVar::Engines::RizaDed {

class Character;

// Why the player's input is off. Each reason is set and cleared by its own owner, and input is
// live only while none is set: closing the pause window after the round ended leaves it off.
enum class InputLock : std::uint8_t {
    RoundEnded = 1,  // until the arena loads again
    Paused = 2,      // while the pause window is shown
    Dead = 4,        // the player's own death, for the rest of the round
    Countdown = 8,   // from the arena's creation until the round's countdown ends
};

// The player's input: one action map and one controller, made at first use and kept until the
// character goes (each round's arena brings its own). Which controller a device gets:
//   handheld: MobileInputController, since the on-screen controls write into a virtual pad;
//   desktop and console: StandaloneInputController for keyboard and mouse, with the pad's
//   actions mapped as the mobile controller maps them, so either works without a setting.
class CharacterInputController : public engine::Component {
  public:
    // User settings read at first use: look sensitivity of the mouse and of sticks (multiplying
    // the controller's own) and the first-person camera's field of view.
    static constexpr const char* MOUSE_SENSITIVITY_KEY = "look_sensitivity_mouse";
    static constexpr const char* PAD_SENSITIVITY_KEY = "look_sensitivity_pad";
    static constexpr const char* FIELD_OF_VIEW_KEY = "field_of_view";
    static constexpr float MIN_SENSITIVITY = 0.1f;
    static constexpr float MAX_SENSITIVITY = 10.0f;
    static constexpr float MIN_FIELD_OF_VIEW = 40.0f;
    static constexpr float MAX_FIELD_OF_VIEW = 110.0f;

    CharacterInputController() = default;

    // Made on first access.
    ReviVar::Engines::RizaDed::InputController* InputController();
    // The controller if it was made; unsubscribing never makes one.
    ReviVar::Engines::RizaDed::InputController* ExistingController() const {
        return inputController.get();
    }
    ReviVar::Engines::RizaDed::InputController* Create();
    CharacterControl* Control() const { return characterControl.get(); }

    void Lock(InputLock reason);
    void Unlock(InputLock reason);
    bool IsLocked(InputLock reason) const;
    // Enabled, and no lock set.
    bool IsLive() const;
    // Enabled, and no lock set but perhaps `reason`.
    bool IsLiveBut(InputLock reason) const;

    // A user setting as a finite number within [low, high]; anything else gives `fallback`.
    static float ReadSetting(const char* key, float fallback, float low, float high);

    static void describe(engine::FieldSetBuilder<CharacterInputController>& type);

  protected:
    void onEnabled() override { Apply(); }
    void onDisabled() override { Apply(); }
    void onStart() override;
    void update() override;
    void onDestroyed() override;

  private:
    void Apply();
    void OnOwnerDead(Character* character);

    std::unique_ptr<CharacterControl> characterControl;
    std::unique_ptr<ReviVar::Engines::RizaDed::InputController> inputController;
    std::uint8_t locks_ = 0;
    bool live_ = false;
    engine::Ref<Character> owner_;
    engine::Subscription deathToken_ = 0;
};

// The input's settings as authored; the controllers keep their own fixed sensitivities.
class InputConfig {
  public:
    float mouseCameraSpeed = 0.1f;
    float gamepadCameraSpeed = 2.0f;

    float MouseCameraSpeed() const { return mouseCameraSpeed; }
    float GamepadCameraSpeed() const { return gamepadCameraSpeed; }

    static void describe(engine::FieldSetBuilder<InputConfig>& type);
};

}  // namespace ReviVar::Engines::RizaDed

// The arena's switch of the player's input: off until the round's countdown ends, off for good
// when the round ends, off while paused. It also keeps the cursor locked and hidden while the
// player fights or waits for the countdown, and free otherwise (a window is up, or the game's
// window lost focus).
class InputController : public engine::Component {
  public:
    InputController() = default;

    engine::Ref<ReviVar::Engines::RizaDed::CharacterInputController> gameplayInputController;
    engine::Ref<::BattleController> battleController;

    // The pause window's two calls.
    void DisableInputs();
    void EnableInputs();

    static void describe(engine::FieldSetBuilder<InputController>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;
    void update() override;
    void onDisabled() override;

  private:
    void OnRoundEnd();
    void OnCountdownEnd();

    engine::Subscription roundEndToken_ = 0;
    engine::Subscription countdownToken_ = 0;
    engine::Ref<::BattleController> subscribedTo_;
};
