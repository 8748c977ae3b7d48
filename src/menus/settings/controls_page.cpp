// The controls page. Start: read the player's map with the saved overrides, make a row per entry
// of the row table and show each cell's binding. A click listens through InteractiveRebinding
// (the page's panel stops taking clicks meanwhile); each frame the page polls it, and when it
// binds, the overrides are saved at once, handed to the player's input if one runs, and the rows
// and their conflict marks are shown again. The panel takes clicks again once the control that
// ended the listening is let go. Every word the page writes itself (action names, control names,
// the status line) is written again when the player's language changes.
#include "menus/settings/controls_page.hpp"

#include <algorithm>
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
#include "localisation/text_format.hpp"
#include "menus/settings/window_navigation.hpp"
#include "motion/character_input_controller.hpp"

namespace {

using Column = ControlsPage::Column;

// Nothing is kept here, so the same call after a language change fetches the text anew; Relabel
// relies on this.
std::string loc(std::string_view key) {
    return Localizator::GetString(key);
}

// "leftShift" -> "Left Shift", "w" -> "W", "1" -> "1": for a control the table has no name for.
std::string spacedName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // The test on i keeps a name that starts with a capital from getting a space in front. The
        // cast is needed because the cctype functions are undefined for negative values, which a
        // plain char can hold.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) {
            out += ' ';
        }
        out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

