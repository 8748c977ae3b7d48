// The controls page. Start: read the player's map with the saved overrides, make a row per entry
// of the row table and show each cell's binding. A click listens through InteractiveRebinding
// (the page's panel stops taking clicks meanwhile); each frame the page polls it, and when it
// binds, the overrides are saved at once, handed to the player's input if one runs, and the rows
// and their conflict marks are shown again. The panel takes clicks again once the control that
// ended the listening is let go.
#include "menus/settings/controls_page.hpp"

#include <cctype>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/binding_overrides.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "localisation/localizator.hpp"
#include "menus/settings/window_navigation.hpp"
#include "motion/character_input_controller.hpp"

namespace {

using Column = ControlsPage::Column;

std::string loc(std::string_view key) {
    return Localizator::GetString(key);
}

// "leftShift" -> "Left Shift", "w" -> "W", "1" -> "1".
std::string spacedName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) {
            out += ' ';
        }
        out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

struct Named {
    const char* control;
    const char* text;
    bool localised;
};

const Named MOUSE_NAMES[] = {
    {"leftButton", "controls_mouse_left", true},
    {"rightButton", "controls_mouse_right", true},
    {"middleButton", "controls_mouse_middle", true},
    {"forwardButton", "controls_mouse_forward", true},
    {"backButton", "controls_mouse_back", true},
    {"delta", "controls_mouse_motion", true},
    {"scroll/up", "controls_mouse_wheel_up", true},
    {"scroll/down", "controls_mouse_wheel_down", true},
};

const Named PAD_NAMES[] = {
    {"buttonSouth", "A", false},
    {"buttonEast", "B", false},
    {"buttonWest", "X", false},
    {"buttonNorth", "Y", false},
    {"leftShoulder", "LB", false},
    {"rightShoulder", "RB", false},
    {"leftTrigger", "LT", false},
    {"rightTrigger", "RT", false},
    {"start", "Start", false},
    {"select", "Select", false},
    {"leftStickPress", "L3", false},
    {"rightStickPress", "R3", false},
    {"dpad/up", "controls_dpad_up", true},
    {"dpad/down", "controls_dpad_down", true},
    {"dpad/left", "controls_dpad_left", true},
    {"dpad/right", "controls_dpad_right", true},
    {"dpad", "controls_dpad", true},
    {"leftStick", "controls_left_stick", true},
    {"rightStick", "controls_right_stick", true},
};

template <std::size_t N>
std::optional<std::string> lookUp(const Named (&names)[N], std::string_view control) {
    for (const Named& named : names) {
        if (engine::equalsIgnoreCase(named.control, control)) {
            return named.localised ? loc(named.text) : std::string(named.text);
        }
    }
    return std::nullopt;
}

}  // namespace

const std::vector<ControlsPage::RowSpec>& ControlsPage::Rows() {
    // Move's bindings: 0 is its WASD composite, 1..4 the parts up, down, left, right.
    static const std::vector<RowSpec> rows{
        {"controls_move_forward", "Move", 1, nullptr, 0},
        {"controls_move_back", "Move", 2, nullptr, 0},
        {"controls_move_left", "Move", 3, nullptr, 0},
        {"controls_move_right", "Move", 4, nullptr, 0},
        {"controls_move", nullptr, 0, "MoveGamepad", 0},
        {"controls_look", "CameraMove", 0, "CameraMoveGamepad", 0},
        {"controls_jump", "Jump", 0, "JumpGamePad", 0},
        {"controls_dash", "Dash", 0, "DashGamePad", 0},
        {"controls_attack", "Attack", 0, "AttackGamepad", 0},
        {"controls_attack_mouse", "MouseAttack", 0, nullptr, 0},
        {"controls_next_spell", "NextSpellKeyBoard", 0, "NextSpellGamepad", 0},
        {"controls_next_spell_alt", "NextSpellWheel", 0, "NextSpellShoulder", 0},
        {"controls_previous_spell", "PreviousSpellWheel", 0, "PreviousSpellShoulder", 0},
        {"controls_spell_1", "SelectSpell1", 0, nullptr, 0},
        {"controls_spell_2", "SelectSpell2", 0, nullptr, 0},
        {"controls_spell_3", "SelectSpell3", 0, nullptr, 0},
        {"controls_spell_4", "SelectSpell4", 0, nullptr, 0},
    };
    return rows;
}

void ControlsRow::describe(engine::FieldSetBuilder<ControlsRow>& type) {
    type.field("actionLabel", &ControlsRow::actionLabel)
        .field("keyboardButton", &ControlsRow::keyboardButton)
        .field("keyboardLabel", &ControlsRow::keyboardLabel)
        .field("gamepadButton", &ControlsRow::gamepadButton)
        .field("gamepadLabel", &ControlsRow::gamepadLabel)
        .field("conflictLabel", &ControlsRow::conflictLabel);
}

void ControlsPage::describe(engine::FieldSetBuilder<ControlsPage>& type) {
    type.field("rowTemplate", &ControlsPage::rowTemplate)
        .field("rows", &ControlsPage::rows)
        .field("resetButton", &ControlsPage::resetButton)
        .field("statusLabel", &ControlsPage::statusLabel)
        .field("inputGroup", &ControlsPage::inputGroup);
}

