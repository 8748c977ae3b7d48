/*
 * Wraps the "Gameplay" input map of one asset: both constructors go through Build, which either
 * fills the asset, the map and every action pointer together or leaves all of them null. The
 * wrapper owns the asset, while the map and action pointers point into it and live only as long as
 * it does. The remaining methods check for the asset or map first, so an empty wrapper does
 * nothing and returns empty answers. SetCallbacks ties one listener to the actions and keeps the
 * subscription tokens in table order; Dispose has to undo that before it frees the asset.
 */
#include "motion/character_control.hpp"

#include <array>
#include <utility>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/input/binding_overrides.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/file_io.hpp"

// Construction: read the text, build the asset, find the map and each action by name; anything
// missing leaves the wrapper empty (one error). Then the user's rebindings of this asset, when a
// data folder is set.

namespace {
using Slot = engine::InputAction* CharacterControl::*;
using Callback =
    void (CharacterControl::IGameplayActions::*)(const CharacterControl::CallbackContext&);
}  // namespace

// Each failure here returns before Build, so the members keep their null defaults and valid() is
// false; nothing is thrown to the caller for these cases.
CharacterControl::CharacterControl() {
    if (!engine::Resources::exists()) {
        engine::Log::error("CharacterControl: no content to read the action map from");
        return;
    }
    const auto file = engine::Resources::current().contentRoot() / CONTENT_FILE;
    // The read is capped at MAX_TEXT_BYTES, 1 << 20 or 1,048,576 bytes.
    engine::Result<std::string> text = engine::readFile(file, MAX_TEXT_BYTES);
    if (!text) {
        engine::Log::error("CharacterControl: " + text.error());
        return;
    }
    Build(*text, true);
}

// Passes false for the overrides, so the bindings come from the given text alone, whatever the
// user has saved.
CharacterControl::CharacterControl(std::string_view json) {
    Build(json, false);
}

CharacterControl::~CharacterControl() {
    Dispose();
}

