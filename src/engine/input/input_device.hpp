#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/control_path.hpp"
#include "engine/input/input_control.hpp"

namespace engine {

class InputSystem;

// A device and its controls. Back ends (scripted, SDL) and virtual controls change it only through
// events queued on the InputSystem, which applies them at the start of each frame.
class InputDevice {
  public:
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    DeviceLayout layout() const { return layout_; }
    const std::string& name() const { return name_; }
    // Given by the InputSystem when the device is added; 0 for a device outside any system.
    int id() const { return id_; }
    // Made for controls written by path (on-screen controls); actions cannot tell it apart.
    bool isVirtual() const { return virtual_; }
    bool matches(DeviceLayout wanted) const { return layoutMatches(layout_, wanted); }

    std::size_t controlCount() const { return controls_.size(); }
    InputControl& control(std::size_t index) const { return *controls_[index]; }
    // By name below the device ("leftStick/x"), case-insensitive; null when there is none.
    InputControl* findControl(std::string_view name) const;

  protected:
    InputDevice(DeviceLayout layout, std::string name);

    std::uint16_t addSlot(bool resetEachFrame = false);
    InputControl& addControl(std::string name, ControlType type, InputControl::Source source,
                             bool writable);
    InputControl& addButton(std::string name);
    InputControl& addAxis(std::string name, bool resetEachFrame = false);
    // The vector, its "x" and "y", and with directions its "up", "down", "left" and "right" too.
    InputControl& addVector2(const std::string& name, bool resetEachFrame, bool withDirections);
    void addAlias(std::string_view alias, InputControl& control);
    // For controls a device sets itself from other state.
    static void setReadOnly(InputControl& control) { control.writable_ = false; }
    static void writeDirect(InputControl& control, const InputValue& value) {
        control.write(value, false);
    }

    float slot(std::uint16_t index, bool previous) const;
    void setSlot(std::uint16_t index, float value);
    bool resetsEachFrame(std::uint16_t index) const;

    // Touch state for touch controls; devices without touches have none.
    virtual const TouchState* touch(std::uint16_t index, bool previous) const;
    // Start of an update: keeps the current state as the previous one and zeroes the deltas.
    virtual void beginUpdate();
    // After the update's events were applied.
    virtual void endUpdate(const InputSystem& input);

  private:
    friend class InputSystem;
    friend class InputControl;

    DeviceLayout layout_;
    std::string name_;
    int id_ = 0;
    bool virtual_ = false;
    std::vector<std::unique_ptr<InputControl>> controls_;
    std::unordered_map<std::string, InputControl*> byName_;  // lower-case names and aliases
    std::vector<float> current_;
    std::vector<float> previous_;
    std::vector<std::uint16_t> resetSlots_;
};

}  // namespace engine