// "leftShift" -> "left_shift", the form of the table's keys.
std::string snakeName(std::string_view name) {
    std::string out;
    // Every capital gets an underscore, a leading one too, so the names passed in should start
    // with a small letter, as "leftShift" does.
    for (const char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            out += '_';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Keys named by what is printed on them, the same in every language: letters, digits, F1-F12.
bool namedByItsLabel(std::string_view control) {
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // The name must not be empty, since the code below reads its first character. A lone "f" is
    // settled here as a letter and never reaches the function key test.
    if (control.size() == 1) {
        return alnum(control[0]);
    }
    // Only the form is tested: an f, then one or two digits. "f5" and "F12" pass, while "forward"
    // fails on its length and "fn" on its second character.
    return (control[0] == 'f' || control[0] == 'F') && control.size() <= 3 &&
           std::all_of(control.begin() + 1, control.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The keys of the number pad share one format ("Numpad {0}"), filled with what the key says.
constexpr std::string_view NUMPAD = "numpad";
// NameKey returns this one key for all the pad's keys, and DisplayName compares against it to know
// that the text still has a place to fill.
constexpr const char* NUMPAD_KEY = "controls_key_numpad";
// The left side is what remains of the control's name after "numpad": "numpadPlus" leaves "Plus",
// which is shown as "+". Enter is not here because its name is a word to translate.
const std::pair<const char*, const char*> NUMPAD_SIGNS[] = {
    {"Divide", "/"}, {"Multiply", "*"}, {"Plus", "+"},
    {"Minus", "-"},  {"Period", "."},   {"Equals", "="},
};

// Pairs the part of a path after the device with the key of its text. Both pointers refer to
// string literals, so nothing is owned or freed.
struct Named {
    const char* control;
    const char* key;
};

const Named MOUSE_NAMES[] = {
    {"leftButton", "controls_mouse_left"},     {"rightButton", "controls_mouse_right"},
    {"middleButton", "controls_mouse_middle"}, {"forwardButton", "controls_mouse_forward"},
    {"backButton", "controls_mouse_back"},     {"delta", "controls_mouse_motion"},
    {"scroll/up", "controls_mouse_wheel_up"},  {"scroll/down", "controls_mouse_wheel_down"},
};

// Face buttons by position, under each of the names a path may give them.
const Named PAD_NAMES[] = {
    {"buttonSouth", "controls_pad_south"},
    {"a", "controls_pad_south"},
    {"cross", "controls_pad_south"},
    {"buttonEast", "controls_pad_east"},
    {"b", "controls_pad_east"},
    {"circle", "controls_pad_east"},
    {"buttonWest", "controls_pad_west"},
    {"x", "controls_pad_west"},
    {"square", "controls_pad_west"},
    {"buttonNorth", "controls_pad_north"},
    {"y", "controls_pad_north"},
    {"triangle", "controls_pad_north"},
    {"leftShoulder", "controls_pad_left_shoulder"},
    {"rightShoulder", "controls_pad_right_shoulder"},
    {"leftTrigger", "controls_pad_left_trigger"},
    {"rightTrigger", "controls_pad_right_trigger"},
    {"start", "controls_pad_start"},
    {"select", "controls_pad_select"},
    {"leftStickPress", "controls_pad_left_stick_press"},
    {"rightStickPress", "controls_pad_right_stick_press"},
    {"dpad/up", "controls_dpad_up"},
    {"dpad/down", "controls_dpad_down"},
    {"dpad/left", "controls_dpad_left"},
    {"dpad/right", "controls_dpad_right"},
    {"dpad", "controls_dpad"},
    {"leftStick", "controls_left_stick"},
    {"rightStick", "controls_right_stick"},
};

// Taking the array by reference lets the compiler supply its length, so a table can grow without a
// count to update. The search ignores case and stops at the first match; a control without an
// entry gives no key, and DisplayName then spells out its own name.
template <std::size_t N>
std::optional<std::string> lookUp(const Named (&names)[N], std::string_view control) {
    for (const Named& named : names) {
        if (engine::equalsIgnoreCase(named.control, control)) {
            return std::string(named.key);
        }
    }
    return std::nullopt;
}

// What follows "numpad" in a number pad key's name, as the key says it.
std::optional<std::string> numpadSign(std::string_view rest) {
    // Just one digit counts: "7" comes back as it is, while "77" falls through to the sign table
    // and finds nothing.
    if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        return std::string(rest);
    }
    if (engine::equalsIgnoreCase(rest, "enter")) {
        return loc("controls_key_enter");
    }
    for (const auto& [name, sign] : NUMPAD_SIGNS) {
        if (engine::equalsIgnoreCase(rest, name)) {
            return std::string(sign);
        }
    }
    // DisplayName answers an unknown name by spacing it out, so "numpadFoo" would read "Numpad
    // Foo".
    return std::nullopt;
}

}  // namespace

// Each entry holds the label's key, then action and binding index for the keyboard, then the same
// for the gamepad. A null action leaves that cell empty. The position in this list is the row
// number used by rows_, Slot and the click listeners, and a binding index counts within its
// action, so reordering an action's bindings in the input map means changing the indices here.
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

// Gives the key of a control's text, or nothing when the control has to be named without the
// table: the path is not valid, the key is known by its label, or no entry fits. The key is not
// checked to exist in the current language; DisplayName does that.
std::optional<std::string> ControlsPage::NameKey(std::string_view path) {
    const engine::Result<engine::ControlPath> parsed = engine::ControlPath::parse(path);
    if (!parsed || !engine::checkControlPath(path)) {
        return std::nullopt;
    }
    const std::string& control = parsed->control;
    // A layout the parser does not know is treated like the touchscreen, which has no names here,
    // so both end in no key.
    switch (engine::parseDeviceLayout(parsed->layout).value_or(engine::DeviceLayout::Touchscreen)) {
        case engine::DeviceLayout::Mouse:
        case engine::DeviceLayout::Pointer:
            return lookUp(MOUSE_NAMES, control);
        case engine::DeviceLayout::Gamepad:
            return lookUp(PAD_NAMES, control);
        case engine::DeviceLayout::Keyboard:
            // This test has to come before the composed key below, or "w" would turn into
            // "controls_key_w" instead of being shown by its label.
            if (namedByItsLabel(control)) {
                return std::nullopt;
            }
            // The name must be longer than the prefix, so that something is left to fill the
            // format with; DisplayName cuts the prefix off without checking again.
            if (control.size() > NUMPAD.size() &&
                engine::equalsIgnoreCase(std::string_view(control).substr(0, NUMPAD.size()),
                                         NUMPAD)) {
                return std::string(NUMPAD_KEY);
            }
            // "leftShift" becomes "controls_key_left_shift".
            return "controls_key_" + snakeName(control);
        case engine::DeviceLayout::Touchscreen:
            break;
    }
    return std::nullopt;
}

// Falls back step by step, so that a cell has something to show: the translated name, then the
// control's own name spaced out, then the raw path if it cannot be parsed. "<Keyboard>/w" has no
// key and is shown as "W".
std::string ControlsPage::DisplayName(std::string_view path) {
    // An empty path is a binding with no control, shown with the same dash as a cell without an
    // action.
    if (path.empty()) {
        return "-";
    }
    const engine::Result<engine::ControlPath> parsed = engine::ControlPath::parse(path);
    if (!parsed) {
        return std::string(path);
    }
    const std::optional<std::string> key = NameKey(path);
    // Asking first keeps a key without a text from reaching the label; the control's spaced name
    // stands in for it.
    if (!key || !Localizator::HasString(*key)) {
        return spacedName(parsed->control);
    }
    if (*key == NUMPAD_KEY) {
        if (const std::optional<std::string> sign =
                numpadSign(std::string_view(parsed->control).substr(NUMPAD.size()))) {
            bool faulty = false;
            return FormatNumbered(loc(*key), {*sign}, faulty);
        }
        return spacedName(parsed->control);
    }
    return loc(*key);
}

// Turns a cell into the binding it stands for. Every failure, from a missing map to an unknown
// action, gives an empty slot, so callers test slot.action before they use the binding.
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
    // The table's index is checked against the real action: if "Move" had only three bindings,
    // index 4 would give an empty slot rather than a read past the end.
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
    // The four Move rows stay rebindable because they are parts of a composite, each bound to a
    // single key. A whole Vector2 binding is refused in the keyboard column only, so a stick can
    // still be chosen in the gamepad column.
    return !(vector && column == Column::Keyboard);
}

// Null both for a number past the last row and for a row whose object is gone.
ControlsRow* ControlsPage::RowAt(std::size_t row) const {
    return row < rows_.size() ? rows_[row].get() : nullptr;
}

void ControlsPage::onStart() {
    // The actions must be there before BuildRows runs, since it asks Rebindable for every button
    // it finds.
    control_ = std::make_unique<CharacterControl>();
    if (engine::Button* reset = resetButton.get()) {
        reset->onClick().addListener(this, &ControlsPage::ResetToDefaults);
    }
    BuildRows();
    // Needs the rows to exist: it walks rows_ and writes their labels and bindings for the first
    // time.
    Relabel();
    // Hidden under the settings window while the player picks another language, the page must
    // read in it when it comes back.
    Localizator::onLanguageChanged().subscribe(this, &ControlsPage::Relabel);
    // Lets onDestroyed skip the unsubscribing for a page that was destroyed before it started.
    subscribed_ = true;
}

void ControlsPage::Relabel() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (ControlsRow* row = rows_[i].get()) {
            if (engine::Text* label = row->actionLabel.get()) {
                label->setText(loc(Rows()[i].labelKey));
            }
        }
    }
    // The bindings and the status line hold translated words too. ShowStatus writes the line again
    // from the stored status_, so a message on show changes language instead of vanishing.
    Refresh();
    ShowStatus();
}