// All or nothing: the asset stays in a local until each lookup has succeeded, so an early return
// destroys it and leaves no member pointing into it.
void CharacterControl::Build(std::string_view json, bool withOverrides) {
    engine::Result<std::unique_ptr<engine::InputActionAsset>> built =
        engine::InputActionAsset::fromJson(json);
    if (!built) {
        engine::Log::error("CharacterControl: " + built.error());
        return;
    }
    std::unique_ptr<engine::InputActionAsset> asset = std::move(built).value();
    engine::InputActionMap* map = asset->findActionMap("Gameplay");
    if (!map) {
        return;  // findActionMap has said so
    }
    // Pairs the action name in the text with the member that receives it. The names must match
    // those in the content file, since one failed lookup empties the whole wrapper. A new action
    // needs its field, a row here, a row in the SetCallbacks table and a higher ACTION_COUNT; with
    // too few rows the array would be padded with null names.
    static constexpr std::array<std::pair<const char*, Slot>, ACTION_COUNT> ACTIONS{{
        {"Move", &CharacterControl::m_Gameplay_Move},
        {"Dash", &CharacterControl::m_Gameplay_Dash},
        {"CameraMove", &CharacterControl::m_Gameplay_CameraMove},
        {"Jump", &CharacterControl::m_Gameplay_Jump},
        {"Attack", &CharacterControl::m_Gameplay_Attack},
        {"DashGamePad", &CharacterControl::m_Gameplay_DashGamePad},
        {"AttackGamepad", &CharacterControl::m_Gameplay_AttackGamepad},
        {"CameraMoveGamepad", &CharacterControl::m_Gameplay_CameraMoveGamepad},
        {"JumpGamePad", &CharacterControl::m_Gameplay_JumpGamePad},
        {"MoveGamepad", &CharacterControl::m_Gameplay_MoveGamepad},
        {"NextSpellKeyBoard", &CharacterControl::m_Gameplay_NextSpellKeyBoard},
        {"NextSpellGamepad", &CharacterControl::m_Gameplay_NextSpellGamepad},
        {"MoveTouchCamera", &CharacterControl::m_Gameplay_MoveTouchCamera},
        {"Touch", &CharacterControl::m_Gameplay_Touch},
        {"MouseAttack", &CharacterControl::m_Gameplay_MouseAttack},
        {"TouchState", &CharacterControl::m_Gameplay_TouchState},
        {"SelectSpell1", &CharacterControl::m_Gameplay_SelectSpell1},
        {"SelectSpell2", &CharacterControl::m_Gameplay_SelectSpell2},
        {"SelectSpell3", &CharacterControl::m_Gameplay_SelectSpell3},
        {"SelectSpell4", &CharacterControl::m_Gameplay_SelectSpell4},
        {"NextSpellWheel", &CharacterControl::m_Gameplay_NextSpellWheel},
        {"PreviousSpellWheel", &CharacterControl::m_Gameplay_PreviousSpellWheel},
        {"NextSpellShoulder", &CharacterControl::m_Gameplay_NextSpellShoulder},
        {"PreviousSpellShoulder", &CharacterControl::m_Gameplay_PreviousSpellShoulder},
    }};
    // Results are gathered here first and not written straight to the members; otherwise a failure
    // at, say, the tenth name would leave nine pointers into an asset about to be destroyed.
    std::array<engine::InputAction*, ACTION_COUNT> found{};
    for (std::size_t i = 0; i < ACTIONS.size(); ++i) {
        found[i] = map->findAction(ACTIONS[i].first);
        if (!found[i]) {
            return;  // findAction has said so
        }
    }
    // Runs only once the text has proved complete, and before the members are set, so the wrapper
    // becomes valid with the rebindings already requested.
    if (withOverrides && !engine::DataFolders::userData().empty()) {
        engine::loadBindingOverrides(
            *asset, engine::bindingOverridesPath(engine::DataFolders::userData(), *asset));
    }
    for (std::size_t i = 0; i < ACTIONS.size(); ++i) {
        this->*ACTIONS[i].second = found[i];
    }
    m_Gameplay = map;
    // Moving the unique_ptr hands over ownership without relocating the asset, so the map and
    // action pointers stored just above stay valid.
    asset_ = std::move(asset);
}

// May be called repeatedly: the second call, or the destructor after an explicit call, finds no
// asset and returns.
void CharacterControl::Dispose() {
    if (!asset_) {
        return;
    }
    // Must come before the reset, because unsubscribing goes through the actions that the asset
    // owns.
    Gameplay().SetCallbacks(nullptr);
    asset_.reset();
    m_Gameplay = nullptr;
    m_Gameplay_Move = m_Gameplay_Dash = m_Gameplay_CameraMove = m_Gameplay_Jump = nullptr;
    m_Gameplay_Attack = m_Gameplay_DashGamePad = m_Gameplay_AttackGamepad = nullptr;
    m_Gameplay_CameraMoveGamepad = m_Gameplay_JumpGamePad = m_Gameplay_MoveGamepad = nullptr;
    m_Gameplay_NextSpellKeyBoard = m_Gameplay_NextSpellGamepad = nullptr;
    m_Gameplay_MoveTouchCamera = m_Gameplay_Touch = m_Gameplay_MouseAttack = nullptr;
    m_Gameplay_TouchState = nullptr;
    m_Gameplay_SelectSpell1 = m_Gameplay_SelectSpell2 = m_Gameplay_SelectSpell3 = nullptr;
    m_Gameplay_SelectSpell4 = m_Gameplay_NextSpellWheel = m_Gameplay_PreviousSpellWheel = nullptr;
    m_Gameplay_NextSpellShoulder = m_Gameplay_PreviousSpellShoulder = nullptr;
}

