#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action.hpp"

namespace engine {

class InputSystem;

// Which devices a rebinding listens to.
enum class RebindDevices { KeyboardMouse, Gamepad };

// One binding of a map: the action and the binding's index in it.
struct BindingSlot {
    InputAction* action = nullptr;
    std::size_t bindingIndex = 0;

    const InputBinding& binding() const { return action->binding(bindingIndex); }
    bool operator==(const BindingSlot&) const = default;
};

// The bindings of `map` other than `except` that one press of `path` works now (overrides
// included; control paths compare without regard to case, and a side key such as "leftShift"
// shares its press with "shift"). An empty path conflicts with nothing.
std::vector<BindingSlot> bindingConflicts(const InputActionMap& map, std::string_view path,
                                          const BindingSlot& except);

// Rebinding by example: listens for the next control the player actuates on one kind of device
// and binds it. Noise is ignored: mouse motion and the scroll wheel, sticks below
// STICK_THRESHOLD, and anything already held when listening started. Escape or a pad's start
// button cancels. A button binding takes buttons (keys, mouse buttons, pad buttons, triggers,
// d-pad directions); a Vector2 binding takes a pad's stick or d-pad. Either Shift, Ctrl or Alt key
// binds the control for both sides ("shift", "ctrl", "alt"), as the player means the key and as
// the map's own bindings have it. Choosing the map's own path removes the override. Virtual devices
// (on-screen controls) are never heard.
class InteractiveRebinding {
  public:
    static constexpr float STICK_THRESHOLD = 0.5f;

    enum class Status { Listening, Bound, Cancelled };
    struct Outcome {
        Status status = Status::Cancelled;
        std::string path;                    // the control bound, when Bound
        std::vector<BindingSlot> conflicts;  // other bindings on that path now
    };

    // Listens for the slot's binding from the next input update on. False, with an error logged,
    // for a binding that does not exist or is a composite (rebind its parts). The action's asset
    // must outlive the listening.
    bool start(const BindingSlot& slot, RebindDevices devices);
    void cancel();
    bool listening() const { return listening_; }
    const BindingSlot& slot() const { return slot_; }
    RebindDevices devices() const { return devices_; }

    // Once per frame after the input update: the outcome in the update listening ends, nothing
    // while it goes on (or when idle).
    std::optional<Outcome> poll(const InputSystem& input);

  private:
    enum class Wanted : std::uint8_t { Button, Vector2 };

    std::optional<Outcome> listen(const InputSystem& input) const;

    BindingSlot slot_;
    RebindDevices devices_ = RebindDevices::KeyboardMouse;
    Wanted wanted_ = Wanted::Button;
    bool listening_ = false;
    bool cancelAsked_ = false;
    std::uint64_t startUpdate_ = 0;
};

}  // namespace engine