void ControlsPage::onDestroyed() {
    if (subscribed_) {
        Localizator::onLanguageChanged().unsubscribe(this, &ControlsPage::Relabel);
        subscribed_ = false;
    }
    if (engine::Button* reset = resetButton.get()) {
        reset->onClick().removeListener(this, &ControlsPage::ResetToDefaults);
    }
    rebinding_.cancel();
    // The rows may outlive the page by a frame; their buttons' listeners point here.
    for (auto& [button, token] : clicks_) {
        // A button may have been destroyed before the page, and then there is no listener left to
        // remove.
        if (engine::Button* live = button.get()) {
            live->onClick().removeListener(token);
        }
    }
    clicks_.clear();
    rows_.clear();
}

void ControlsPage::onDisabled() {
    // A page hidden while it listens comes back idle.
    if (rebinding_.listening() && engine::InputSystem::exists()) {
        rebinding_.cancel();
        // The result of this poll is dropped on purpose: Finish would start waiting for a control
        // to be let go, and the page is going away.
        rebinding_.poll(engine::InputSystem::current());
    }
    // The wait and the switched-off panel have to end together. With settling_ left set
    // StartListening would refuse clicks, and with the panel left off none would arrive.
    settling_.reset();
    SetInteractable(true);
    SetStatus({});
    Refresh();
}

