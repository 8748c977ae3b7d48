// Rebinding by example. Each poll walks the real devices of the wanted kind: a cancel control
// pressed in this update ends it; otherwise the first control of the wanted type that became
// actuated in this update (a button pressed, a stick crossing the threshold) is bound, unless it
// is noise. The update in which listening started is skipped, so the press that opened it
// never binds itself. Conflicts are the map's other bindings on the same path afterwards.
#include "engine/input/rebinding.hpp"

#include "engine/core/log.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/keyboard.hpp"

namespace engine {

namespace {

bool hears(const InputDevice& device, RebindDevices devices) {
    if (device.isVirtual()) {
        return false;
    }
    if (devices == RebindDevices::Gamepad) {
        return device.layout() == DeviceLayout::Gamepad;
    }
    return device.layout() == DeviceLayout::Keyboard || device.layout() == DeviceLayout::Mouse;
}

// A player pressing Left Shift for a binding means Shift, as the default bindings have it: a
// modifier key binds the keyboard's control for both of its sides.
std::string boundPath(const InputDevice& device, const InputControl& control) {
    if (device.layout() == DeviceLayout::Keyboard) {
        const std::optional<Key> key = parseKey(control.name());
        const std::optional<std::string_view> both =
            key ? bothSidesControlName(*key) : std::nullopt;
        if (const InputControl* sides = both ? device.findControl(*both) : nullptr) {
            return sides->path();
        }
    }
    return control.path();
}

// Sees only devices that hears() let through, so a pad's start cannot cancel a keyboard rebinding,
// nor escape a gamepad one.
bool isCancel(const InputControl& control) {
    const DeviceLayout layout = control.device().layout();
    return (layout == DeviceLayout::Keyboard && equalsIgnoreCase(control.name(), "escape")) ||
           (layout == DeviceLayout::Gamepad && equalsIgnoreCase(control.name(), "start"));
}

// "<Keyboard>/leftShift" -> "<Keyboard>/shift"; nothing for a path that names no side key.
std::optional<std::string> bothSidesPath(std::string_view path) {
    const Result<ControlPath> parsed = ControlPath::parse(path);
    if (!parsed || parseDeviceLayout(parsed->layout) != DeviceLayout::Keyboard) {
        return std::nullopt;
    }
    const std::optional<Key> key = parseKey(parsed->control);
    const std::optional<std::string_view> both = key ? bothSidesControlName(*key) : std::nullopt;
    if (!both) {
        return std::nullopt;
    }
    return ControlPath{parsed->layout, std::string(*both)}.toString();
}

// Whether one press can work both paths: the same control, or a side key and the control for
// both of its sides (a binding kept from before modifiers bound both sides).
bool sharePress(std::string_view a, std::string_view b) {
    if (equalsIgnoreCase(a, b)) {
        return true;
    }
    const std::optional<std::string> bothA = bothSidesPath(a);
    const std::optional<std::string> bothB = bothSidesPath(b);
    return (bothA && equalsIgnoreCase(*bothA, b)) || (bothB && equalsIgnoreCase(a, *bothB));
}

}  // namespace

std::vector<BindingSlot> bindingConflicts(const InputActionMap& map, std::string_view path,
                                          const BindingSlot& except) {
    std::vector<BindingSlot> found;
    if (path.empty()) {
        return found;
    }
    for (std::size_t a = 0; a < map.actionCount(); ++a) {
        InputAction& action = map.action(a);
        for (std::size_t b = 0; b < action.bindingCount(); ++b) {
            const BindingSlot slot{&action, b};
            const InputBinding& binding = action.binding(b);
            if (slot != except && !binding.isComposite &&
                sharePress(binding.effectivePath(), path)) {
                found.push_back(slot);
            }
        }
    }
    return found;
}

bool InteractiveRebinding::start(const BindingSlot& slot, RebindDevices devices) {
    // The null test comes first because the second test reads through the pointer. A refused start
    // changes no member, so a listening already under way goes on.
    if (!slot.action || slot.bindingIndex >= slot.action->bindingCount()) {
        Log::error("input: cannot listen for a binding that does not exist");
        return false;
    }
    const InputBinding& binding = slot.binding();
    if (binding.isComposite) {
        Log::errorf("input: cannot listen for '{}' binding {}: it is a composite; rebind its parts",
                    slot.action->path(), slot.bindingIndex);
        return false;
    }
    slot_ = slot;
    devices_ = devices;
    // A composite's part takes one button even when its action expects a Vector2, since it
    // supplies just one direction or component. Only a Vector2 binding that stands alone waits for
    // a whole stick.
    wanted_ = !binding.isPartOfComposite && slot.action->expectedControlType() == "Vector2"
                  ? Wanted::Vector2
                  : Wanted::Button;
    listening_ = true;
    cancelAsked_ = false;
    // poll() hears nothing while the count still equals this one: started in update 7, it first
    // looks at the devices in update 8.
    startUpdate_ = InputSystem::exists() ? InputSystem::current().updateCount() : 0;
    return true;
}

void InteractiveRebinding::cancel() {
    if (listening_) {
        // Only noted here; the next poll() reports the outcome. A call while idle leaves no mark
        // behind.
        cancelAsked_ = true;
    }
}

std::optional<InteractiveRebinding::Outcome> InteractiveRebinding::poll(const InputSystem& input) {
    if (!listening_) {
        return std::nullopt;
    }
    std::optional<Outcome> outcome;
    // Tested before the update count, so cancel() also works in the update where listening began.
    // Outcome{} is Cancelled by default.
    if (cancelAsked_) {
        outcome = Outcome{};
    } else if (input.updateCount() != startUpdate_) {
        outcome = listen(input);
    }
    if (!outcome) {
        return std::nullopt;
    }
    listening_ = false;
    cancelAsked_ = false;
    if (outcome->status != Status::Bound) {
        return outcome;
    }
    const InputBinding& binding = slot_.binding();
    // The comma makes the removing branch yield true; the other yields whether the override was
    // accepted. If it was not, listening has still ended and the caller gets Cancelled.
    const bool applied =
        equalsIgnoreCase(outcome->path, binding.path)
            ? (slot_.action->removeBindingOverride(slot_.bindingIndex), true)
            : slot_.action->applyBindingOverride(slot_.bindingIndex, outcome->path);
    if (!applied) {
        return Outcome{};
    }
    // Must follow the change above, since conflicts are judged by effective paths. slot_ is
    // excepted or it would conflict with itself.
    outcome->conflicts = bindingConflicts(slot_.action->actionMap(), outcome->path, slot_);
    return outcome;
}

std::optional<InteractiveRebinding::Outcome> InteractiveRebinding::listen(
    const InputSystem& input) const {
    for (std::size_t d = 0; d < input.deviceCount(); ++d) {
        const InputDevice& device = input.device(d);
        if (!hears(device, devices_)) {
            continue;
        }
        for (std::size_t c = 0; c < device.controlCount(); ++c) {
            const InputControl& control = device.control(c);
            if (isCancel(control)) {
                if (control.wasPressedThisFrame()) {
                    return Outcome{};
                }
                continue;
            }
            // Derived controls ("shift", "anyKey", a stick's "up") follow others: bind those.
            if (!control.writable()) {
                continue;
            }
            bool actuated = false;
            if (wanted_ == Wanted::Button) {
                actuated = control.type() == ControlType::Button && control.wasPressedThisFrame();
            } else if (device.layout() == DeviceLayout::Gamepad &&
                       control.type() == ControlType::Vector2) {
                actuated = control.magnitude() >= STICK_THRESHOLD &&
                           magnitudeOf(control.previousValue()) < STICK_THRESHOLD;
            }
            if (actuated) {
                return Outcome{Status::Bound, boundPath(device, control), {}};
            }
        }
    }
    return std::nullopt;
}

}  // namespace engine
