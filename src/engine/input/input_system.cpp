/*
 * Turns queued input events into device state once per frame and answers queries about that state.
 * Back ends and on-screen controls add events to one queue; update() applies them in order, stops
 * at the first that has to wait, then finishes the devices, gathers touches and evaluates actions.
 * Devices are owned in the order they were added, while a second list of plain pointers orders
 * them by last use and decides which one the polling functions read. Events name devices by id, so
 * a device may go while events for it are still queued.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/input_action.hpp"

namespace engine {

namespace {

// Set by the first system and cleared by that system's destructor; a system built meanwhile never
// becomes current.
InputSystem* currentSystem = nullptr;
// Never reset: versions and ids must not repeat across systems, or bindings resolved against an
// earlier system's devices would pass for current.
std::uint64_t versionCounter = 0;
// Incremented before use, so the first device gets 1 and 0 stays free for a device outside any
// system.
int deviceIdCounter = 0;

std::string_view valueTypeName(const InputValue& value) {
    if (std::holds_alternative<float>(value)) {
        return "float";
    }
    if (std::holds_alternative<Vector2>(value)) {
        return "Vector2";
    }
    return std::holds_alternative<TouchState>(value) ? "TouchState" : "nothing";
}

}  // namespace

InputSystem::InputSystem(Runtime& runtime) : runtime_(&runtime) {
    // Returning here leaves the new system without a hook, so the frame never updates it, and its
    // destructor finds it is not the current one and does nothing.
    if (currentSystem) {
        Log::error(
            "input: only one input system may exist at a time; the new one reads no devices and "
            "the current one stays");
        return;
    }
    currentSystem = this;
    deviceVersion_ = ++versionCounter;
    hook_ = runtime.addHook(FramePhase::ReadInput, [this] { update(); });
}

InputSystem::~InputSystem() {
    if (currentSystem != this) {
        return;
    }
    // The runtime may be gone or replaced by now, so the stored pointer is used only when it is
    // still the current runtime.
    if (Runtime::exists() && &Runtime::current() == runtime_) {
        runtime_->removeHook(hook_);
    }
    // Back ends go first, last added first, while the devices still exist. Left to the members'
    // own destruction, devices_ would go before backends_, as it is declared later.
    while (!backends_.empty()) {
        backends_.pop_back();
    }
    recent_.clear();
    devices_.clear();
    ++versionCounter;
    currentSystem = nullptr;
}

InputSystem& InputSystem::current() {
    if (!currentSystem) {
        // Nothing to give and no way back: callers that may run without one ask exists() first.
        Log::error("input: InputSystem::current() called while no input system exists");
        std::abort();
    }
    return *currentSystem;
}

bool InputSystem::exists() {
    return currentSystem != nullptr;
}

void InputSystem::adopt(std::unique_ptr<InputDevice> device, bool isVirtual) {
    // The id has to be set before an event for this device is queued, since the event copies it.
    device->id_ = ++deviceIdCounter;
    device->virtual_ = isVirtual;
    // A virtual device becomes the current one of its kind only once something is written to it.
    recent_.insert(isVirtual ? recent_.begin() : recent_.end(), device.get());
    devices_.push_back(std::move(device));
    deviceVersion_ = ++versionCounter;
}

void InputSystem::removeDevice(InputDevice& device) {
    // The plain pointer is dropped before the device is destroyed, or currentOf would read a dead
    // object. The caller's reference is invalid after this call.
    std::erase(recent_, &device);
    std::erase_if(devices_, [&device](const auto& owned) { return owned.get() == &device; });
    deviceVersion_ = ++versionCounter;
}

InputDevice* InputSystem::findDevice(std::string_view name) const {
    // Unlike control names, device names are compared with case; of two equal names the device
    // added first is found.
    for (const auto& device : devices_) {
        if (device->name() == name) {
            return device.get();
        }
    }
    return nullptr;
}

InputDevice* InputSystem::deviceById(int id) const {
    for (const auto& device : devices_) {
        if (device->id() == id) {
            return device.get();
        }
    }
    return nullptr;
}

template <class T>
T* InputSystem::currentOf(DeviceLayout layout) const {
    // Walks from the most recently used device back. The cast is unchecked, so a device whose
    // layout matches must really be a T.
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if ((*it)->matches(layout)) {
            return static_cast<T*>(*it);
        }
    }
    return nullptr;
}

Keyboard* InputSystem::keyboard() const {
    return currentOf<Keyboard>(DeviceLayout::Keyboard);
}
Mouse* InputSystem::mouse() const {
    return currentOf<Mouse>(DeviceLayout::Mouse);
}
Gamepad* InputSystem::gamepad() const {
    return currentOf<Gamepad>(DeviceLayout::Gamepad);
}
Touchscreen* InputSystem::touchscreen() const {
    return currentOf<Touchscreen>(DeviceLayout::Touchscreen);
}
Pointer* InputSystem::pointer() const {
    return currentOf<Pointer>(DeviceLayout::Pointer);
}

void InputSystem::markUsed(InputDevice& device) {
    if (!recent_.empty() && recent_.back() == &device) {
        return;
    }
    // Erasing before appending keeps each device in the list once; the others keep their relative
    // order.
    std::erase(recent_, &device);
    recent_.push_back(&device);
}

std::vector<InputControl*> InputSystem::findControls(std::string_view path) const {
    std::vector<InputControl*> found;
    const Result<ControlPath> parsed = ControlPath::parse(path);
    // A malformed path or unknown layout gives an empty list and logs nothing here; writeByPath is
    // the one that reports bad paths.
    if (!parsed) {
        return found;
    }
    const std::optional<DeviceLayout> layout = parseDeviceLayout(parsed->layout);
    if (!layout) {
        return found;
    }
    for (const auto& device : devices_) {
        if (device->matches(*layout)) {
            if (InputControl* control = device->findControl(parsed->control)) {
                found.push_back(control);
            }
        }
    }
    return found;
}

InputControl* InputSystem::findControl(std::string_view path) const {
    // The first match in the order devices were added, not the most recently used one.
    const std::vector<InputControl*> found = findControls(path);
    return found.empty() ? nullptr : found.front();
}

void InputSystem::removeBackend(InputBackend& backend) {
    std::erase_if(backends_, [&backend](const auto& owned) { return owned.get() == &backend; });
}

void InputSystem::queueControl(InputControl& control, InputValue value, bool accumulate) {
    if (!control.accepts(value)) {
        Log::errorf("input: '{}' on '{}' cannot take a {} value", control.path(),
                    control.device().name(), valueTypeName(value));
        return;
    }
    // The dead zone is applied to whole stick vectors as they are queued, so the stored state is
    // already filtered. Writes to a single axis such as "leftStick/x" pass unchanged.
    if (control.device().layout() == DeviceLayout::Gamepad && !accumulate &&
        (control.name() == "leftStick" || control.name() == "rightStick")) {
        if (const Vector2* stick = std::get_if<Vector2>(&value)) {
            value = Gamepad::applyDeadZone(
                *stick, static_cast<const Gamepad&>(control.device()).stickDeadZone());
        }
    }
    // Id and index stay harmless if the device is removed before the next update; a pointer would
    // not.
    queue_.push_back(ControlEvent{control.device().id(), control.index(), value, accumulate});
}

void InputSystem::queueWrite(InputControl& control, float value) {
    queueControl(control, value, false);
}

void InputSystem::queueWrite(InputControl& control, Vector2 value) {
    queueControl(control, value, false);
}

void InputSystem::queueAdd(InputControl& control, Vector2 delta) {
    queueControl(control, delta, true);
}

void InputSystem::queueKey(Keyboard& keyboard, Key key, bool down) {
    queueControl(keyboard.key(key), down ? 1.0f : 0.0f, false);
}

void InputSystem::queueMouseButton(Mouse& mouse, MouseButton button, bool down) {
    queueControl(mouse.button(button), down ? 1.0f : 0.0f, false);
}

void InputSystem::queueMouseMotion(Mouse& mouse, Vector2 position, Vector2 delta) {
    // A locked cursor stays where it is; the game still sees the movement.
    if (Cursor::lockState() != CursorLockMode::Locked) {
        queueControl(mouse.position(), position, false);
    }
    // Queued as an addition, so motions of (3, 0) and (2, 0) in one update both count and make (5,
    // 0).
    queueControl(mouse.delta(), delta, true);
}

void InputSystem::queueScroll(Mouse& mouse, Vector2 notches) {
    queueControl(mouse.scroll(), notches, true);
}

void InputSystem::queueTouch(Touchscreen& screen, std::int64_t fingerId, TouchPhase phase,
                             Vector2 position) {
    if (phase == TouchPhase::None || phase == TouchPhase::Stationary) {
        Log::errorf("input: a touch event cannot have the phase {}", toString(phase));
        return;
    }
    queue_.push_back(TouchEvent{screen.id(), fingerId, phase, position});
}

InputDevice* InputSystem::virtualDevice(DeviceLayout layout) const {
    for (const auto& device : devices_) {
        // Compares the exact layout rather than using matches(), so a path for one layout never
        // lands on a virtual device of another.
        if (device->isVirtual() && device->layout() == layout) {
            return device.get();
        }
    }
    return nullptr;
}

bool InputSystem::writeByPath(std::string_view path, InputValue value) {
    // This check comes first because the code below dereferences the parsed path, the layout and
    // the found control without testing them.
    if (Result<void> known = checkControlPath(path); !known) {
        Log::errorf("input: cannot write to {}", known.error());
        return false;
    }
    const Result<ControlPath> parsed = ControlPath::parse(path);
    const DeviceLayout layout = *parseDeviceLayout(parsed->layout);
    InputDevice* device = virtualDevice(layout);
    // A new device is held here until the value is accepted, so a refused write adds no device and
    // does not change the device version.
    std::unique_ptr<InputDevice> made;
    if (!device) {
        const std::string name = "Virtual " + std::string(toString(layout));
        switch (layout) {
            case DeviceLayout::Keyboard:
                made = std::make_unique<Keyboard>(name);
                break;
            case DeviceLayout::Pointer:
                made = std::make_unique<Pointer>(name);
                break;
            case DeviceLayout::Mouse:
                made = std::make_unique<Mouse>(name);
                break;
            case DeviceLayout::Gamepad:
                made = std::make_unique<Gamepad>(name);
                break;
            case DeviceLayout::Touchscreen:
                made = std::make_unique<Touchscreen>(name);
                break;
        }
        device = made.get();
    }
    InputControl& control = *device->findControl(parsed->control);
    if (!control.accepts(value)) {
        if (!control.writable()) {
            Log::errorf("input: cannot write to '{}': it follows other state", std::string(path));
        } else {
            Log::errorf("input: cannot write a {} to '{}', a {} control", valueTypeName(value),
                        std::string(path), toString(control.type()));
        }
        return false;
    }
    if (made) {
        // Must come before queueControl: adopt gives the device its id, and an event queued
        // earlier would carry 0 and find no device. The control reference stays valid, as only
        // ownership moves.
        adopt(std::move(made), true);
    }
    queueControl(control, value, false);
    return true;
}

bool InputSystem::writeControl(std::string_view path, float value) {
    return writeByPath(path, value);
}

bool InputSystem::writeControl(std::string_view path, Vector2 value) {
    return writeByPath(path, value);
}

bool InputSystem::apply(const QueuedEvent& event) {
    if (const auto* change = std::get_if<ControlEvent>(&event)) {
        InputDevice* device = deviceById(change->deviceId);
        if (!device) {
            return true;  // removed since
        }
        InputControl& control = device->control(change->control);
        // A button pressed and released between two frames arrives as 1, then 0. The 1 is applied,
        // the 0 would undo it and returns false, so the press is seen for one update. Deltas never
        // wait here.
        if (!change->accumulate && control.writeUndoesChange(change->value)) {
            return false;
        }
        control.write(change->value, change->accumulate);
        markUsed(*device);
        return true;
    }
    const auto& touch = std::get<TouchEvent>(event);
    // Null both for a removed device and for one that is not a touchscreen; the event is then
    // dropped by returning true, since false would hold up the queue.
    auto* screen = dynamic_cast<Touchscreen*>(deviceById(touch.deviceId));
    if (!screen) {
        return true;
    }
    if (!screen->applyTouch(touch.fingerId, touch.phase, touch.position, time_, touchSettings_)) {
        return false;
    }
    markUsed(*screen);
    return true;
}

void InputSystem::update() {
    // Read once, so all touches applied in this update share one time.
    time_ = Time::realtimeSinceStartup();
    ++updateCount_;
    for (const auto& device : devices_) {
        device->beginUpdate();
    }
    // Indexing keeps the loop valid if a poll adds a back end and the vector reallocates.
    for (std::size_t i = 0; i < backends_.size(); ++i) {
        backends_[i]->poll(*this);
    }

    processing_.clear();
    // After the swap, anything queued while events are applied goes into queue_ and cannot disturb
    // the list being walked.
    std::swap(processing_, queue_);
    std::size_t applied = 0;
    // With press A, release A, press B queued, the first is applied and the release stops the loop
    // at 1. Press B waits too, which keeps the order.
    while (applied < processing_.size() && apply(processing_[applied])) {
        ++applied;
    }
    // What has to wait goes ahead of anything queued meanwhile.
    queue_.insert(queue_.begin(), processing_.begin() + static_cast<std::ptrdiff_t>(applied),
                  processing_.end());

    touches_.clear();
    for (const auto& device : devices_) {
        // Runs before the touches are collected, so the list shows each screen's finished state.
        device->endUpdate(*this);
        if (const auto* screen = dynamic_cast<const Touchscreen*>(device.get())) {
            screen->collectActiveTouches(touches_);
        }
    }
    // Last, so actions see the devices after all of this update's changes.
    InputAction::evaluateEnabled(*this);
}

bool InputSystem::keyHeld(Key key) const {
    const Keyboard* board = keyboard();
    // Asks only the most recently used keyboard; a key held on another one does not count.
    return board && board->key(key).isPressed();
}

bool InputSystem::keyPressedThisFrame(Key key) const {
    const Keyboard* board = keyboard();
    return board && board->key(key).wasPressedThisFrame();
}

bool InputSystem::keyReleasedThisFrame(Key key) const {
    const Keyboard* board = keyboard();
    return board && board->key(key).wasReleasedThisFrame();
}

bool InputSystem::mouseButtonHeld(MouseButton button) const {
    const Mouse* m = mouse();
    return m && m->button(button).isPressed();
}

bool InputSystem::mouseButtonPressedThisFrame(MouseButton button) const {
    const Mouse* m = mouse();
    return m && m->button(button).wasPressedThisFrame();
}

bool InputSystem::mouseButtonReleasedThisFrame(MouseButton button) const {
    const Mouse* m = mouse();
    return m && m->button(button).wasReleasedThisFrame();
}

Vector2 InputSystem::mousePosition() const {
    const Mouse* m = mouse();
    return m ? m->position().readVector2() : Vector2{};
}

Vector2 InputSystem::mouseDelta() const {
    const Mouse* m = mouse();
    return m ? m->delta().readVector2() : Vector2{};
}

Vector2 InputSystem::mouseScroll() const {
    const Mouse* m = mouse();
    return m ? m->scroll().readVector2() : Vector2{};
}

float InputSystem::axis(std::string_view name) const {
    // Either key gives 1 and both together still give 1, so holding D and the right arrow does not
    // double.
    const auto keys = [this](Key a, Key b) { return keyHeld(a) || keyHeld(b) ? 1.0f : 0.0f; };
    const Gamepad* pad = gamepad();
    const Vector2 stick = pad ? pad->leftStick().readVector2() : Vector2{};
    if (name == "Mouse X") {
        return mouseDelta().x * MOUSE_AXIS_SCALE;
    }
    if (name == "Mouse Y") {
        return mouseDelta().y * MOUSE_AXIS_SCALE;
    }
    if (name == "Mouse ScrollWheel") {
        return mouseScroll().y * MOUSE_AXIS_SCALE;
    }
    if (name == "Horizontal") {
        // D with the stick at 0.5 sums to 1.5 and is clamped to 1; D and A together cancel,
        // leaving the stick alone.
        const float value = keys(Key::D, Key::RightArrow) - keys(Key::A, Key::LeftArrow) + stick.x;
        return std::clamp(value, -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        const float value = keys(Key::W, Key::UpArrow) - keys(Key::S, Key::DownArrow) + stick.y;
        return std::clamp(value, -1.0f, 1.0f);
    }
    // insert reports true only the first time a name is added, which limits the error to one per
    // name.
    if (unknownAxes_.insert(std::string(name)).second) {
        Log::errorf("input: no axis named '{}'", std::string(name));
    }
    return 0.0f;
}

}  // namespace engine
