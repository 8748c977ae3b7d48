#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

// Timed input events, as a player would make them: what happens at which input frame (0 is the
// first update after the script starts playing) or after how many seconds of real time. Built in
// code with the calls below, or read from JSON:
//   {"events": [{"frame": 0, "type": "keyDown", "key": "w"},
//               {"time": 0.5, "type": "touchBegin", "finger": 0, "position": [100, 200]}]}
// Types and their fields: keyDown/keyUp (key), mouseMoveTo (position), mouseMoveBy (delta),
// mouseButtonDown/mouseButtonUp (button: left, right, middle, forward, back), scroll (delta),
// stick (stick: left or right, value [x, y]), gamepadButtonDown/gamepadButtonUp (button: a
// gamepad control name such as "buttonSouth" or "dpad/down"; value 0..1 optional for down),
// touchBegin/touchMove (finger, position), touchEnd (finger, position optional), touchCancel
// (finger), write (path, value: a number or [x, y]; through the virtual devices).
class InputScript {
  public:
    // Events added from here on happen in this input frame, or this many seconds in.
    InputScript& atFrame(std::uint64_t frame);
    InputScript& atTime(double seconds);

    InputScript& keyDown(Key key);
    InputScript& keyUp(Key key);
    InputScript& mouseMoveTo(Vector2 position);
    InputScript& mouseMoveBy(Vector2 delta);
    InputScript& mouseButtonDown(MouseButton button);
    InputScript& mouseButtonUp(MouseButton button);
    InputScript& scroll(Vector2 notches);
    InputScript& stick(GamepadStick stick, Vector2 value);
    InputScript& gamepadButtonDown(GamepadButton button, float value = 1.0f);
    InputScript& gamepadButtonUp(GamepadButton button);
    InputScript& touchBegin(int finger, Vector2 position);
    InputScript& touchMove(int finger, Vector2 position);
    // Ends where the finger last was.
    InputScript& touchEnd(int finger);
    InputScript& touchEnd(int finger, Vector2 position);
    InputScript& touchCancel(int finger);
    InputScript& write(std::string path, float value);
    InputScript& write(std::string path, Vector2 value);

    static Result<InputScript> fromJson(std::string_view text);

    std::size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }

  private:
    friend class ScriptedInput;

    enum class Kind : std::uint8_t {
        KeyDown,
        KeyUp,
        MouseMoveTo,
        MouseMoveBy,
        MouseButtonDown,
        MouseButtonUp,
        Scroll,
        Stick,
        GamepadButton,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchEndInPlace,
        TouchCancel,
        WriteFloat,
        WriteVector,
    };
    struct Step {
        bool byTime = false;
        std::uint64_t frame = 0;
        double time = 0.0;
        Kind kind = Kind::KeyDown;
        Key key = Key::Space;
        MouseButton mouseButton = MouseButton::Left;
        GamepadButton gamepadButton = GamepadButton::South;
        GamepadStick stick = GamepadStick::Left;
        int finger = 0;
        Vector2 vector;
        float value = 0.0f;
        std::string path;
    };

    InputScript& add(Step step);

    bool byTime_ = false;
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    std::vector<Step> steps_;
};

// The headless back end: its own keyboard, mouse, gamepad and touchscreen, driven by scripts.
class ScriptedInput : public InputBackend {
  public:
    explicit ScriptedInput(InputSystem& input, InputScript script = {});
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;
    ~ScriptedInput() override;

    // Replaces what is left of the current script; frame 0 is the next input update.
    void play(InputScript script);
    bool finished() const { return next_ >= script_.steps_.size(); }

    Keyboard& keyboard() const { return *keyboard_; }
    Mouse& mouse() const { return *mouse_; }
    Gamepad& gamepad() const { return *gamepad_; }
    Touchscreen& touchscreen() const { return *touchscreen_; }

    void poll(InputSystem& input) override;

  private:
    void perform(const InputScript::Step& step);

    InputSystem* input_;
    Keyboard* keyboard_;
    Mouse* mouse_;
    Gamepad* gamepad_;
    Touchscreen* touchscreen_;
    InputScript script_;
    std::vector<bool> done_;
    std::size_t next_ = 0;  // steps before it are all done
    bool started_ = false;
    std::uint64_t startUpdate_ = 0;
    double startTime_ = 0.0;
    Vector2 mousePosition_;
    std::unordered_map<int, Vector2> fingers_;  // where each scripted finger last was
};

}  // namespace engine