std::string ControlsPage::DisplayName(std::string_view path) {
    if (path.empty()) {
        return "-";
    }
    const engine::Result<engine::ControlPath> parsed = engine::ControlPath::parse(path);
    if (!parsed) {
        return std::string(path);
    }
    const std::optional<engine::DeviceLayout> layout = engine::parseDeviceLayout(parsed->layout);
    if (layout == engine::DeviceLayout::Mouse || layout == engine::DeviceLayout::Pointer) {
        if (auto name = lookUp(MOUSE_NAMES, parsed->control)) {
            return *name;
        }
    } else if (layout == engine::DeviceLayout::Gamepad) {
        if (auto name = lookUp(PAD_NAMES, parsed->control)) {
            return *name;
        }
    }
    return spacedName(parsed->control);
}

engine::BindingSlot ControlsPage::Slot(std::size_t row, Column column) const {
    CharacterControl* control = Control();
    if (!control || !control->valid() || row >= Rows().size()) {
        return {};
    }
    const RowSpec& spec = Rows()[row];
    const char* name = column == Column::Keyboard ? spec.keyboardAction : spec.gamepadAction;
    if (!name) {
        return {};
    }
    engine::InputAction* action = control->Gameplay().Get()->tryFindAction(name);
    const std::size_t index =
        column == Column::Keyboard ? spec.keyboardBinding : spec.gamepadBinding;
    if (!action || index >= action->bindingCount()) {
        return {};
    }
    return {action, index};
}

bool ControlsPage::Rebindable(std::size_t row, Column column) const {
    const engine::BindingSlot slot = Slot(row, column);
    if (!slot.action) {
        return false;
    }
    // Keys and mouse give no vector the rebinding listens to: the mouse look stays the mouse's.
    const bool vector =
        !slot.binding().isPartOfComposite && slot.action->expectedControlType() == "Vector2";
    return !(vector && column == Column::Keyboard);
}

ControlsRow* ControlsPage::RowAt(std::size_t row) const {
    return row < rows_->size() ? (*rows_)[row].get() : nullptr;
}

void ControlsPage::onStart() {
    control_.get() = std::make_unique<CharacterControl>();
    if (engine::Button* reset = resetButton.get()) {
        reset->onClick().addListener(this, &ControlsPage::ResetToDefaults);
    }
    BuildRows();
    Refresh();
}

void ControlsPage::onDestroyed() {
    if (engine::Button* reset = resetButton.get()) {
        reset->onClick().removeListener(this, &ControlsPage::ResetToDefaults);
    }
    rebinding_->cancel();
    // The rows may outlive the page by a frame; their buttons' listeners point here.
    for (auto& [button, token] : *clicks_) {
        if (engine::Button* live = button.get()) {
            live->onClick().removeListener(token);
        }
    }
    clicks_->clear();
    rows_->clear();
}

void ControlsPage::onDisabled() {
    // A page hidden while it listens comes back idle.
    if (rebinding_->listening() && engine::InputSystem::exists()) {
        rebinding_->cancel();
        rebinding_->poll(engine::InputSystem::current());
    }
    settling_->reset();
    SetInteractable(true);
    SetStatus("");
    Refresh();
}

void ControlsPage::BuildRows() {
    engine::SceneObject* parent = rows.get();
    if (!rowTemplate || !parent) {
        engine::Log::error("ControlsPage: needs a row template and a parent for the rows");
        return;
    }
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        engine::SceneObject* made = rowTemplate->instantiate(parent);
        ControlsRow* row = made ? made->getComponent<ControlsRow>() : nullptr;
        if (!row) {
            engine::Log::error("ControlsPage: the row template has no ControlsRow");
            return;
        }
        made->setName(std::string("Row ") + Rows()[i].labelKey);
        if (auto* rect = made->getComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition({0.0f, -ROW_HEIGHT * static_cast<float>(i)});
        }
        rows_->push_back(row);
        for (Column column : {Column::Keyboard, Column::Gamepad}) {
            engine::Button* button =
                column == Column::Keyboard ? row->keyboardButton.get() : row->gamepadButton.get();
            if (button) {
                clicks_->emplace_back(button, button->onClick().addListener([this, i, column] {
                    StartListening(i, column);
                }));
                button->setInteractable(Rebindable(i, column));
            }
        }
        if (engine::Text* label = row->actionLabel.get()) {
            label->setText(loc(Rows()[i].labelKey));
        }
    }
    // Keys and pads start on the first row.
    auto* navigation = getComponent<WindowNavigation>();
    ControlsRow* first = rows_->empty() ? nullptr : rows_->front().get();
    if (navigation && first && first->keyboardButton.get() && !navigation->firstSelected.get()) {
        navigation->firstSelected = &first->keyboardButton.get()->object();
        navigation->SelectFirst();
    }
}

