/*
 * Turns a list of timed input steps into events queued on a keyboard, mouse, gamepad and
 * touchscreen that it registers for itself. Steps are gathered either by chained builder calls or
 * by parsing JSON, which goes through those same calls, and each one takes the frame or time that
 * was current when it was added. Polling once per input update measures how far the script has run
 * and performs every step that has come due, in the order written. The last mouse and finger
 * positions are kept between steps, since some steps give only a movement or no position at all.
 */
#include "engine/input/scripted_input.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Slack in seconds for steps due by time, so rounding in a summed clock does not push a step into
// the next update. Ten additions of 0.1 give 0.9999999999999999, which would miss a step set for
// 1.0 without it.
constexpr double TIME_TOLERANCE = 1e-6;

// Carries a message about one bad part of a script from the helpers below up to fromJson, which
// catches it and returns it as an Error.
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// Returns a reference into the event, so the parsed document has to outlive its use. The `where`
// text, such as "events[3]", starts each message so the author can find the entry.
const json& member(const json& event, const char* key, const std::string& where) {
    const auto found = event.find(key);
    if (found == event.end()) {
        throw ScriptError(where + ": missing '" + key + "'");
    }
    return *found;
}

std::string stringMember(const json& event, const char* key, const std::string& where) {
    const json& value = member(event, key, where);
    if (!value.is_string()) {
        throw ScriptError(where + ": '" + key + "' must be a string");
    }
    return value.get<std::string>();
}

// Takes whole numbers as well as fractions, so 1 and 1.0 both pass, and narrows the result to
// float.
float numberMember(const json& event, const char* key, const std::string& where) {
    const json& value = member(event, key, where);
    if (!value.is_number()) {
        throw ScriptError(where + ": '" + key + "' must be a number");
    }
    return value.get<float>();
}

Vector2 toVector(const json& value, const char* key, const std::string& where) {
    // The order of these tests matters: indexing a const JSON array past its end is undefined, so
    // the type and size are settled before the elements are looked at.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw ScriptError(where + ": '" + key + "' must be [x, y]");
    }
    return {value[0].get<float>(), value[1].get<float>()};
}

Vector2 vectorMember(const json& event, const char* key, const std::string& where) {
    return toVector(member(event, key, where), key, where);
}

int fingerMember(const json& event, const std::string& where) {
    const json& value = member(event, "finger", where);
    // The JSON library stores 1.0 as a floating-point number, so it is refused here while 1 is
    // accepted. Negative whole numbers pass this test.
    if (!value.is_number_integer()) {
        throw ScriptError(where + ": 'finger' must be a whole number");
    }
    return value.get<int>();
}

Key keyMember(const json& event, const std::string& where) {
    const std::string name = stringMember(event, "key", where);
    const std::optional<Key> key = parseKey(name);
    if (!key) {
        throw ScriptError(where + ": no key named '" + name + "'");
    }
    return *key;
}

MouseButton mouseButtonMember(const json& event, const std::string& where) {
    const std::string name = stringMember(event, "button", where);
    constexpr std::pair<std::string_view, MouseButton> names[] = {
        {"left", MouseButton::Left},     {"right", MouseButton::Right},
        {"middle", MouseButton::Middle}, {"forward", MouseButton::Forward},
        {"back", MouseButton::Back},
    };
    for (const auto& [text, button] : names) {
        // Names match without regard to case, so "Left" and "left" give the same button.
        if (equalsIgnoreCase(text, name)) {
            return button;
        }
    }
    throw ScriptError(where + ": no mouse button '" + name + "'");
}

GamepadButton gamepadButtonMember(const json& event, const std::string& where) {
    const std::string name = stringMember(event, "button", where);
    // Goes through the enum by number and compares each button's control name, so a new button
    // needs no table here. This relies on the enumerators running from 0 to GAMEPAD_BUTTON_COUNT -
    // 1 without gaps.
    for (std::size_t i = 0; i < GAMEPAD_BUTTON_COUNT; ++i) {
        const auto button = static_cast<GamepadButton>(i);
        if (equalsIgnoreCase(controlName(button), name)) {
            return button;
        }
    }
    throw ScriptError(where + ": no gamepad button '" + name + "'");
}

}  // namespace

// ---- InputScript ----

InputScript& InputScript::atFrame(std::uint64_t frame) {
    // Only moves the cursor that add() copies into later steps; steps already added keep their
    // timing. In atFrame(5).keyDown(a).atFrame(8).keyUp(a) the press is at 5 and the release at 8.
    byTime_ = false;
    frame_ = frame;
    return *this;
}

InputScript& InputScript::atTime(double seconds) {
    byTime_ = true;
    time_ = seconds;
    return *this;
}

