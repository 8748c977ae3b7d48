/*
 * Turns control path text into a layout name and a control name, and answers whether such a path
 * can exist. The layout table serves both directions, from enum to name and back.
 * checkControlPath() chains the steps: parse() judges the form, parseDeviceLayout() finds the
 * layout without regard to case, and a prototype device of that layout looks up the control. The
 * first step that fails supplies the error, which quotes the whole path.
 */
#include "engine/input/control_path.hpp"

#include <array>
#include <memory>

#include "engine/input/gamepad.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/pointer.hpp"
#include "engine/input/touchscreen.hpp"

namespace engine {

namespace {

struct LayoutName {
    DeviceLayout layout;
    std::string_view name;
};

constexpr std::array<LayoutName, 5> LAYOUT_NAMES{{
    {DeviceLayout::Keyboard, "Keyboard"},
    {DeviceLayout::Pointer, "Pointer"},
    {DeviceLayout::Mouse, "Mouse"},
    {DeviceLayout::Gamepad, "Gamepad"},
    {DeviceLayout::Touchscreen, "Touchscreen"},
}};

// One device of each layout, to check paths against without an InputSystem.
const InputDevice& prototype(DeviceLayout layout) {
    // The five devices are built once, on the first call, and live until the program ends, so the
    // returned reference stays valid.
    static const Keyboard keyboard;
    static const Pointer pointer;
    static const Mouse mouse;
    static const Gamepad gamepad;
    static const Touchscreen touchscreen;
    switch (layout) {
        case DeviceLayout::Keyboard:
            return keyboard;
        case DeviceLayout::Pointer:
            return pointer;
        case DeviceLayout::Mouse:
            return mouse;
        case DeviceLayout::Gamepad:
            return gamepad;
        case DeviceLayout::Touchscreen:
            break;
    }
    return touchscreen;
}

// Folds A to Z only; other bytes, such as those of UTF-8 text, pass through unchanged whatever the
// locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view toString(DeviceLayout layout) {
    for (const LayoutName& entry : LAYOUT_NAMES) {
        if (entry.layout == layout) {
            return entry.name;
        }
    }
    return "?";
}

std::optional<DeviceLayout> parseDeviceLayout(std::string_view name) {
    for (const LayoutName& entry : LAYOUT_NAMES) {
        if (equalsIgnoreCase(entry.name, name)) {
            return entry.layout;
        }
    }
    return std::nullopt;
}

bool layoutMatches(DeviceLayout device, DeviceLayout wanted) {
    if (device == wanted) {
        return true;
    }
    // The relation runs one way: a Mouse answers to Pointer paths, but a plain Pointer does not
    // answer to Mouse paths.
    return wanted == DeviceLayout::Pointer &&
           (device == DeviceLayout::Mouse || device == DeviceLayout::Touchscreen);
}

Result<ControlPath> ControlPath::parse(std::string_view text) {
    const auto fail = [text](std::string_view why) {
        return Error{"control path '" + std::string(text) + "' " + std::string(why)};
    };
    if (text.empty() || text.front() != '<') {
        return fail("does not start with a <Layout>");
    }
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) {
        return fail("has no '>' after its layout");
    }
    if (close == 1) {
        return fail("has an empty layout");
    }
    // The bounds test comes first, so that "<Gamepad>" with nothing behind it fails here instead
    // of being read past its end.
    if (close + 1 >= text.size() || text[close + 1] != '/') {
        return fail("names no control after its layout");
    }
    ControlPath path;
    // For "<Gamepad>/dpad/down" close is 8: the layout is the 7 characters from index 1, the
    // control everything from index 10.
    path.layout = std::string(text.substr(1, close - 1));
    path.control = std::string(text.substr(close + 2));
    if (path.control.empty() || path.control.front() == '/' || path.control.back() == '/' ||
        path.control.find("//") != std::string::npos) {
        return fail("has an empty control name");
    }
    // The layout ends at the first '>', so only '<' and '/' can still be astray in it; the control
    // may hold '/', as in "dpad/up", but no bracket.
    if (path.layout.find_first_of("</") != std::string::npos ||
        path.control.find_first_of("<>") != std::string::npos) {
        return fail("has a misplaced '<', '>' or '/'");
    }
    return path;
}

std::string ControlPath::toString() const {
    return "<" + layout + ">/" + control;
}

Result<void> checkControlPath(std::string_view text) {
    Result<ControlPath> path = ControlPath::parse(text);
    if (!path) {
        return Error{path.error()};
    }
    const std::optional<DeviceLayout> layout = parseDeviceLayout(path->layout);
    if (!layout) {
        return Error{"control path '" + std::string(text) + "' names no known layout ('" +
                     path->layout + "')"};
    }
    if (!prototype(*layout).findControl(path->control)) {
        return Error{"control path '" + std::string(text) + "': a " +
                     std::string(toString(*layout)) + " has no control '" + path->control + "'"};
    }
    return {};
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string toLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = lower(c);
    }
    return result;
}

}  // namespace engine