void ControlsPage::Refresh() {
    for (std::size_t i = 0; i < rows_->size(); ++i) {
        ControlsRow* row = (*rows_)[i].get();
        if (!row) {
            continue;
        }
        bool conflicted = false;
        for (Column column : {Column::Keyboard, Column::Gamepad}) {
            const engine::BindingSlot slot = Slot(i, column);
            engine::Text* label =
                column == Column::Keyboard ? row->keyboardLabel.get() : row->gamepadLabel.get();
            const bool listening =
                rebinding_->listening() && slot.action && rebinding_->slot() == slot;
            std::string shown = "-";
            if (listening) {
                shown = "...";
            } else if (slot.action) {
                const std::string& path = slot.binding().effectivePath();
                shown = DisplayName(path);
                conflicted =
                    conflicted ||
                    !engine::bindingConflicts(slot.action->actionMap(), path, slot).empty();
            }
            if (label) {
                label->setText(std::move(shown));
            }
        }
        if (engine::Text* mark = row->conflictLabel.get()) {
            mark->setText(conflicted ? "!" : "");
        }
    }
}

void ControlsPage::StartListening(std::size_t row, Column column) {
    if (rebinding_->listening() || *settling_ || !Rebindable(row, column)) {
        return;
    }
    const engine::RebindDevices devices = column == Column::Keyboard
                                              ? engine::RebindDevices::KeyboardMouse
                                              : engine::RebindDevices::Gamepad;
    if (!rebinding_->start(Slot(row, column), devices)) {
        return;
    }
    SetInteractable(false);
    SetStatus(loc(column == Column::Keyboard ? "controls_press_key" : "controls_press_button"));
    Refresh();
}

void ControlsPage::update() {
    if (!engine::InputSystem::exists()) {
        return;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    if (std::optional<engine::InteractiveRebinding::Outcome> outcome = rebinding_->poll(input)) {
        Finish(*outcome);
        return;
    }
    if (*settling_) {
        bool held = false;
        for (const engine::InputControl* control : input.findControls(**settling_)) {
            held = held || control->isPressed() || control->magnitude() >= 0.5f;
        }
        if (!held) {
            settling_->reset();
            SetInteractable(true);
        }
    }
}

void ControlsPage::Finish(const engine::InteractiveRebinding::Outcome& outcome) {
    using Status = engine::InteractiveRebinding::Status;
    if (outcome.status == Status::Bound) {
        Save();
        std::string status;
        if (!outcome.conflicts.empty()) {
            status = loc("controls_conflict");
            for (std::size_t i = 0; i < outcome.conflicts.size(); ++i) {
                status += (i == 0 ? " " : ", ") + RowNameOf(outcome.conflicts[i]);
            }
        }
        SetStatus(std::move(status));
        settling_.get() = outcome.path;
    } else {
        SetStatus("");
        settling_.get() = rebinding_->devices() == engine::RebindDevices::Gamepad
                              ? std::string("<Gamepad>/start")
                              : std::string("<Keyboard>/escape");
    }
    Refresh();
}

std::string ControlsPage::RowNameOf(const engine::BindingSlot& slot) const {
    for (std::size_t row = 0; row < Rows().size(); ++row) {
        for (Column column : {Column::Keyboard, Column::Gamepad}) {
            if (Slot(row, column) == slot) {
                return loc(Rows()[row].labelKey);
            }
        }
    }
    return slot.action->name();  // a binding without a row (touch)
}

void ControlsPage::ResetToDefaults() {
    CharacterControl* control = Control();
    if (!control || !control->asset() || rebinding_->listening()) {
        return;
    }
    control->asset()->removeAllBindingOverrides();
    Save();
    SetStatus("");
    Refresh();
}

void ControlsPage::Save() {
    CharacterControl* control = Control();
    if (!control || !control->asset()) {
        return;
    }
    const engine::InputActionAsset& asset = *control->asset();
    if (!engine::DataFolders::userData().empty()) {
        const engine::Result<void> saved = engine::saveBindingOverrides(
            asset, engine::bindingOverridesPath(engine::DataFolders::userData(), asset));
        if (!saved) {
            engine::Log::errorf("ControlsPage: the controls could not be saved: {}", saved.error());
        }
    }
    // A battle under the pause window plays on with the new bindings.
    const std::string overrides = asset.bindingOverridesToJson();
    for (auto* holder :
         engine::Runtime::current()
             .findObjectsOfType<ReviVar::Engines::RizaDed::CharacterInputController>()) {
        if (CharacterControl* playing = holder->Control(); playing && playing->asset()) {
            if (engine::Result<void> applied =
                    playing->asset()->applyBindingOverridesFromJson(overrides);
                !applied) {
                engine::Log::errorf("ControlsPage: the player's input kept its controls: {}",
                                    applied.error());
            }
        }
    }
}

void ControlsPage::SetInteractable(bool interactable) {
    if (engine::CanvasGroup* group = inputGroup.get()) {
        group->setInteractable(interactable);
    }
}

void ControlsPage::SetStatus(std::string text) {
    if (engine::Text* label = statusLabel.get()) {
        label->setText(std::move(text));
    }
}