// Acts on the whole asset, whereas GameplayActions::Enable switches only the "Gameplay" map.
void CharacterControl::Enable() {
    if (asset_) {
        asset_->enable();
    }
}

void CharacterControl::Disable() {
    if (asset_) {
        asset_->disable();
    }
}

// Compares addresses, so an action of the same name from another wrapper does not count, and null
// gives false.
bool CharacterControl::Contains(const engine::InputAction* action) const {
    for (engine::InputAction* own : actions()) {
        if (own == action) {
            return true;
        }
    }
    return false;
}

// Walks the map itself, not the named fields, so an extra action in the text would be listed here
// although it has no accessor or callback.
std::vector<engine::InputAction*> CharacterControl::actions() const {
    std::vector<engine::InputAction*> all;
    if (m_Gameplay) {
        for (std::size_t i = 0; i < m_Gameplay->actionCount(); ++i) {
            all.push_back(&m_Gameplay->action(i));
        }
    }
    return all;
}

std::optional<engine::InputBinding> CharacterControl::bindingMask() const {
    return asset_ ? asset_->bindingMask() : std::nullopt;
}

// Without an asset the mask is dropped, not kept for later.
void CharacterControl::setBindingMask(std::optional<engine::InputBinding> mask) {
    if (asset_) {
        asset_->setBindingMask(std::move(mask));
    }
}

std::optional<std::vector<engine::InputDevice*>> CharacterControl::devices() const {
    return asset_ ? asset_->devices() : std::nullopt;
}

void CharacterControl::setDevices(const std::optional<std::vector<engine::InputDevice*>>& devices) {
    if (asset_) {
        asset_->setDevices(devices);
    }
}

std::vector<engine::InputControlScheme> CharacterControl::controlSchemes() const {
    return asset_ ? asset_->controlSchemes() : std::vector<engine::InputControlScheme>{};
}

// Zero-based: index 0 gives SelectSpell1 and 3 gives SelectSpell4, while 4 gives null. An empty
// wrapper gives null for valid places too.
engine::InputAction* CharacterControl::GameplayActions::SelectSpell(std::size_t index) const {
    switch (index) {
        case 0:
            return SelectSpell1();
        case 1:
            return SelectSpell2();
        case 2:
            return SelectSpell3();
        case 3:
            return SelectSpell4();
        default:
            return nullptr;
    }
}

void CharacterControl::GameplayActions::Enable() const {
    if (wrapper_->m_Gameplay) {
        wrapper_->m_Gameplay->enable();
    }
}

void CharacterControl::GameplayActions::Disable() const {
    if (wrapper_->m_Gameplay) {
        wrapper_->m_Gameplay->disable();
    }
}

bool CharacterControl::GameplayActions::enabled() const {
    return wrapper_->m_Gameplay && wrapper_->m_Gameplay->enabled();
}