void ControlsPage::BuildRows() {
    engine::SceneObject* parent = rows.get();
    if (!rowTemplate || !parent) {
        engine::Log::error("ControlsPage: needs a row template and a parent for the rows");
        // rows_ stays empty, which the other methods bear, as they loop over it or check its size.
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
            // Rows are stacked downwards from the parent's anchor: row 0 at 0, row 3 at three row
            // heights below it.
            rect->setAnchoredPosition({0.0f, -ROW_HEIGHT * static_cast<float>(i)});
        }
        // A faulty template ends the loop instead of skipping a row, so a position in rows_
        // matches the same position in Rows().
        rows_.push_back(row);
        for (Column column : {Column::Keyboard, Column::Gamepad}) {
            engine::Button* button =
                column == Column::Keyboard ? row->keyboardButton.get() : row->gamepadButton.get();
            if (button) {
                // The row number and column are captured by value because the listener outlives
                // the loop. The token is kept beside the button, as a lambda can be removed only
                // by it.
                clicks_.emplace_back(button, button->onClick().addListener(
                                                 [this, i, column] { StartListening(i, column); }));
                button->setInteractable(Rebindable(i, column));
            }
        }
    }
    // Keys and pads start on the first row.
    auto* navigation = getComponent<WindowNavigation>();
    ControlsRow* first = rows_.empty() ? nullptr : rows_.front().get();
    // A first selection that is already set is left alone.
    if (navigation && first && first->keyboardButton.get() && !navigation->firstSelected.get()) {
        navigation->firstSelected = &first->keyboardButton.get()->object();
        navigation->SelectFirst();
    }
}

