#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action.hpp"

// The player's action map "Gameplay", read from content/input/CharacterControl.json with the
// user's rebindings on top, and its actions by name: the sixteen of the original map, then the
// direct spell choices (number keys, the wheel, the pad's shoulders).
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
        virtual void OnSelectSpell1(const CallbackContext& context) = 0;
        virtual void OnSelectSpell2(const CallbackContext& context) = 0;
        virtual void OnSelectSpell3(const CallbackContext& context) = 0;
        virtual void OnSelectSpell4(const CallbackContext& context) = 0;
        virtual void OnNextSpellWheel(const CallbackContext& context) = 0;
        virtual void OnPreviousSpellWheel(const CallbackContext& context) = 0;
        virtual void OnNextSpellShoulder(const CallbackContext& context) = 0;
        virtual void OnPreviousSpellShoulder(const CallbackContext& context) = 0;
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
        engine::InputAction* SelectSpell1() const { return wrapper_->m_Gameplay_SelectSpell1; }
        engine::InputAction* SelectSpell2() const { return wrapper_->m_Gameplay_SelectSpell2; }
        engine::InputAction* SelectSpell3() const { return wrapper_->m_Gameplay_SelectSpell3; }
        engine::InputAction* SelectSpell4() const { return wrapper_->m_Gameplay_SelectSpell4; }
        engine::InputAction* NextSpellWheel() const { return wrapper_->m_Gameplay_NextSpellWheel; }
        engine::InputAction* PreviousSpellWheel() const {
            return wrapper_->m_Gameplay_PreviousSpellWheel;
        }
        engine::InputAction* NextSpellShoulder() const {
            return wrapper_->m_Gameplay_NextSpellShoulder;
        }
        engine::InputAction* PreviousSpellShoulder() const {
            return wrapper_->m_Gameplay_PreviousSpellShoulder;
        }
        // SelectSpell1 .. SelectSpell4 by place (0 the first); null past them.
        engine::InputAction* SelectSpell(std::size_t index) const;

        engine::InputActionMap* Get() const { return wrapper_->m_Gameplay; }
        void Enable() const;
        void Disable() const;
        bool enabled() const;
        // Replaces the listener of every action's started, performed and cancelled
        // notifications; null removes it.
        void SetCallbacks(IGameplayActions* instance) const;

      private:
        CharacterControl* wrapper_;
    };

    static constexpr const char* CONTENT_FILE = "input/CharacterControl.json";
    // The actions of the map, each with its own field.
    static constexpr std::size_t ACTION_COUNT = 24;
    // Number keys that pick a spell by its place.
    static constexpr std::size_t SPELL_KEYS = 4;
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

    // The asset's: which bindings resolve (by group), which devices they may use, and the ways
    // of playing the asset names. Nothing without an asset.
    std::optional<engine::InputBinding> bindingMask() const;
    void setBindingMask(std::optional<engine::InputBinding> mask);
    std::optional<std::vector<engine::InputDevice*>> devices() const;
    void setDevices(const std::optional<std::vector<engine::InputDevice*>>& devices);
    std::vector<engine::InputControlScheme> controlSchemes() const;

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
    engine::InputAction* m_Gameplay_SelectSpell1 = nullptr;
    engine::InputAction* m_Gameplay_SelectSpell2 = nullptr;
    engine::InputAction* m_Gameplay_SelectSpell3 = nullptr;
    engine::InputAction* m_Gameplay_SelectSpell4 = nullptr;
    engine::InputAction* m_Gameplay_NextSpellWheel = nullptr;
    engine::InputAction* m_Gameplay_PreviousSpellWheel = nullptr;
    engine::InputAction* m_Gameplay_NextSpellShoulder = nullptr;
    engine::InputAction* m_Gameplay_PreviousSpellShoulder = nullptr;
};
