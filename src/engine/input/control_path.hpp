#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace engine {

// The kinds of device the input system knows. A Mouse and a Touchscreen are also Pointers, so a
// "<Pointer>/position" binding follows either.
enum class DeviceLayout { Keyboard, Pointer, Mouse, Gamepad, Touchscreen };

std::string_view toString(DeviceLayout layout);
// Case-insensitive, as control paths are.
std::optional<DeviceLayout> parseDeviceLayout(std::string_view name);
// Whether a device of layout `device` answers to paths written for `wanted`.
bool layoutMatches(DeviceLayout device, DeviceLayout wanted);

// "<Gamepad>/dpad/down": the device layout in angle brackets, then the control below the device.
struct ControlPath {
    std::string layout;
    std::string control;

    // Checks the form only; whether the layout and control exist is knownControl's business.
    static Result<ControlPath> parse(std::string_view text);
    std::string toString() const;
};

// Whether a path names an existing control of a known layout; the reason when it does not.
Result<void> checkControlPath(std::string_view text);

bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view text);

}  // namespace engine