// Every builder call ends here. The step's timing is overwritten from the cursor, so callers fill
// in only the kind and its data. Without an earlier atFrame or atTime the step lands on frame 0.
InputScript& InputScript::add(Step step) {
    step.byTime = byTime_;
    step.frame = frame_;
    step.time = time_;
    steps_.push_back(std::move(step));
    return *this;
}

InputScript& InputScript::keyDown(Key key) {
    Step step;
    step.kind = Kind::KeyDown;
    step.key = key;
    return add(std::move(step));
}

InputScript& InputScript::keyUp(Key key) {
    Step step;
    step.kind = Kind::KeyUp;
    step.key = key;
    return add(std::move(step));
}

InputScript& InputScript::mouseMoveTo(Vector2 position) {
    Step step;
    step.kind = Kind::MouseMoveTo;
    step.vector = position;
    return add(std::move(step));
}

InputScript& InputScript::mouseMoveBy(Vector2 delta) {
    Step step;
    step.kind = Kind::MouseMoveBy;
    step.vector = delta;
    return add(std::move(step));
}

InputScript& InputScript::mouseButtonDown(MouseButton button) {
    Step step;
    step.kind = Kind::MouseButtonDown;
    step.mouseButton = button;
    return add(std::move(step));
}

InputScript& InputScript::mouseButtonUp(MouseButton button) {
    Step step;
    step.kind = Kind::MouseButtonUp;
    step.mouseButton = button;
    return add(std::move(step));
}

InputScript& InputScript::scroll(Vector2 notches) {
    Step step;
    step.kind = Kind::Scroll;
    step.vector = notches;
    return add(std::move(step));
}

InputScript& InputScript::stick(GamepadStick stick, Vector2 value) {
    Step step;
    step.kind = Kind::Stick;
    step.stick = stick;
    step.vector = value;
    return add(std::move(step));
}

InputScript& InputScript::gamepadButtonDown(GamepadButton button, float value) {
    Step step;
    step.kind = Kind::GamepadButton;
    step.gamepadButton = button;
    step.value = value;
    return add(std::move(step));
}

// A release is the same kind of step as a press, with value 0, so there is no separate kind for it
// to handle when performed.
InputScript& InputScript::gamepadButtonUp(GamepadButton button) {
    return gamepadButtonDown(button, 0.0f);
}

InputScript& InputScript::touchBegin(int finger, Vector2 position) {
    Step step;
    step.kind = Kind::TouchBegin;
    step.finger = finger;
    step.vector = position;
    return add(std::move(step));
}

InputScript& InputScript::touchMove(int finger, Vector2 position) {
    Step step;
    step.kind = Kind::TouchMove;
    step.finger = finger;
    step.vector = position;
    return add(std::move(step));
}

InputScript& InputScript::touchEnd(int finger) {
    Step step;
    // The script does not track fingers, so this kind carries no position; the player looks up the
    // finger's last one when the step runs.
    step.kind = Kind::TouchEndInPlace;
    step.finger = finger;
    return add(std::move(step));
}

InputScript& InputScript::touchEnd(int finger, Vector2 position) {
    Step step;
    step.kind = Kind::TouchEnd;
    step.finger = finger;
    step.vector = position;
    return add(std::move(step));
}

InputScript& InputScript::touchCancel(int finger) {
    Step step;
    step.kind = Kind::TouchCancel;
    step.finger = finger;
    return add(std::move(step));
}

InputScript& InputScript::write(std::string path, float value) {
    Step step;
    step.kind = Kind::WriteFloat;
    step.path = std::move(path);
    step.value = value;
    return add(std::move(step));
}

InputScript& InputScript::write(std::string path, Vector2 value) {
    Step step;
    step.kind = Kind::WriteVector;
    step.path = std::move(path);
    step.vector = value;
    return add(std::move(step));
}