// Each table row owns three consecutive tokens, for started, performed and canceled: Jump is row
// 3, so its tokens sit at 9, 10 and 11. Subscribing and unsubscribing walk the same table, which
// keeps the positions aligned. The listener is held as a raw pointer and must outlive its
// registration, which ends with another SetCallbacks call or Dispose.
void CharacterControl::GameplayActions::SetCallbacks(IGameplayActions* instance) const {
    static constexpr std::array<std::pair<Slot, Callback>, ACTION_COUNT> CALLBACKS{{
        {&CharacterControl::m_Gameplay_Move, &IGameplayActions::OnMove},
        {&CharacterControl::m_Gameplay_Dash, &IGameplayActions::OnDash},
        {&CharacterControl::m_Gameplay_CameraMove, &IGameplayActions::OnCameraMove},
        {&CharacterControl::m_Gameplay_Jump, &IGameplayActions::OnJump},
        {&CharacterControl::m_Gameplay_Attack, &IGameplayActions::OnAttack},
        {&CharacterControl::m_Gameplay_DashGamePad, &IGameplayActions::OnDashGamePad},
        {&CharacterControl::m_Gameplay_AttackGamepad, &IGameplayActions::OnAttackGamepad},
        {&CharacterControl::m_Gameplay_CameraMoveGamepad, &IGameplayActions::OnCameraMoveGamepad},
        {&CharacterControl::m_Gameplay_JumpGamePad, &IGameplayActions::OnJumpGamePad},
        {&CharacterControl::m_Gameplay_MoveGamepad, &IGameplayActions::OnMoveGamepad},
        {&CharacterControl::m_Gameplay_NextSpellKeyBoard, &IGameplayActions::OnNextSpellKeyBoard},
        {&CharacterControl::m_Gameplay_NextSpellGamepad, &IGameplayActions::OnNextSpellGamepad},
        {&CharacterControl::m_Gameplay_MoveTouchCamera, &IGameplayActions::OnMoveTouchCamera},
        {&CharacterControl::m_Gameplay_Touch, &IGameplayActions::OnTouch},
        {&CharacterControl::m_Gameplay_MouseAttack, &IGameplayActions::OnMouseAttack},
        {&CharacterControl::m_Gameplay_TouchState, &IGameplayActions::OnTouchState},
        {&CharacterControl::m_Gameplay_SelectSpell1, &IGameplayActions::OnSelectSpell1},
        {&CharacterControl::m_Gameplay_SelectSpell2, &IGameplayActions::OnSelectSpell2},
        {&CharacterControl::m_Gameplay_SelectSpell3, &IGameplayActions::OnSelectSpell3},
        {&CharacterControl::m_Gameplay_SelectSpell4, &IGameplayActions::OnSelectSpell4},
        {&CharacterControl::m_Gameplay_NextSpellWheel, &IGameplayActions::OnNextSpellWheel},
        {&CharacterControl::m_Gameplay_PreviousSpellWheel, &IGameplayActions::OnPreviousSpellWheel},
        {&CharacterControl::m_Gameplay_NextSpellShoulder, &IGameplayActions::OnNextSpellShoulder},
        {&CharacterControl::m_Gameplay_PreviousSpellShoulder,
         &IGameplayActions::OnPreviousSpellShoulder},
    }};
    CharacterControl& w = *wrapper_;
    // A stored listener means tokens exist; the first registration skips this block.
    if (w.m_GameplayActionsCallbackInterface) {
        std::size_t token = 0;
        for (const auto& [slot, callback] : CALLBACKS) {
            engine::InputAction* action = w.*slot;
            if (action && token + 3 <= w.callbackTokens_.size()) {
                action->started.unsubscribe(w.callbackTokens_[token]);
                action->performed.unsubscribe(w.callbackTokens_[token + 1]);
                action->canceled.unsubscribe(w.callbackTokens_[token + 2]);
            }
            token += 3;
        }
        // New tokens are appended, so old ones left here would shift each row away from its
        // position.
        w.callbackTokens_.clear();
    }
    w.m_GameplayActionsCallbackInterface = instance;
    if (!instance) {
        return;
    }
    for (const auto& [slot, callback] : CALLBACKS) {
        engine::InputAction* action = w.*slot;
        // Captures the listener and method pointer by value, so the subscription does not depend
        // on this loop's variables. The same forwarder serves all three notifications, so the
        // listener has to tell the phases apart from the context.
        const auto forward = [instance, callback = callback](const CallbackContext& context) {
            (instance->*callback)(context);
        };
        if (!action) {
            // Three zeros hold the place of a missing action, so the rows after it still find
            // their tokens at three times their row number.
            w.callbackTokens_.insert(w.callbackTokens_.end(), 3, 0);
            continue;
        }
        w.callbackTokens_.push_back(action->started.subscribe(forward));
        w.callbackTokens_.push_back(action->performed.subscribe(forward));
        w.callbackTokens_.push_back(action->canceled.subscribe(forward));
    }
}
