#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/result.hpp"
#include "engine/input/input_control.hpp"

namespace engine {

class InputSystem;
class InputAction;
class InputActionMap;
class InputActionAsset;

// Value: follows the most actuated control; started when it leaves rest, performed on every
// change, cancelled back at rest. Fires on enable when a control is already actuated.
// Button: started and performed when a bound control is pressed, cancelled when released.
// PassThrough: performed on every change of any bound control, cancelled when all are at rest.
enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

std::string_view toString(InputActionType type);
std::string_view toString(InputActionPhase phase);

// One binding as written in the action map. A composite ("2DVector", "1DAxis") is followed by its
// parts, whose names say which part they are (up/down/left/right, negative/positive).
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;
    // Set by rebinding; an empty override binds to nothing.
    std::optional<std::string> overridePath;

    const std::string& effectivePath() const { return overridePath ? *overridePath : path; }

    // A mask that passes the bindings of one group ("Gamepad").
    static InputBinding maskByGroup(std::string_view group);
    // Whether this binding passes `mask`: every field the mask sets must agree (names, ids and
    // actions ignoring case, the path against the effective path), and a mask's groups pass a
    // binding in any of them (both ';'-separated lists).
    bool matches(const InputBinding& mask) const;
};

// A way of playing that an asset names: the devices it needs and the binding group that marks
// its bindings. Read from the asset's "controlSchemes": {"name", "bindingGroup", "devices":
// [{"devicePath": "<Gamepad>", "isOptional", "isOR"}]}.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string controlPath;
        bool isOptional = false;
        bool isOR = false;
    };
    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> deviceRequirements;
};

namespace detail {

enum class CompositeKind : std::uint8_t { None, Vector2D, Axis1D };
enum class CompositePart : std::uint8_t { None, Up, Down, Left, Right, Negative, Positive };
// 2DVector modes: parts read as pressed or not (then normalised, or not), or as analog values.
enum class VectorMode : std::uint8_t { DigitalNormalized, Digital, Analog };

// What the loader learnt from a binding's path and name.
struct BindingShape {
    CompositeKind composite = CompositeKind::None;
    VectorMode mode = VectorMode::DigitalNormalized;
    CompositePart part = CompositePart::None;
};

void reportValueMismatch(const InputAction& action, std::string_view wanted,
                         const InputValue& value);

template <class T>
T readInputValue(const InputValue& value, const InputAction& action, std::string_view wanted) {
    if (const T* typed = std::get_if<T>(&value)) {
        return *typed;
    }
    if (!std::holds_alternative<std::monostate>(value)) {
        reportValueMismatch(action, wanted, value);
    }
    return T{};
}

template <class T>
constexpr std::string_view inputValueTypeName() {
    static_assert(
        std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, TouchState>,
        "actions give float, Vector2 or TouchState values");
    if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return "Vector2";
    } else {
        return "TouchState";
    }
}

}  // namespace detail

// An action of a map: its bindings resolve to the controls of the InputSystem's devices, and
// while enabled the system evaluates it every frame and raises its notifications.
class InputAction {
  public:
    // What a notification carries. Valid during the notification only.
    class CallbackContext {
      public:
        InputAction& action() const { return *action_; }
        InputActionPhase phase() const { return phase_; }
        bool started() const { return phase_ == InputActionPhase::Started; }
        bool performed() const { return phase_ == InputActionPhase::Performed; }
        bool canceled() const { return phase_ == InputActionPhase::Canceled; }
        // The control that caused it; null for a notification without one (disabling).
        const InputControl* control() const { return control_; }
        double time() const { return time_; }
        double startTime() const { return startTime_; }

        // float, Vector2 or TouchState. Asking for a type other than the bindings give logs an
        // error and returns that type's rest value.
        template <class T>
        T readValue() const {
            return detail::readInputValue<T>(*value_, *action_, detail::inputValueTypeName<T>());
        }
        const InputValue& value() const { return *value_; }
        bool readValueAsButton() const;
        float valueMagnitude() const { return magnitudeOf(*value_); }

      private:
        friend class InputAction;
        CallbackContext(InputAction& action, InputActionPhase phase, const InputControl* control,
                        const InputValue& value, double time, double startTime)
            : action_(&action),
              phase_(phase),
              control_(control),
              value_(&value),
              time_(time),
              startTime_(startTime) {}