// Reads the events in list order and replays each through the builder calls. The first bad event
// ends the parse with an Error, so a caller gets a whole script or none.
Result<InputScript> InputScript::fromJson(std::string_view text) {
    // Scripts come from files too (--input-script): held to the same nesting as content.
    Result<json> parsed = parseJsonText(text);
    if (!parsed) {
        return Error{"input script: " + parsed.error()};
    }
    try {
        const json root = std::move(*parsed);
        // The document is const, and reading an absent key of a const JSON object is undefined, so
        // contains() has to come before the lookup.
        if (!root.is_object() || !root.contains("events") || !root["events"].is_array()) {
            throw ScriptError("the top level must be an object with an 'events' list");
        }
        InputScript script;
        const json& events = root["events"];
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string where = "events[" + std::to_string(i) + "]";
            const json& event = events[i];
            if (!event.is_object()) {
                throw ScriptError(where + " must be an object");
            }
            const bool hasFrame = event.contains("frame");
            const bool hasTime = event.contains("time");
            // Equal flags mean both keys are present or both are absent, and either case is
            // refused. Each JSON event therefore states its own timing and inherits nothing from
            // the one before.
            if (hasFrame == hasTime) {
                throw ScriptError(where + ": give either 'frame' or 'time'");
            }
            if (hasFrame) {
                // Refuses -1 and also 2.0, which the JSON library holds as a floating-point
                // number.
                if (!event["frame"].is_number_unsigned()) {
                    throw ScriptError(where + ": 'frame' must be a whole number from 0");
                }
                script.atFrame(event["frame"].get<std::uint64_t>());
            } else {
                // The type is tested first because get<double>() throws on a non-number, which
                // would replace this message with the library's own.
                if (!event["time"].is_number() || event["time"].get<double>() < 0.0) {
                    throw ScriptError(where + ": 'time' must be a number of seconds from 0");
                }
                script.atTime(event["time"].get<double>());
            }
            // Event types are compared exactly, including case, unlike the button names.
            const std::string type = stringMember(event, "type", where);
            if (type == "keyDown") {
                script.keyDown(keyMember(event, where));
            } else if (type == "keyUp") {
                script.keyUp(keyMember(event, where));
            } else if (type == "mouseMoveTo") {
                script.mouseMoveTo(vectorMember(event, "position", where));
            } else if (type == "mouseMoveBy") {
                script.mouseMoveBy(vectorMember(event, "delta", where));
            } else if (type == "mouseButtonDown") {
                script.mouseButtonDown(mouseButtonMember(event, where));
            } else if (type == "mouseButtonUp") {
                script.mouseButtonUp(mouseButtonMember(event, where));
            } else if (type == "scroll") {
                script.scroll(vectorMember(event, "delta", where));
            } else if (type == "stick") {
                const std::string side = stringMember(event, "stick", where);
                if (side != "left" && side != "right") {
                    throw ScriptError(where + ": 'stick' must be left or right");
                }
                script.stick(side == "left" ? GamepadStick::Left : GamepadStick::Right,
                             vectorMember(event, "value", where));
            } else if (type == "gamepadButtonDown") {
                const GamepadButton button = gamepadButtonMember(event, where);
                // A missing value means a full press of 1.0, matching the default of the builder
                // call.
                script.gamepadButtonDown(
                    button, event.contains("value") ? numberMember(event, "value", where) : 1.0f);
            } else if (type == "gamepadButtonUp") {
                script.gamepadButtonUp(gamepadButtonMember(event, where));
            } else if (type == "touchBegin") {
                script.touchBegin(fingerMember(event, where),
                                  vectorMember(event, "position", where));
            } else if (type == "touchMove") {
                script.touchMove(fingerMember(event, where),
                                 vectorMember(event, "position", where));
            } else if (type == "touchEnd") {
                const int finger = fingerMember(event, where);
                if (event.contains("position")) {
                    script.touchEnd(finger, vectorMember(event, "position", where));
                } else {
                    script.touchEnd(finger);
                }
            } else if (type == "touchCancel") {
                script.touchCancel(fingerMember(event, where));
            } else if (type == "write") {
                std::string path = stringMember(event, "path", where);
                const json& value = member(event, "value", where);
                // The JSON type picks the overload: a number writes a float, and anything else has
                // to be an [x, y] pair or toVector reports it.
                if (value.is_number()) {
                    script.write(std::move(path), value.get<float>());
                } else {
                    script.write(std::move(path), toVector(value, "value", where));
                }
            } else {
                throw ScriptError(where + ": unknown event type '" + type + "'");
            }
        }
        return script;
    } catch (const ScriptError& error) {
        return Error{std::string("input script: ") + error.what()};
    } catch (const json::exception& error) {
        // Catches what the JSON library itself throws during conversions, so those failures also
        // come back as an Error.
        return Error{std::string("input script: ") + error.what()};
    }
}

// ---- ScriptedInput ----

ScriptedInput::ScriptedInput(InputSystem& input, InputScript script)
    : input_(&input),
      keyboard_(&input.addDevice<Keyboard>("Scripted Keyboard")),
      mouse_(&input.addDevice<Mouse>("Scripted Mouse")),
      gamepad_(&input.addDevice<Gamepad>("Scripted Gamepad")),
      touchscreen_(&input.addDevice<Touchscreen>("Scripted Touchscreen")) {
    // Goes through play() so that done_ gets its size from the script. With an empty script,
    // finished() is true at once.
    play(std::move(script));
}

// Calls back into the input system, which must therefore outlive this object. The devices go in
// the reverse of the order they were added.
ScriptedInput::~ScriptedInput() {
    input_->removeDevice(*touchscreen_);
    input_->removeDevice(*gamepad_);
    input_->removeDevice(*mouse_);
    input_->removeDevice(*keyboard_);
}

