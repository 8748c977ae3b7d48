/*
 * Runs the game in an SDL window with an OpenGL 3.3 context. open builds the window, the debug
 * panels, the input back end, the renderer and the audio, in an order where later parts lean on
 * earlier ones, and the destructor takes them down with the window last. run then loops: pump SDL
 * events, step the runtime, draw the panels over the picture and swap. Events are stored in
 * SdlInputBackend and reach the input system when it polls. TimedBackend wraps the GL back end, so
 * a bench run can split each frame's time into own work, GL calls and swap.
 */
#include "engine/app/desktop_runner.hpp"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <unordered_map>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/gamepad.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/pointer.hpp"
#include "engine/input/touchscreen.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/gl/gl_backend.hpp"
#include "engine/render/image_file.hpp"
#include "engine/render/immediate_panels.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

// Works on scancodes, which name a key's position and not its letter, so bindings stay in place on
// other keyboard layouts. The four ranges are mapped by offset and need Key to list its values in
// SDL's order; the rest is looked up in a table. Keys in neither give nullopt.
std::optional<Key> keyForScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL puts 0 after 9, so the 0 key has offset 9 from Digit1, and Key must likewise hold Digit0
    // right after Digit9.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    }
    // Keypad 0 follows keypad 9 in SDL's numbering but is left out of this range; the table below
    // maps it.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (scancode - SDL_SCANCODE_KP_1));
    }
    // Static, so the map is built on the first call that gets this far and is then reused.
    static const std::unordered_map<int, Key> others = {
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
        {SDL_SCANCODE_COMMA, Key::Comma},
        {SDL_SCANCODE_PERIOD, Key::Period},
        {SDL_SCANCODE_SLASH, Key::Slash},
        {SDL_SCANCODE_BACKSLASH, Key::Backslash},
        {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
        {SDL_SCANCODE_MINUS, Key::Minus},
        {SDL_SCANCODE_EQUALS, Key::Equals},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
        {SDL_SCANCODE_RCTRL, Key::RightCtrl},
        {SDL_SCANCODE_LGUI, Key::LeftMeta},
        {SDL_SCANCODE_RGUI, Key::RightMeta},
        {SDL_SCANCODE_APPLICATION, Key::ContextMenu},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_LEFT, Key::LeftArrow},
        {SDL_SCANCODE_RIGHT, Key::RightArrow},
        {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_DOWN, Key::DownArrow},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},
        {SDL_SCANCODE_HOME, Key::Home},
        {SDL_SCANCODE_END, Key::End},
        {SDL_SCANCODE_INSERT, Key::Insert},
        {SDL_SCANCODE_DELETE, Key::Delete},
        {SDL_SCANCODE_CAPSLOCK, Key::CapsLock},
        {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
        {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
        {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
        {SDL_SCANCODE_PAUSE, Key::Pause},
        {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
        {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide},
        {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply},
        {SDL_SCANCODE_KP_PLUS, Key::NumpadPlus},
        {SDL_SCANCODE_KP_MINUS, Key::NumpadMinus},
        {SDL_SCANCODE_KP_PERIOD, Key::NumpadPeriod},
        {SDL_SCANCODE_KP_EQUALS, Key::NumpadEquals},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
    };
    auto found = others.find(scancode);
    if (found == others.end()) {
        return std::nullopt;
    }
    return found->second;
}

namespace {
// Maps SDL's button names to positions on the pad: A is the bottom one, so it becomes South.
// Buttons without a case give nullopt, and handle drops their events.
std::optional<GamepadButton> gamepadButtonFor(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStickPress;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// Scales a signed 16-bit axis to -1..1. The negative side reaches one step further, -32768 / 32767
// being about -1.00003, hence the clamp.
float axisValue(Sint16 raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// Turns the window's SDL events of one frame into input-system events. The runner hands it the
// events it pumped; poll() queues them at the start of the input update.
class SdlInputBackend : public InputBackend {
  public:
    // Takes over a keyboard and mouse the input system already has and adds them only where
    // missing, so a second device of the same kind does not appear.
    explicit SdlInputBackend(InputSystem& input) {
        keyboard_ = input.keyboard() ? input.keyboard() : &input.addDevice<Keyboard>("Keyboard");
        mouse_ = input.mouse() ? input.mouse() : &input.addDevice<Mouse>("Mouse");
    }
    ~SdlInputBackend() override {
        // SDL must still be running here, so this back end has to go before the window, whose
        // destructor calls SDL_Quit.
        for (auto& [id, pad] : pads_) {
            SDL_GameControllerClose(pad.controller);
        }
    }

    // Stores a copy and leaves the input system alone; the event takes effect at the next poll.
    void push(const SDL_Event& event) { events_.push_back(event); }

    // Replays the stored events in the order they arrived, so a press and release within one frame
    // are both queued, press first. The list is then cleared, or they would be replayed at the
    // next poll.
    void poll(InputSystem& input) override {
        for (const SDL_Event& event : events_) {
            handle(input, event);
        }
        events_.clear();
    }

  private:
    // The controller is opened and closed by this back end. The device belongs with the input
    // system and is taken out through removeDevice.
    struct Pad {
        SDL_GameController* controller = nullptr;
        Gamepad* device = nullptr;
    };

    Vector2 flip(float x, float y) const {
        // SDL counts pixels from the top; the game from the bottom.
        return {x, static_cast<float>(Screen::height()) - y};
    }

    // Looked up or added at the first finger event, so without touch input this back end adds no
    // touchscreen. The pointer is kept for later events.
    Touchscreen& touchscreen(InputSystem& input) {
        if (!touch_) {
            touch_ = input.touchscreen() ? input.touchscreen()
                                         : &input.addDevice<Touchscreen>("Touchscreen");
        }
        return *touch_;
    }

    void handle(InputSystem& input, const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // SDL repeats key-down while a key is held. Those repeats are dropped, so holding
                // a key counts as one press.
                if (event.key.repeat == 0) {
                    if (auto key = keyForScancode(event.key.keysym.scancode)) {
                        input.queueKey(*keyboard_, *key, event.type == SDL_KEYDOWN);
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                // The movement's y is negated to match the flipped position: moving the mouse up
                // gives a negative yrel in SDL and a positive one here.
                input.queueMouseMotion(
                    *mouse_,
                    flip(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
                    {static_cast<float>(event.motion.xrel),
                     -static_cast<float>(event.motion.yrel)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                static const MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle,
                                                      MouseButton::Right, MouseButton::Back,
                                                      MouseButton::Forward};
                // SDL numbers the buttons from 1 in the order left, middle, right and two side
                // buttons, so button 3 reads index 2, Right. Higher numbers would run past the
                // array and are ignored.
                if (event.button.button >= 1 && event.button.button <= 5) {
                    input.queueMouseButton(*mouse_, buttons[event.button.button - 1],
                                           event.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                input.queueScroll(*mouse_, {static_cast<float>(event.wheel.x),
                                            static_cast<float>(event.wheel.y)});
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // In this event "which" is a device index, while the later controller events carry
                // the joystick's instance id. The pad is therefore opened by index and filed under
                // its instance id.
                if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                    const char* name = SDL_GameControllerName(controller);
                    // SDL may have no name for a controller and return null, which must not reach
                    // the device's name.
                    Gamepad& pad = input.addDevice<Gamepad>(name ? name : "Gamepad");
                    pad.setStickDeadZone(Gamepad::STICK_DEAD_ZONE);
                    pads_[id] = {controller, &pad};
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                // Here "which" is the instance id, the key of pads_. A controller that could not
                // be opened has no entry and is skipped.
                auto found = pads_.find(event.cdevice.which);
                if (found != pads_.end()) {
                    // The device leaves the input system before the controller is closed and the
                    // entry erased, as both pointers are read from that entry.
                    input.removeDevice(*found->second.device);
                    SDL_GameControllerClose(found->second.controller);
                    pads_.erase(found);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto found = pads_.find(event.cbutton.which);
                auto button = gamepadButtonFor(event.cbutton.button);
                // Both lookups must succeed: the pad may not have been opened, and the button may
                // have no counterpart.
                if (found != pads_.end() && button) {
                    // A button is written as a control value, 1 for down and 0 for up.
                    input.queueWrite(found->second.device->button(*button),
                                     event.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto found = pads_.find(event.caxis.which);
                if (found == pads_.end()) {
                    break;
                }
                Gamepad& pad = *found->second.device;
                // One event reports one axis, but a stick is written as a pair. Both axes are read
                // from the controller's current state, so a change in x does not reset y to 0.
                SDL_GameController* c = found->second.controller;
                // Stick y grows downwards in SDL.
                const Vector2 left{
                    axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)),
                    -axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY))};
                const Vector2 right{
                    axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX)),
                    -axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY))};
                // The event's axis decides which control is written. Both axes of a stick lead to
                // the same write.
                switch (event.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        input.queueWrite(pad.leftStick(), left);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        input.queueWrite(pad.rightStick(), right);
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                        // A trigger is a single axis that rests at 0, so the event's own value is
                        // enough; anything negative is raised to 0.
                        input.queueWrite(pad.leftTrigger(),
                                         std::max(0.0f, axisValue(event.caxis.value)));
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                        input.queueWrite(pad.rightTrigger(),
                                         std::max(0.0f, axisValue(event.caxis.value)));
                        break;
                    default:
                        break;
                }
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Down becomes Began, up becomes Ended and motion becomes Moved. The finger id
                // goes along with them, so several touches can be told apart.
                const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                      : TouchPhase::Moved;
                // Finger positions are normalised to the window, from its top left.
                const Vector2 at{event.tfinger.x * static_cast<float>(Screen::width()),
                                 (1.0f - event.tfinger.y) * static_cast<float>(Screen::height())};
                input.queueTouch(touchscreen(input),
                                 static_cast<std::int64_t>(event.tfinger.fingerId), phase, at);
                break;
            }
            default:
                break;
        }
    }

    Keyboard* keyboard_ = nullptr;
    Mouse* mouse_ = nullptr;
    Touchscreen* touch_ = nullptr;
    // Keyed by SDL's joystick instance id, which the button, axis and removal events carry.
    std::unordered_map<SDL_JoystickID, Pad> pads_;
    // Events pushed since the last poll.
    std::vector<SDL_Event> events_;
};

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMilliseconds() {
    // This clock stands still while the thread sleeps or waits, so wall time minus CPU time shows
    // how long a call was blocked.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes its list by value because it sorts it; the caller's order stays as it was. With an even
// count it returns the upper of the two middle values: for 1, 2, 3, 4 that is index 2, so 3. An
// empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

// The GL back end with a stopwatch around its calls, so that a bench run can tell the main
// thread's own work from the time it spends handing work to the driver.
class DesktopRunner::TimedBackend : public RenderBackend {
  public:
    explicit TimedBackend(std::unique_ptr<GlBackend> gl) : gl_(std::move(gl)) {}
    // Adds to the sums instead of setting them, so several calls between two take calls are
    // counted together.
    void render(const FramePlan& plan) override {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        gl_->render(plan);
        wall_ += Clock::now() - start;
        cpu_ += threadCpuMilliseconds() - cpuStart;
    }
    // Wall and CPU time spent in GL calls since the last call, in milliseconds.
    void take(double& wall, double& cpu) {
        // Reading also resets both sums, so each call returns the time since the one before it.
        // run calls it once per frame.
        wall = milliseconds(wall_);
        cpu = cpu_;
        wall_ = {};
        cpu_ = 0.0;
    }
    // Gives direct access to what the wrapper does not forward: the quality setting, the pass
    // times and reading back the screen.
    GlBackend& gl() const { return *gl_; }

  private:
    std::unique_ptr<GlBackend> gl_;
    Clock::duration wall_{};
    double cpu_ = 0.0;
};

// Holds what SDL and ImGui created and releases it in reverse. ImGui's GL objects need the
// context, the context belongs to the window, and SDL_Quit comes last. The null checks let it
// clean up after an open that failed halfway.
struct DesktopRunner::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Not owned here: the back end is added to and removed from the input system.
    SdlInputBackend* input = nullptr;
    bool fullscreen = false;
    // The mouse mode last handed to SDL, compared in pumpEvents so that the mode is set only when
    // it changes.
    bool relative = false;
    bool imgui = false;
    ~Window() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

DesktopRunner::DesktopRunner(Runtime& runtime, DesktopOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

// The order matters. The input back end closes its controllers through SDL, so it is removed
// before the window's destructor shuts SDL down. The input system may belong to someone else or be
// gone already, hence the exists check.
DesktopRunner::~DesktopRunner() {
    audio_.reset();
    // The renderer's GL objects go before the context.
    render_.reset();
    if (window_ && window_->input && InputSystem::exists()) {
        InputSystem::current().removeBackend(*window_->input);
    }
    ownInput_.reset();
    window_.reset();
}

// Has to succeed before run, which uses the window, the input back end and the GL back end without
// checking them. On failure the error carries SDL's message, and a Window already made is cleaned
// up by its destructor.
Result<void> DesktopRunner::open() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        return Error{std::string("cannot start SDL: ") + SDL_GetError()};
    }
    window_ = std::make_unique<Window>();
    // SDL reads these attributes when the window and context are created, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    // A screenshot or bench run keeps the size it was asked for, so the user cannot change the
    // pixel count halfway.
    if (options_.resizable && options_.screenshot.empty() && !options_.bench) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (options_.fullscreen) {
        // This mode takes over the desktop's own resolution instead of switching the display, so
        // the real size is asked for below.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_->fullscreen = true;
    }
    window_->window =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options_.width, options_.height, flags);
    if (!window_->window) {
        return Error{std::string("cannot open a window: ") + SDL_GetError()};
    }
    window_->context = SDL_GL_CreateContext(window_->window);
    if (!window_->context) {
        return Error{std::string("cannot make a GL 3.3 core context: ") + SDL_GetError()};
    }
    // Screenshots and bench runs go as fast as they can.
    SDL_GL_SetSwapInterval(options_.vsync && options_.screenshot.empty() && !options_.bench ? 1
                                                                                            : 0);
    // The drawable size is in pixels and can exceed the window's size on a high-density display:
    // 1280 x 720 at scale 2 has 2560 x 1440 pixels. Screen, UiScreen and Device each keep a copy,
    // which pumpEvents updates the same way on a resize.
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    Screen::setSize(w, h);
    UiScreen::setSize({static_cast<float>(w), static_cast<float>(h)});
    Device::setScreenSize(w, h);
    // glGetString needs a current context, and creating the context made it current.
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::log(std::string("GL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             renderer);
    // Has to come before followSavedQuality below, which falls back on this default when no usable
    // quality is saved.
    RenderQuality::setMachineDefault(RenderQuality::defaultFor(renderer));
    if (RenderQuality::machineDefault() == QualityLevel::Low) {
        Log::log(
            "a software renderer: unless another is chosen, the picture is drawn at low quality");
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // No imgui.ini next to wherever the game was started from.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    // Set only when both halves started; if either fails, the game runs on without panels, as the
    // other uses check this flag.
    window_->imgui = ImGui_ImplSDL2_InitForOpenGL(window_->window, window_->context) &&
                     ImGui_ImplOpenGL3_Init("#version 330 core");
    // The window's own panel: what a frame costs.
    ImmediatePanels::add("Frame", [] {
        const ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
        ImGui::Begin("Frame");
        // Until ImGui has measured a frame the rate can be 0, so the division is guarded. At 60
        // fps this shows 16.67 ms.
        ImGui::Text("%.1f fps, %.2f ms", static_cast<double>(io.Framerate),
                    io.Framerate > 0 ? 1000.0 / static_cast<double>(io.Framerate) : 0.0);
        ImGui::Text("%d x %d pixels", Screen::width(), Screen::height());
        ImGui::End();
    });

    // An input system that already exists is used as it is; otherwise the runner makes one and
    // owns it.
    if (!InputSystem::exists()) {
        ownInput_ = std::make_unique<InputSystem>(runtime_);
    }
    window_->input = &InputSystem::current().addBackend<SdlInputBackend>();
    auto backend =
        std::make_unique<TimedBackend>(std::make_unique<GlBackend>(options_.resourcesFolder));
    // The back end moves into the render system below, so plain pointers to it and its wrapper are
    // kept for the quality, the timings and the screenshot. They hold as long as render_ does.
    gl_ = &backend->gl();
    timed_ = backend.get();
    // A quality given in the options outranks the saved one, and run then stops looking at the
    // setting. Either way the level reaches the GL back end before the render system is built.
    if (options_.quality) {
        setQuality(*options_.quality);
    } else {
        followSavedQuality();
    }
    render_ = std::make_unique<RenderSystem>(runtime_, std::move(backend));
    audio_ = std::make_unique<AudioSystem>(runtime_, AudioSystem::openDevice());
    return {};
}

// Remembers the level as well as passing it on, so followSavedQuality can tell whether anything
// changed.
void DesktopRunner::setQuality(QualityLevel level) {
    quality_ = level;
    qualitySet_ = true;
    if (gl_) {
        gl_->setQuality(RenderQuality::of(level));
    }
}

void DesktopRunner::followSavedQuality() {
    // A short word: no heap for the copy, so the check costs a lookup.
    const QualityLevel fallback = RenderQuality::machineDefault();
    // With nothing saved, the default's own name comes back and parses like any other level.
    const std::string saved = Settings::instance().getString(
        RenderQuality::SETTING_KEY, std::string(RenderQuality::nameOf(fallback)));
    const std::optional<QualityLevel> level = RenderQuality::parse(saved);
    if (!level) {
        // Warns once for a bad word and not at each check. The flag is cleared when a valid level
        // is read, so a later bad word is reported again.
        if (!badQualityReported_) {
            badQualityReported_ = true;
            Log::warning("the saved graphics quality \"" + saved +
                         "\" is none of low, medium and high: drawing at " +
                         std::string(RenderQuality::nameOf(fallback)));
        }
        if (quality_ != fallback || !qualitySet_) {
            setQuality(fallback);
        }
        return;
    }
    badQualityReported_ = false;
    // Nothing is passed on while the level stays the same. qualitySet_ forces the first call
    // through, even when quality_ happens to hold that level from the start.
    if (*level != quality_ || !qualitySet_) {
        setQuality(*level);
    }
}

// Changes the window only. The new size arrives as a size event, and pumpEvents then updates the
// screen sizes.
void DesktopRunner::toggleFullscreen() {
    window_->fullscreen = !window_->fullscreen;
    SDL_SetWindowFullscreen(window_->window,
                            window_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Empties SDL's queue, handles what concerns the window and passes the rest to the input back end.
// Afterwards it brings the cursor, the mouse grab and the screen saver in line with what the game
// asks for.
void DesktopRunner::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Asked again for each event, because an F3 earlier in the same queue may just have shown
        // or hidden the panels.
        const bool panels = window_->imgui && ImmediatePanels::shown();
        if (panels) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            // What the panels take, the game does not get.
            const ImGuiIO& io = ImGui::GetIO();
            const bool keys =
                event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
            const bool mouse = event.type == SDL_MOUSEBUTTONDOWN ||
                               event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
            // F3 is let through even while a panel has the keyboard, or the panels could not be
            // closed with it. Mouse movement is not held back, so the game's pointer keeps
            // following.
            if ((keys && io.WantCaptureKeyboard && event.key.keysym.scancode != SDL_SCANCODE_F3) ||
                (mouse && io.WantCaptureMouse)) {
                continue;
            }
        }
        switch (event.type) {
            case SDL_QUIT:
                // Only sets a flag: the frame in progress is finished, and the loop in run ends
                // before the next one.
                stopRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                // SDL sends this for size changes by the user and by the program alike, so it also
                // covers toggleFullscreen.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0;
                    int h = 0;
                    SDL_GL_GetDrawableSize(window_->window, &w, &h);
                    Screen::setSize(w, h);
                    UiScreen::setSize({static_cast<float>(w), static_cast<float>(h)});
                    Device::setScreenSize(w, h);
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    Device::notifyFocus(true);
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    Device::notifyFocus(false);
                }
                break;
            case SDL_KEYDOWN:
                // Without the repeat check, holding F11 would flip the window back and forth.
                if (event.key.keysym.scancode == SDL_SCANCODE_F11 && event.key.repeat == 0) {
                    toggleFullscreen();
                }
                if (event.key.keysym.scancode == SDL_SCANCODE_F3 && event.key.repeat == 0) {
                    ImmediatePanels::setShown(!ImmediatePanels::shown());
                }
                // F11 and F3 are passed on as well, so the game sees those presses too.
                window_->input->push(event);
                break;
            default:
                window_->input->push(event);
                break;
        }
    }
    // The game's cursor wishes, applied to the window.
    const bool relative = Cursor::lockState() == CursorLockMode::Locked;
    // Locked is the one state that asks for relative mode, where SDL hides the cursor and reports
    // movement only.
    if (relative != window_->relative) {
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        window_->relative = relative;
    }
    SDL_ShowCursor(Cursor::shown() ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetWindowGrab(window_->window,
                      Cursor::lockState() == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    const bool sleepAllowed = Device::screenSleepAllowed();
    // True when wish and state disagree. If sleep is allowed and the screen saver is off, both
    // sides are true and it is enabled; if sleep is not allowed and it is on, both are false and
    // it is disabled. Otherwise SDL is left alone.
    if (sleepAllowed == (SDL_IsScreenSaverEnabled() == SDL_FALSE)) {
        if (sleepAllowed) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }
}

// Runs until the window is closed, the game asks to quit or the limit is reached, and returns the
// number of frames run. A limit of 0 returns at once without a frame.
std::uint64_t DesktopRunner::run(std::optional<std::uint64_t> frameLimit) {
    // The argument outranks the limit in the options; with neither, the loop has no frame limit.
    const std::optional<std::uint64_t> limit = frameLimit ? frameLimit : options_.frames;
    std::uint64_t count = 0;
    auto last = Clock::now();
    const auto start = last;
    std::vector<double> frameTimes;
    std::vector<double> own;
    std::vector<double> ownCpu;
    std::vector<double> glCalls;
    std::vector<double> glCallsCpu;
    std::vector<double> swaps;
    std::vector<double> offscreen;
    std::vector<double> screen;
    while (!stopRequested_ && !Device::quitRequested() && (!limit || count < *limit)) {
        const auto frameStart = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        pumpEvents();
        const auto now = Clock::now();
        // A stall (a debugger, a dragged window) must not become one huge step.
        const float dt = count == 0
                             ? 1.0f / 60.0f
                             : std::min(std::chrono::duration<float>(now - last).count(), 0.25f);
        // Unlike dt, this is not capped. After a stall of 2 s the game steps by 0.25 s, while the
        // real time passed on moves by the full 2 s.
        const double realtime = std::chrono::duration<double>(now - start).count();
        // The first frame has no earlier one to measure from, so a run of N frames gives N - 1
        // samples. The time covers the previous frame from its event pump to this one's, its swap
        // included.
        if (options_.bench && count > 0) {
            frameTimes.push_back(milliseconds(now - last));
            offscreen.push_back(gl_->offscreenMilliseconds());
            screen.push_back(gl_->screenMilliseconds());
        }
        last = now;
        // A choice made in the settings shows within half a second.
        if (!options_.quality && count % 30 == 29) {
            // count starts at 0, so this happens on frames 29, 59, 89 and so on; open has already
            // read the setting for the first ones.
            followSavedQuality();
        }
        if (options_.fixedStep) {
            // Passes the same step each time and no clock reading, so the result does not depend
            // on how long the frames took.
            runtime_.frame(FIXED_FRAME_TIME);
        } else {
            runtime_.frame(dt, realtime);
        }
        double panelsWall = 0.0;
        double panelsCpu = 0.0;
        // Comes after the runtime's frame, so the panels lie on top of the game's picture and also
        // show up in a screenshot.
        if (window_->imgui && ImmediatePanels::shown() && ImmediatePanels::count() > 0) {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            ImmediatePanels::drawAll();
            ImGui::Render();
            // The clock starts after the panels are laid out. Building them thus counts as the
            // main thread's own work, and only drawing them counts as GL time.
            const auto panelsStart = Clock::now();
            const double panelsCpuStart = threadCpuMilliseconds();
            glViewport(0, 0, Screen::width(), Screen::height());
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            panelsWall = milliseconds(Clock::now() - panelsStart);
            panelsCpu = threadCpuMilliseconds() - panelsCpuStart;
        }
        const auto beforeSwap = Clock::now();
        const double cpuBeforeSwap = threadCpuMilliseconds();
        // With a limit of 10 this is true at count 9. Without a limit it stays false, so no
        // screenshot is written.
        const bool lastFrame = limit && count + 1 == *limit;
        if (lastFrame && !options_.screenshot.empty()) {
            // The picture is read before the swap, because the back buffer's content is undefined
            // afterwards.
            glFinish();
            const ImagePixels pixels = gl_->readScreen(Screen::width(), Screen::height());
            if (writePng(options_.screenshot, pixels)) {
                Log::log("screenshot written to " + options_.screenshot.string());
            }
        }
        SDL_GL_SwapWindow(window_->window);
        if (options_.bench) {
            // Make each measured frame include the GPU's work.
            glFinish();
        }
        double backendWall = 0.0;
        double backendCpu = 0.0;
        // Called on each frame, bench or not, so the first frame's time is thrown away here
        // instead of being added to the second frame's sample.
        timed_->take(backendWall, backendCpu);
        if (options_.bench && count > 0) {
            const double gl = backendWall + panelsWall;
            // Time from the start of the frame to just before the swap, less the GL calls within
            // it: 10 ms with 6 ms in the back end and 1 ms for panels leaves 3 ms. The next line
            // does the same with CPU time.
            own.push_back(milliseconds(beforeSwap - frameStart) - gl);
            ownCpu.push_back(cpuBeforeSwap - cpuStart - backendCpu - panelsCpu);
            glCalls.push_back(gl);
            glCallsCpu.push_back(backendCpu + panelsCpu);
            // Includes the glFinish after the swap, so waiting for the GPU is counted here and not
            // as own work.
            swaps.push_back(milliseconds(Clock::now() - beforeSwap));
        }
        ++count;
    }
    if (options_.bench) {
        figures_.frames = frameTimes.size();
        figures_.frameMedian = median(frameTimes);
        std::vector<double> sorted = frameTimes;
        std::sort(sorted.begin(), sorted.end());
        // Nine tenths of the way through the sorted times: 50 samples give index 45. The division
        // rounds down, so the index stays below the size, and an empty list is handled apart.
        figures_.frameP90 = sorted.empty() ? 0.0 : sorted[sorted.size() * 9 / 10];
        figures_.ownMedian = median(own);
        figures_.ownCpuMedian = median(ownCpu);
        figures_.glCallsMedian = median(glCalls);
        figures_.glCallsCpuMedian = median(glCallsCpu);
        figures_.swapMedian = median(swaps);
        figures_.offscreenPassMedian = median(offscreen);
        figures_.screenPassMedian = median(screen);
    }
    return count;
}

}  // namespace engine