        InputAction* action_;
        InputActionPhase phase_;
        const InputControl* control_;
        const InputValue* value_;
        double time_;
        double startTime_;
    };

    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;
    ~InputAction();

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& processors() const { return processors_; }
    const std::string& interactions() const { return interactions_; }
    InputActionMap& actionMap() const { return *map_; }
    // "Gameplay/Move".
    std::string path() const;

    // The action's own bindings, composites followed by their parts, in map order.
    std::size_t bindingCount() const { return bindings_.size(); }
    const InputBinding& binding(std::size_t index) const;

    // Buttons count as released again below this actuation, so a trigger resting near the press
    // point does not chatter.
    static constexpr float BUTTON_RELEASE_POINT = InputControl::PRESS_POINT * 0.75f;

    // Rebinding at run time: the binding follows `path` from the next frame. False, with an error
    // logged, for an index out of range, a composite (rebind its parts), or a path that names no
    // known control; an empty path unbinds.
    bool applyBindingOverride(std::size_t bindingIndex, std::string_view path);
    bool removeBindingOverride(std::size_t bindingIndex);
    void removeAllBindingOverrides();

    // Disabling cancels an action that was started or performed.
    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    // The value of the last notification; the rest value after a cancel.
    template <class T>
    T readValue() const {
        return detail::readInputValue<T>(value_, *this, detail::inputValueTypeName<T>());
    }
    const InputValue& value() const { return value_; }
    // Started or performed and not cancelled since.
    bool inProgress() const;
    // Performed in the current input update.
    bool wasPerformedThisFrame() const;
    // The control behind the last notification, while its device is still there.
    const InputControl* activeControl() const;
    // The controls the bindings resolve to on the current InputSystem's devices.
    std::vector<InputControl*> controls() const;

    // Raised in the frame's ReadInput phase in the order the actions were enabled (a cancel by
    // disable() at once). Listeners may enable and disable actions, but must not destroy the
    // asset that raises them.
    Event<const CallbackContext&> started;
    Event<const CallbackContext&> performed;
    Event<const CallbackContext&> canceled;

  private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;
    friend class ActionMapReader;
    friend struct ActionRegistry;

    struct Part {
        detail::CompositePart role;
        InputControl* control;
    };
    // One resolved control, or one composite with its part controls.
    struct Entry {
        std::size_t binding = 0;  // the action's binding index
        InputControl* control = nullptr;
        int deviceId = 0;
        std::size_t controlIndex = 0;
        std::vector<Part> parts;
        detail::BindingShape shape;
        InputValue last;
    };

    InputAction(InputActionMap& map, std::string name, std::string id, InputActionType type);

    const detail::BindingShape& shape(std::size_t bindingIndex) const;
    InputBinding& mutableBinding(std::size_t index) const;
    // Whether `path` may replace the binding; the reason when not.
    static Result<void> checkOverride(const InputBinding& binding, std::string_view path);
    static InputValue restValue(const Entry& entry);
    // The entries for the devices of `input`; controls kept from before keep their last values.
    void resolve(const InputSystem& input);
    std::vector<Entry> buildEntries(const InputSystem& input) const;
    InputValue readEntry(const Entry& entry) const;
    const InputControl* entryControl(const Entry& entry) const;
    void snapshot(bool keepCurrent);
    void evaluate(const InputSystem& input, std::size_t slot);
    void evaluateButton(const InputSystem& input, std::size_t slot);
    void evaluateValue(const InputSystem& input, std::size_t slot);
    void evaluatePassThrough(const InputSystem& input, std::size_t slot);
    // Raises and reports whether the action is still enabled in the same registry slot after.
    bool notify(InputActionPhase phase, const InputControl* control, std::size_t slot,
                const InputSystem& input);
    void setActive(const InputControl* control, const InputSystem& input);
    void forgetEnabled();
    void bindingsChanged() { bindingsChanged_ = true; }

    static void evaluateEnabled(const InputSystem& input);

    InputActionMap* map_;
    std::string name_;
    std::string id_;
    InputActionType type_;
    std::string expectedControlType_;
    std::string processors_;
    std::string interactions_;
    std::vector<std::size_t> bindings_;  // indices into the map's bindings

    bool enabled_ = false;
    std::size_t registrySlot_ = 0;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    InputValue value_;
    bool pressed_ = false;
    double startTime_ = 0.0;
    std::uint64_t performedUpdate_ = 0;
    const InputControl* activeControl_ = nullptr;
    std::uint64_t activeVersion_ = 0;
    std::vector<Entry> entries_;
    std::vector<InputValue> current_;
    std::uint64_t resolvedVersion_ = 0;
    bool bindingsChanged_ = true;
};