// Queues nothing: keys or touches the old script left down are not released. The mouse and finger
// positions also carry over, so the next script's first mouseMoveTo measures its delta from where
// the last script left the mouse.
void ScriptedInput::play(InputScript script) {
    script_ = std::move(script);
    // One flag per step; poll indexes done_ and steps_ with the same number, so their sizes must
    // stay equal.
    done_.assign(script_.steps_.size(), false);
    next_ = 0;
    started_ = false;
}

void ScriptedInput::poll(InputSystem& input) {
    // The zero point is taken at the first poll, not in play(), so time passing between the two
    // does not count against the script.
    if (!started_) {
        started_ = true;
        startUpdate_ = input.updateCount();
        startTime_ = input.time();
    }
    const std::uint64_t frame = input.updateCount() - startUpdate_;
    const double elapsed = input.time() - startTime_;
    // Steps run in the order written; a step due by time may come before one written earlier.
    for (std::size_t i = next_; i < script_.steps_.size(); ++i) {
        // This refers into script_, so play() must not be called while a step is being performed.
        const InputScript::Step& step = script_.steps_[i];
        // Comparing with >= lets a late step still run: one set for frame 3 is performed at frame
        // 5 if no poll came in between.
        const bool due = step.byTime ? elapsed + TIME_TOLERANCE >= step.time : frame >= step.frame;
        // The flag keeps a step from running twice when it lies beyond one that is still waiting,
        // since next_ cannot move past the waiting one.
        if (!done_[i] && due) {
            done_[i] = true;
            perform(step);
        }
    }
    // Skips only the unbroken run of finished steps. With step 0 at frame 10 and step 1 at time 0,
    // the first poll performs step 1 and leaves next_ at 0; at frame 10 step 0 runs and next_ goes
    // to 2, which makes finished() true.
    while (next_ < done_.size() && done_[next_]) {
        ++next_;
    }
}

// Events go to the system given at construction, while poll reads its clock from its argument, so
// both should be the same system.
void ScriptedInput::perform(const InputScript::Step& step) {
    using Kind = InputScript::Kind;
    InputSystem& input = *input_;
    switch (step.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            input.queueKey(*keyboard_, step.key, step.kind == Kind::KeyDown);
            break;
        case Kind::MouseMoveTo: {
            // The delta has to be taken before the stored position is replaced. Moving from (10,
            // 20) to (15, 18) reports (5, -2).
            const Vector2 delta = step.vector - mousePosition_;
            mousePosition_ = step.vector;
            input.queueMouseMotion(*mouse_, mousePosition_, delta);
            break;
        }
        case Kind::MouseMoveBy:
            // The position is advanced first so the event carries where the mouse ends up: from
            // (10, 20) by (3, 0) it reports (13, 20) with delta (3, 0).
            mousePosition_ += step.vector;
            input.queueMouseMotion(*mouse_, mousePosition_, step.vector);
            break;
        case Kind::MouseButtonDown:
        case Kind::MouseButtonUp:
            input.queueMouseButton(*mouse_, step.mouseButton, step.kind == Kind::MouseButtonDown);
            break;
        case Kind::Scroll:
            input.queueScroll(*mouse_, step.vector);
            break;
        case Kind::Stick:
            input.queueWrite(gamepad_->stick(step.stick), step.vector);
            break;
        case Kind::GamepadButton:
            input.queueWrite(gamepad_->button(step.gamepadButton), step.value);
            break;
        case Kind::TouchBegin:
        case Kind::TouchMove:
        case Kind::TouchEnd:
            // Remembered for a later end or cancel that has no position of its own.
            fingers_[step.finger] = step.vector;
            input.queueTouch(*touchscreen_, step.finger,
                             step.kind == Kind::TouchBegin  ? TouchPhase::Began
                             : step.kind == Kind::TouchMove ? TouchPhase::Moved
                                                            : TouchPhase::Ended,
                             step.vector);
            break;
        case Kind::TouchEndInPlace:
        case Kind::TouchCancel:
            // After a move to (100, 200), both an end in place and a cancel report (100, 200). For
            // a finger with no earlier step, the map lookup inserts a value-initialised position
            // and uses that.
            input.queueTouch(
                *touchscreen_, step.finger,
                step.kind == Kind::TouchCancel ? TouchPhase::Canceled : TouchPhase::Ended,
                fingers_[step.finger]);
            break;
        case Kind::WriteFloat:
            // Writes by path go through the input system rather than to one of the four devices
            // held here.
            input.writeControl(step.path, step.value);
            break;
        case Kind::WriteVector:
            input.writeControl(step.path, step.vector);
            break;
    }
}

}  // namespace engine
