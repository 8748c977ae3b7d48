#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action.hpp"

// The player's action map "Gameplay", read from content/input/CharacterControl.json with the
// user's rebindings on top, and its sixteen actions by name.
class CharacterControl {
  public:
    using CallbackContext = engine::InputAction::CallbackContext;

    // One callback per action of the map.
    class IGameplayActions {
      public:
        virtual ~IGameplayActions() = default;
        virtual void OnMove(const CallbackContext& context) = 0;
        virtual void OnDash(const CallbackContext& context) = 0;
        virtual void OnCameraMove(const CallbackContext& context) = 0;
        virtual void OnJump(const CallbackContext& context) = 0;
        virtual void OnAttack(const CallbackContext& context) = 0;
        virtual void OnDashGamePad(const CallbackContext& context) = 0;
        virtual void OnAttackGamepad(const CallbackContext& context) = 0;
        virtual void OnCameraMoveGamepad(const CallbackContext& context) = 0;
        virtual void OnJumpGamePad(const CallbackContext& context) = 0;
        virtual void OnMoveGamepad(const CallbackContext& context) = 0;
        virtual void OnNextSpellKeyBoard(const CallbackContext& context) = 0;
        virtual void OnNextSpellGamepad(const CallbackContext& context) = 0;
        virtual void OnMoveTouchCamera(const CallbackContext& context) = 0;
        virtual void OnTouch(const CallbackContext& context) = 0;
        virtual void OnMouseAttack(const CallbackContext& context) = 0;
        virtual void OnTouchState(const CallbackContext& context) = 0;
    };

    // A view of the map "Gameplay" of one wrapper.
    class GameplayActions {
      public:
        explicit GameplayActions(CharacterControl& wrapper) : wrapper_(&wrapper) {}

        engine::InputAction* Move() const { return wrapper_->m_Gameplay_Move; }
        engine::InputAction* Dash() const { return wrapper_->m_Gameplay_Dash; }
        engine::InputAction* CameraMove() const { return wrapper_->m_Gameplay_CameraMove; }
        engine::InputAction* Jump() const { return wrapper_->m_Gameplay_Jump; }
        engine::InputAction* Attack() const { return wrapper_->m_Gameplay_Attack; }
        engine::InputAction* DashGamePad() const { return wrapper_->m_Gameplay_DashGamePad; }
        engine::InputAction* AttackGamepad() const { return wrapper_->m_Gameplay_AttackGamepad; }
        engine::InputAction* CameraMoveGamepad() const {
            return wrapper_->m_Gameplay_CameraMoveGamepad;
        }
        engine::InputAction* JumpGamePad() const { return wrapper_->m_Gameplay_JumpGamePad; }
        engine::InputAction* MoveGamepad() const { return wrapper_->m_Gameplay_MoveGamepad; }
        engine::InputAction* NextSpellKeyBoard() const {
            return wrapper_->m_Gameplay_NextSpellKeyBoard;
        }
        engine::InputAction* NextSpellGamepad() const {
            return wrapper_->m_Gameplay_NextSpellGamepad;
        }
        engine::InputAction* MoveTouchCamera() const {
            return wrapper_->m_Gameplay_MoveTouchCamera;
        }
        engine::InputAction* Touch() const { return wrapper_->m_Gameplay_Touch; }
        engine::InputAction* MouseAttack() const { return wrapper_->m_Gameplay_MouseAttack; }
        engine::InputAction* TouchState() const { return wrapper_->m_Gameplay_TouchState; }

        engine::InputActionMap* Get() const { return wrapper_->m_Gameplay; }
        void Enable() const;
        void Disable() const;
        bool enabled() const;
        // Replaces the listener of all sixteen actions' started, performed and cancelled
        // notifications; null removes it.
        void SetCallbacks(IGameplayActions* instance) const;

      private:
        CharacterControl* wrapper_;
    };

    static constexpr const char* CONTENT_FILE = "input/CharacterControl.json";
    // No action map of ours is larger.
    static constexpr std::size_t MAX_TEXT_BYTES = 1u << 20;

    // From the content file below the current Resources' root, with the user's rebindings of the
    // data folder applied.
    CharacterControl();
    // From the text (tests, tools).
    explicit CharacterControl(std::string_view json);
    CharacterControl(const CharacterControl&) = delete;
    CharacterControl& operator=(const CharacterControl&) = delete;
    ~CharacterControl();

    // Null when the text could not be read or lacks the map or one of the actions: then every
    // action is null too, the error is logged once, and nothing of this wrapper ever fires.
    engine::InputActionAsset* asset() const { return asset_.get(); }
    bool valid() const { return m_Gameplay != nullptr; }

    GameplayActions Gameplay() { return GameplayActions(*this); }

    void Dispose();
    void Enable();
    void Disable();
    bool Contains(const engine::InputAction* action) const;
    std::vector<engine::InputAction*> actions() const;

  private:
    void Build(std::string_view json, bool withOverrides);

    std::unique_ptr<engine::InputActionAsset> asset_;
    engine::InputActionMap* m_Gameplay = nullptr;
    IGameplayActions* m_GameplayActionsCallbackInterface = nullptr;
    std::vector<engine::Subscription> callbackTokens_;
    engine::InputAction* m_Gameplay_Move = nullptr;
    engine::InputAction* m_Gameplay_Dash = nullptr;
    engine::InputAction* m_Gameplay_CameraMove = nullptr;
    engine::InputAction* m_Gameplay_Jump = nullptr;
    engine::InputAction* m_Gameplay_Attack = nullptr;
    engine::InputAction* m_Gameplay_DashGamePad = nullptr;
    engine::InputAction* m_Gameplay_AttackGamepad = nullptr;
    engine::InputAction* m_Gameplay_CameraMoveGamepad = nullptr;
    engine::InputAction* m_Gameplay_JumpGamePad = nullptr;
    engine::InputAction* m_Gameplay_MoveGamepad = nullptr;
    engine::InputAction* m_Gameplay_NextSpellKeyBoard = nullptr;
    engine::InputAction* m_Gameplay_NextSpellGamepad = nullptr;
    engine::InputAction* m_Gameplay_MoveTouchCamera = nullptr;
    engine::InputAction* m_Gameplay_Touch = nullptr;
    engine::InputAction* m_Gameplay_MouseAttack = nullptr;
    engine::InputAction* m_Gameplay_TouchState = nullptr;
};