class InputActionMap {
  public:
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;
    ~InputActionMap();

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }

    std::size_t actionCount() const { return actions_.size(); }
    InputAction& action(std::size_t index) const { return *actions_[index]; }
    // By name or id; null, with an error logged, when the map has no such action.
    InputAction* findAction(std::string_view nameOrId) const;
    // The same without the error.
    InputAction* tryFindAction(std::string_view nameOrId) const;

    // Every binding of the map, in map order.
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    void enable();
    void disable();
    // Any of its actions enabled.
    bool enabled() const;

  private:
    friend class InputAction;
    friend class InputActionAsset;
    friend class ActionMapReader;

    InputActionMap(InputActionAsset& asset, std::string name, std::string id);

    InputActionAsset* asset_;
    std::string name_;
    std::string id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    std::vector<detail::BindingShape> shapes_;
};

// Maps of actions read from JSON text: {"name", "maps": [{"name", "id", "actions": [{"name",
// "type", "id", "expectedControlType", "processors", "interactions"}], "bindings": [{"name",
// "id", "path", "interactions", "processors", "groups", "action", "isComposite",
// "isPartOfComposite"}]}], "controlSchemes": [see InputControlScheme]}.
class InputActionAsset {
  public:
    // No action map or overrides file may be larger.
    static constexpr std::size_t MAX_FILE_BYTES = 4u << 20;

    // An error result, never an exception, for text that is not JSON or not an action map.
    static Result<std::unique_ptr<InputActionAsset>> fromJson(std::string_view text);
    // The same for a file (see readFile).
    static Result<std::unique_ptr<InputActionAsset>> fromFile(const std::filesystem::path& file);

    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;
    // Disables its actions (cancelling those in progress). Not from inside one of its own
    // notifications.
    ~InputActionAsset();

    const std::string& name() const { return name_; }
    std::size_t mapCount() const { return maps_.size(); }
    InputActionMap& map(std::size_t index) const { return *maps_[index]; }
    // By name or id; null, with an error logged, when missing.
    InputActionMap* findActionMap(std::string_view nameOrId) const;
    // "Map/Action", or an action's name or id looked for in every map; null, with an error
    // logged, when missing.
    InputAction* findAction(std::string_view path) const;
    InputAction* tryFindAction(std::string_view path) const;
    // The action owning the binding with this id, and the binding's index in that action.
    InputAction* findBinding(std::string_view bindingId, std::size_t* bindingIndex) const;

    void enable();
    void disable();
    bool enabled() const;

    // Only the bindings that pass the mask resolve (a composite's parts are checked, not the
    // composite); none passes every binding. Takes effect at the next input update.
    const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
    void setBindingMask(std::optional<InputBinding> mask);
    // Only the controls of these devices resolve; none means every device. Devices removed from
    // the input system since drop out of the list.
    std::optional<std::vector<InputDevice*>> devices() const;
    void setDevices(const std::optional<std::vector<InputDevice*>>& devices);
    // Whether a control of this device may resolve.
    bool allowsDevice(const InputDevice& device) const;
    const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }
    // By name, ignoring case; null when the asset has none of that name.
    const InputControlScheme* findControlScheme(std::string_view name) const;

    // Rebinds binding `bindingIndex` of the action at `actionPath` (see InputAction); false, with
    // an error logged, when the action is missing or the rebinding is refused.
    bool applyBindingOverride(std::string_view actionPath, std::size_t bindingIndex,
                              std::string_view path);

    // Overrides as JSON: {"asset": name, "bindings": [{"action": "Map/Action", "id": binding id,
    // "path": override}]}.
    std::string bindingOverridesToJson() const;
    // Replaces all overrides with those of the text, after checking all of it: a bad entry
    // changes nothing.
    Result<void> applyBindingOverridesFromJson(std::string_view text);
    void removeAllBindingOverrides();

  private:
    friend class ActionMapReader;

    InputActionAsset() = default;
    void bindingsChanged();

    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> controlSchemes_;
    std::optional<InputBinding> bindingMask_;
    // Device ids: a device may go while the asset keeps its list.
    std::optional<std::vector<int>> deviceIds_;
};

}  // namespace engine
