/*
 * Keeps a device's state as two parallel float arrays, this update's and the one before's, and
 * lays named controls over their slots. Buttons, axes and vectors take fresh slots, then register
 * controls that hold slot indices, not values, so several controls can read one slot.
 * beginUpdate() has to run before an update's events are written, because it takes the copy that
 * comparisons with the last update rely on.
 */
#include "engine/input/input_device.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

InputDevice::InputDevice(DeviceLayout layout, std::string name)
    : layout_(layout), name_(std::move(name)) {}

InputDevice::~InputDevice() = default;

InputControl* InputDevice::findControl(std::string_view name) const {
    const auto found = byName_.find(toLowerAscii(name));
    return found == byName_.end() ? nullptr : found->second;
}

std::uint16_t InputDevice::addSlot(bool resetEachFrame) {
    // Both arrays grow together, so one index is valid in either.
    const auto index = static_cast<std::uint16_t>(current_.size());
    current_.push_back(0.0f);
    previous_.push_back(0.0f);
    if (resetEachFrame) {
        resetSlots_.push_back(index);
    }
    return index;
}

InputControl& InputDevice::addControl(std::string name, ControlType type,
                                      InputControl::Source source, bool writable) {
    const std::string key = toLowerAscii(name);
    if (const auto found = byName_.find(key); found != byName_.end()) {
        Log::errorf("input: the layout of device '{}' names control '{}' twice; the first stays",
                    name_, name);
        return *found->second;
    }
    controls_.push_back(
        std::make_unique<InputControl>(*this, std::move(name), type, source, writable));
    InputControl& control = *controls_.back();
    control.index_ = controls_.size() - 1;
    // Raw pointers work here because each control has its own allocation, which stays put when
    // controls_ grows.
    byName_.emplace(key, &control);
    return control;
}

InputControl& InputDevice::addButton(std::string name) {
    const std::uint16_t slot = addSlot();
    return addControl(std::move(name), ControlType::Button,
                      {InputControl::Source::Kind::Slot, slot}, true);
}

InputControl& InputDevice::addAxis(std::string name, bool resetEachFrame) {
    const std::uint16_t slot = addSlot(resetEachFrame);
    return addControl(std::move(name), ControlType::Axis, {InputControl::Source::Kind::Slot, slot},
                      true);
}

InputControl& InputDevice::addVector2(const std::string& name, bool resetEachFrame,
                                      bool withDirections) {
    using Kind = InputControl::Source::Kind;
    const std::uint16_t x = addSlot(resetEachFrame);
    const std::uint16_t y = addSlot(resetEachFrame);
    InputControl& vector = addControl(name, ControlType::Vector2, {Kind::Pair, x, y}, true);
    // The parts share the vector's slots, so writing "x" moves the vector too.
    addControl(name + "/x", ControlType::Axis, {Kind::Slot, x}, true);
    addControl(name + "/y", ControlType::Axis, {Kind::Slot, y}, true);
    if (withDirections) {
        // Each direction reads one half of an axis: y at -0.7 gives "down" 0.7, past the press
        // point of 0.5, and "up" 0.
        addControl(name + "/up", ControlType::Button, {Kind::Positive, y}, false);
        addControl(name + "/down", ControlType::Button, {Kind::Negative, y}, false);
        addControl(name + "/left", ControlType::Button, {Kind::Negative, x}, false);
        addControl(name + "/right", ControlType::Button, {Kind::Positive, x}, false);
    }
    return vector;
}

void InputDevice::addAlias(std::string_view alias, InputControl& control) {
    // An existing name wins over the alias. No control is added, so a walk by index meets the
    // aliased one once.
    byName_.emplace(toLowerAscii(alias), &control);
}

float InputDevice::slot(std::uint16_t index, bool previous) const {
    return previous ? previous_[index] : current_[index];
}

void InputDevice::setSlot(std::uint16_t index, float value) {
    current_[index] = value;
}

bool InputDevice::resetsEachFrame(std::uint16_t index) const {
    return std::find(resetSlots_.begin(), resetSlots_.end(), index) != resetSlots_.end();
}

const TouchState* InputDevice::touch(std::uint16_t, bool) const {
    return nullptr;
}

void InputDevice::beginUpdate() {
    // Copy first, then zero: a delta of 3 becomes previous 3 and current 0, while a held button
    // stays 1 in both.
    previous_ = current_;
    for (std::uint16_t index : resetSlots_) {
        current_[index] = 0.0f;
    }
}

void InputDevice::endUpdate(const InputSystem&) {}

}  // namespace engine