void ControlsPage::Refresh() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ControlsRow* row = rows_[i].get();
        if (!row) {
            continue;
        }
        bool conflicted = false;
        for (Column column : {Column::Keyboard, Column::Gamepad}) {
            const engine::BindingSlot slot = Slot(i, column);
            engine::Text* label =
                column == Column::Keyboard ? row->keyboardLabel.get() : row->gamepadLabel.get();
            // The check on slot.action keeps an empty cell from being compared with the slot being
            // listened to.
            const bool listening =
                rebinding_.listening() && slot.action && rebinding_.slot() == slot;
            std::string shown = "-";
            if (listening) {
                shown = "...";
            } else if (slot.action) {
                const std::string& path = slot.binding().effectivePath();
                shown = DisplayName(path);
                // One mark serves both cells, so a conflict in either column sets it, and once it
                // is set the search is skipped for the other. A cell that is listening is not
                // checked.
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
    // The settling check matters when the chosen control is itself a click: until it is let go, it
    // must not start another round.
    if (rebinding_.listening() || settling_ || !Rebindable(row, column)) {
        return;
    }
    const engine::RebindDevices devices = column == Column::Keyboard
                                              ? engine::RebindDevices::KeyboardMouse
                                              : engine::RebindDevices::Gamepad;
    // Nothing on the page has changed yet, so a refused start needs no undoing.
    if (!rebinding_.start(Slot(row, column), devices)) {
        return;
    }
    SetInteractable(false);
    SetStatus({column == Column::Keyboard ? "controls_press_key" : "controls_press_button", {}});
    // Has to follow the start, because the cell shows "..." only while rebinding_ is listening.
    Refresh();
}

void ControlsPage::update() {
    if (!engine::InputSystem::exists()) {
        return;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    if (std::optional<engine::InteractiveRebinding::Outcome> outcome = rebinding_.poll(input)) {
        Finish(*outcome);
        // The control that ended the listening is probably still down, so the check for its
        // release waits until the next frame.
        return;
    }
    if (settling_) {
        bool held = false;
        // A path can match several controls, such as one on each connected pad, and any of them
        // held keeps the panel off. From 0.5 up a magnitude counts as held, so a stick resting at
        // 0.1 does not block. If no control matches, the panel opens at once.
        for (const engine::InputControl* control : input.findControls(*settling_)) {
            held = held || control->isPressed() || control->magnitude() >= 0.5f;
        }
        if (!held) {
            settling_.reset();
            SetInteractable(true);
        }
    }
}

void ControlsPage::Finish(const engine::InteractiveRebinding::Outcome& outcome) {
    using Status = engine::InteractiveRebinding::Status;
    if (outcome.status == Status::Bound) {
        // A conflict does not undo the binding: it is saved all the same, and the status line
        // names the other actions involved.
        Save();
        SetStatus(outcome.conflicts.empty() ? StatusLine{}
                                            : StatusLine{"controls_conflict", outcome.conflicts});
        settling_ = outcome.path;
    } else {
        SetStatus({});
        // Without a new binding there is no path to wait for, so the page waits for Start or
        // Escape by the kind of device. If that control is not down, the panel opens on the next
        // update.
        settling_ = rebinding_.devices() == engine::RebindDevices::Gamepad
                        ? std::string("<Gamepad>/start")
                        : std::string("<Keyboard>/escape");
    }
    // Every row is shown again, not just the changed one, as the new binding may set or clear
    // marks elsewhere.
    Refresh();
}

// Finds the row by comparing slots, in table order with the keyboard cell first. The slot must
// have an action, since its name is the answer when no row fits.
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
    // Refused while listening, so that the overrides are not removed under a rebinding in
    // progress.
    if (!control || !control->asset() || rebinding_.listening()) {
        return;
    }
    control->asset()->removeAllBindingOverrides();
    // Passes the cleared state on to the file and to any input in play, just as for a new binding.
    Save();
    SetStatus({});
    Refresh();
}

void ControlsPage::Save() {
    CharacterControl* control = Control();
    if (!control || !control->asset()) {
        return;
    }
    const engine::InputActionAsset& asset = *control->asset();
    // Without a data folder only the file is skipped; the input in play still gets the new
    // bindings below.
    if (!engine::DataFolders::userData().empty()) {
        const engine::Result<void> saved = engine::saveBindingOverrides(
            asset, engine::bindingOverridesPath(engine::DataFolders::userData(), asset));
        // A failed write is logged and no more: the bindings stay in force for this session.
        if (!saved) {
            engine::Log::errorf("ControlsPage: the controls could not be saved: {}", saved.error());
        }
    }
    // A battle under the pause window plays on with the new bindings.
    const std::string overrides = asset.bindingOverridesToJson();
    for (auto* holder :
         engine::Runtime::current()
             .findObjectsOfType<ReviVar::Engines::RizaDed::CharacterInputController>()) {
        // The overrides travel as JSON because each controller has its own asset to apply them to.
        // One that fails is logged, and the loop goes on to the next.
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

// Switches the group and not the buttons, so the setting BuildRows gave each button is kept, and a
// fixed cell stays off when the panel opens again.
void ControlsPage::SetInteractable(bool interactable) {
    if (engine::CanvasGroup* group = inputGroup.get()) {
        group->setInteractable(interactable);
    }
}

void ControlsPage::SetStatus(StatusLine status) {
    // Kept as a key and slots rather than finished text, so that it can be written again in
    // another language.
    status_ = std::move(status);
    ShowStatus();
}

void ControlsPage::ShowStatus() {
    engine::Text* label = statusLabel.get();
    if (!label) {
        return;
    }
    // A null key gives an empty text, which is how SetStatus({}) clears the line.
    std::string text = status_.key ? loc(status_.key) : std::string();
    for (std::size_t i = 0; i < status_.conflicts.size(); ++i) {
        // The first name follows the message after a space and the rest after commas, as in
        // "message Jump, Dash".
        text += (i == 0 ? " " : ", ") + RowNameOf(status_.conflicts[i]);
    }
    label->setText(std::move(text));
}
