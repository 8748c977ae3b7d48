#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/input/gamepad.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/pointer.hpp"
#include "engine/input/touch.hpp"
#include "engine/input/touchscreen.hpp"

namespace engine {

class InputSystem;

// Feeds devices: polled at the start of every input update to queue what happened since the last
// one. The scripted back end plays timed events; the desktop one reads the window's devices.
class InputBackend {
  public:
    virtual ~InputBackend() = default;
    virtual void poll(InputSystem& input) = 0;
};

// The engine's input: owns devices and back ends, and once per frame (the ReadInput phase) applies
// the events queued since the last frame, tracks touches, and evaluates the enabled actions,
// raising their notifications. One at a time, main thread only; it leaves the frame when
// destroyed.
class InputSystem {
  public:
    explicit InputSystem(Runtime& runtime);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem();

    static InputSystem& current();
    static bool exists();

    // Devices. A device is "current" for its kind once it is added or used, as the one polling
    // reads.
    template <class T>
    T& addDevice(std::string name, bool isVirtual = false) {
        static_assert(std::is_base_of_v<InputDevice, T>);
        auto device = std::make_unique<T>(std::move(name));
        T& added = *device;
        adopt(std::move(device), isVirtual);
        return added;
    }
    void removeDevice(InputDevice& device);
    std::size_t deviceCount() const { return devices_.size(); }
    InputDevice& device(std::size_t index) const { return *devices_[index]; }
    InputDevice* findDevice(std::string_view name) const;
    InputDevice* deviceById(int id) const;
    Keyboard* keyboard() const;
    Mouse* mouse() const;
    Gamepad* gamepad() const;
    Touchscreen* touchscreen() const;
    Pointer* pointer() const;
    // Bumped whenever a device comes or goes, so bindings know to look again.
    std::uint64_t deviceVersion() const { return deviceVersion_; }

    // Every control of every device matching the path, in device order.
    std::vector<InputControl*> findControls(std::string_view path) const;
    InputControl* findControl(std::string_view path) const;

    // Back ends, owned here and destroyed before the devices.
    template <class T, class... Args>
    T& addBackend(Args&&... args) {
        auto backend = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& added = *backend;
        backends_.push_back(std::move(backend));
        return added;
    }
    void removeBackend(InputBackend& backend);

    // Changes queued for the next update, applied in order. A write that would undo, within the
    // same update, a change made to the same control waits for the update after, with everything
    // queued behind it.
    void queueWrite(InputControl& control, float value);
    void queueWrite(InputControl& control, Vector2 value);
    void queueAdd(InputControl& control, Vector2 delta);  // deltas add up within a frame
    void queueKey(Keyboard& keyboard, Key key, bool down);
    void queueMouseButton(Mouse& mouse, MouseButton button, bool down);
    // Moves the pointer to `position`; `delta` is the movement (relative, as reported while the
    // cursor is locked, when the position stays where it was).
    void queueMouseMotion(Mouse& mouse, Vector2 position, Vector2 delta);
    void queueScroll(Mouse& mouse, Vector2 notches);
    // `fingerId` is the back end's own id of the finger; Moved, Ended and Canceled find the
    // touch that finger began.
    void queueTouch(Touchscreen& screen, std::int64_t fingerId, TouchPhase phase, Vector2 position);

    // On-screen controls write here: the control of that path on a virtual device of the path's
    // layout (made on first use), as if a real device had changed. False, with an error logged,
    // when the path is malformed, names no control, or the control cannot take the value.
    bool writeControl(std::string_view path, float value);
    bool writeControl(std::string_view path, Vector2 value);
    InputDevice* virtualDevice(DeviceLayout layout) const;

    // One input update; the frame calls it in its ReadInput phase.
    void update();
    // Real-time seconds at the current update: touch timing must not stop with the game's time.
    double time() const { return time_; }
    std::uint64_t updateCount() const { return updateCount_; }

    const TouchSettings& touchSettings() const { return touchSettings_; }
    void setTouchSettings(const TouchSettings& settings) { touchSettings_ = settings; }
    // This update's touches of every touchscreen (see EnhancedTouch).
    const std::vector<TouchState>& touches() const { return touches_; }

    // Polling of the current keyboard and mouse; no device reads as nothing held.
    bool keyHeld(Key key) const;
    bool keyPressedThisFrame(Key key) const;
    bool keyReleasedThisFrame(Key key) const;
    bool mouseButtonHeld(MouseButton button) const;
    bool mouseButtonPressedThisFrame(MouseButton button) const;
    bool mouseButtonReleasedThisFrame(MouseButton button) const;
    Vector2 mousePosition() const;
    Vector2 mouseDelta() const;
    Vector2 mouseScroll() const;
    // Named axes of the old style: "Mouse X" and "Mouse Y" (the mouse delta scaled by
    // MOUSE_AXIS_SCALE), "Mouse ScrollWheel" (notches scaled the same), "Horizontal" and
    // "Vertical" (arrow keys or WASD, and the left stick, in -1..1). An unknown name reads 0, with
    // one error logged per name.
    static constexpr float MOUSE_AXIS_SCALE = 0.1f;
    float axis(std::string_view name) const;

  private:
    struct ControlEvent {
        int deviceId;
        std::size_t control;
        InputValue value;
        bool accumulate;
    };
    struct TouchEvent {
        int deviceId;
        std::int64_t fingerId;
        TouchPhase phase;
        Vector2 position;
    };
    using QueuedEvent = std::variant<ControlEvent, TouchEvent>;

    void adopt(std::unique_ptr<InputDevice> device, bool isVirtual);
    void markUsed(InputDevice& device);
    template <class T>
    T* currentOf(DeviceLayout layout) const;
    void queueControl(InputControl& control, InputValue value, bool accumulate);
    bool writeByPath(std::string_view path, InputValue value);
    // False when the event has to wait for the next update.
    bool apply(const QueuedEvent& event);

    Runtime* runtime_;
    Runtime::HookId hook_ = 0;
    std::vector<std::unique_ptr<InputBackend>> backends_;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    std::vector<InputDevice*> recent_;  // most recently added or used last
    std::vector<QueuedEvent> queue_;
    std::vector<QueuedEvent> processing_;
    std::vector<TouchState> touches_;
    TouchSettings touchSettings_;
    mutable std::set<std::string, std::less<>> unknownAxes_;
    std::uint64_t deviceVersion_ = 1;
    std::uint64_t updateCount_ = 0;
    double time_ = 0.0;
    int nextDeviceId_ = 1;
};

}  // namespace engine
