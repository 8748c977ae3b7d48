#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/rebinding.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "motion/character_control.hpp"

// One row of the controls page: what the action is, its keyboard-and-mouse binding and its pad
// binding (each a button that starts listening), and a mark when either shares its control with
// another binding.
class ControlsRow : public engine::Component {
  public:
    ControlsRow() = default;

    engine::Ref<engine::Text> actionLabel;
    engine::Ref<engine::Button> keyboardButton;
    engine::Ref<engine::Text> keyboardLabel;
    engine::Ref<engine::Button> gamepadButton;
    engine::Ref<engine::Text> gamepadLabel;
    engine::Ref<engine::Text> conflictLabel;

    static void describe(engine::FieldSetBuilder<ControlsRow>& type);
};

// The controls page: a row per action of the player's map and per part of its composites, with
// the keyboard-and-mouse binding beside the pad binding. A click on a binding listens for the
// new key or button ("Press a key..."); the result is saved to the binding overrides file at once
// and handed to the player's input if a battle runs; conflicts show on the rows and in the status
// line. "Reset" clears every override. Its words follow the player's language when it changes.
class ControlsPage : public engine::Component {
  public:
    enum class Column { Keyboard, Gamepad };

    // One row as the page lays it out: a label key and, per column, an action of the map and
    // the index of its binding (none when the action is null).
    struct RowSpec {
        const char* labelKey;
        const char* keyboardAction;
        std::size_t keyboardBinding;
        const char* gamepadAction;
        std::size_t gamepadBinding;
    };
    static const std::vector<RowSpec>& Rows();

    ControlsPage() = default;

    engine::TemplateRef rowTemplate;
    engine::Ref<engine::SceneObject> rows;
    engine::Ref<engine::Button> resetButton;
    engine::Ref<engine::Text> statusLabel;
    // Stops taking clicks while the page listens; optional.
    engine::Ref<engine::CanvasGroup> inputGroup;

    static constexpr float ROW_HEIGHT = 34.0f;

    // The slot behind a row's cell; no action when the row has none there.
    engine::BindingSlot Slot(std::size_t row, Column column) const;
    // Whether a click on the cell listens (a binding the rebinding can hear).
    bool Rebindable(std::size_t row, Column column) const;
    void StartListening(std::size_t row, Column column);
    void ResetToDefaults();
    bool Listening() const { return rebinding_.listening(); }
    CharacterControl* Control() const { return control_.get(); }
    ControlsRow* RowAt(std::size_t row) const;
    // The words of the row that shows the slot, in the player's language.
    std::string RowNameOf(const engine::BindingSlot& slot) const;

    // A control's name in the player's language: "W", "Left Shift" ("Umschalt links"), "Left
    // click", "A", "Left stick"; "-" for nothing.
    static std::string DisplayName(std::string_view path);
    // The string table key that names a control ("controls_key_left_shift",
    // "controls_pad_south"); none for a letter, digit or function key, which is named by what
    // is printed on it, and for a control the page does not know.
    static std::optional<std::string> NameKey(std::string_view path);

    static void describe(engine::FieldSetBuilder<ControlsPage>& type);

  protected:
    void onStart() override;
    void update() override;
    void onDisabled() override;
    void onDestroyed() override;

  private:
    // What the status line says: a key of the string table (or nothing) and the rows a new
    // binding shares its control with; kept so the line can be said again in another language.
    struct StatusLine {
        const char* key = nullptr;
        std::vector<engine::BindingSlot> conflicts;
    };

    void BuildRows();
    // Every word of the page again in the player's language (on each change of it too).
    void Relabel();
    void Refresh();
    void Finish(const engine::InteractiveRebinding::Outcome& outcome);
    void Save();
    void SetInteractable(bool interactable);
    void SetStatus(StatusLine status);
    void ShowStatus();

    std::unique_ptr<CharacterControl> control_;
    std::vector<engine::Ref<ControlsRow>> rows_;
    std::vector<std::pair<engine::Ref<engine::Button>, engine::Subscription>> clicks_;
    engine::InteractiveRebinding rebinding_;
    // After listening ends, the window takes clicks again once the control that ended it is let
    // go, so the same press or click never starts listening again.
    std::optional<std::string> settling_;
    StatusLine status_;
    bool subscribed_ = false;
};
