// Small interface pieces: the click sound, links, one random object of a list, the scroll to the
// bottom (lerp each frame by frame time x speed until within minOffset, never snapping), the
// notch offsets, and the keys and pad driving the interface's selection.
#include "menus/small_views.hpp"

#include <algorithm>
#include <cmath>

#include "audio/sound_player.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/cursor.hpp"
#include "engine/input/gamepad.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "menus/settings/window_navigation.hpp"

// The player is looked up at each click and not kept, so a scene without one gives a silent
// button.
void ClickButton::OnButtonClicked() {
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        player->PlayClick();
    }
}

void OpenURLButton::describe(engine::FieldSetBuilder<OpenURLButton>& type) {
    type.field("url", &OpenURLButton::url);
}

void OpenURLButton::OnButtonClicked() {
    engine::Device::openUrl(url);
}

// The base class's own setup runs first, because this override replaces it. The touch test comes
// once, at creation, so nothing here brings the button back later.
void QuitButton::onCreated() {
    AbstractButtonView::onCreated();
    if (engine::Device::touchSupported()) {
        object().setActive(false);
    }
}

void QuitButton::OnButtonClicked() {
    engine::Device::quit();
}

void SliderFill::describe(engine::FieldSetBuilder<SliderFill>& type) {
    type.field("slider", &SliderFill::slider).field("fill", &SliderFill::fill);
}

// Copies the value after the frame's updates, so a slider moved in an update shows its new fill in
// the same frame. While either reference is empty, the image keeps the fill it had.
void SliderFill::lateUpdate() {
    const engine::Slider* source = slider.get();
    if (engine::Image* image = fill.get(); source && image) {
        image->setFillAmount(source->normalizedValue());
    }
}

void RandomObjectView::describe(engine::FieldSetBuilder<RandomObjectView>& type) {
    type.field("gameObjects", &RandomObjectView::gameObjects);
}

void RandomObjectView::onEnabled() {
    // An empty list has no index to draw, so it leaves before asking for a random number.
    if (gameObjects.empty()) {
        return;
    }
    TryViewSingleObject(engine::Random::range(0, static_cast<int>(gameObjects.size())));
}

void RandomObjectView::TryViewSingleObject(int index) {
    // Checked before the loop: an index outside the list leaves the objects as they are, where the
    // loop alone would hide them all.
    if (index < 0 || index >= static_cast<int>(gameObjects.size())) {
        return;
    }
    for (std::size_t i = 0; i < gameObjects.size(); ++i) {
        // Empty entries are passed over but keep their index. If the chosen entry is empty, the
        // others are still hidden and nothing is shown.
        if (engine::SceneObject* shown = gameObjects[i].get()) {
            shown->setActive(static_cast<int>(i) == index);
        }
    }
}

void Scroller::describe(engine::FieldSetBuilder<Scroller>& type) {
    type.field("scrollSpeed", &Scroller::scrollSpeed).field("minOffset", &Scroller::minOffset);
}

void Scroller::onCreated() {
    scrollrect = getComponent<engine::ScrollRect>();
}

void Scroller::ScrollDown() {
    // The running scroll ends before a new one starts, or two sequences would each move the view
    // in the same frame. It ends even when this component is inactive and no new one follows.
    scrollCoroutine.stop();
    if (!isActiveAndEnabled()) {
        return;
    }
    scrollCoroutine = startSequence(ScrollTo(0.0f));
}

engine::Sequence Scroller::ScrollTo(float target) {
    // The reference is read again after each wait, so the sequence ends by itself once the scroll
    // view is gone.
    while (engine::ScrollRect* view = scrollrect.get()) {
        const float current = view->verticalNormalizedPosition();
        // Written as a negated "greater than", so a position that is not a number also ends the
        // scroll; a plain "less or equal" would loop on it for ever.
        if (!(std::abs(current - target) > minOffset)) {
            co_return;
        }
        // Covers a share of the remaining way each frame. With speed 5 and a frame of 0.02 s, t is
        // 0.1: from 1.0 the view goes to 0.9, then to 0.81, until it is within minOffset.
        const float t = engine::Time::deltaTime() * scrollSpeed;
        view->setVerticalNormalizedPosition(current + (target - current) * t);
        co_await engine::nextFrame();
    }
}

void IPhoneXFixer::describe(engine::FieldSetBuilder<IPhoneXFixer>& type) {
    type.field("yOffset", &IPhoneXFixer::yOffset)
        .field("xOffset", &IPhoneXFixer::xOffset)
        .field("rectTransform", &IPhoneXFixer::rectTransform);
}

namespace {
using ReviVar::UserInterfaceManager::Window;

// A control counts while the focused window did not see it go down before it took the focus.
bool fresh(const engine::InputControl& control, const Window* window) {
    // With no focused window there is no moment of focus to compare with, so every control counts.
    return !window || !window->HeldSinceFocus(control);
}

// Merges keys, d-pad and stick into one direction. Up and down are tested before left and right,
// so a diagonal gives the vertical one: a stick at (0.9, 0.6) moves up.
engine::MoveDirection heldDirection(const Window* window) {
    if (!engine::InputSystem::exists()) {
        return engine::MoveDirection::None;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    // Freshness is asked of each key by itself: an arrow held since before the focus does not
    // block its letter twin.
    const auto key = [&input, window](engine::Key a, engine::Key b) {
        const engine::Keyboard* keyboard = input.keyboard();
        return keyboard && ((keyboard->key(a).isPressed() && fresh(keyboard->key(a), window)) ||
                            (keyboard->key(b).isPressed() && fresh(keyboard->key(b), window)));
    };
    const engine::Gamepad* pad = input.gamepad();
    const auto button = [pad, window](engine::GamepadButton b) {
        return pad && pad->button(b).isPressed() && fresh(pad->button(b), window);
    };
    // The stick is one control for freshness: if it was tilted when the window took the focus,
    // both axes read as zero here until the window no longer reports it as held.
    const engine::InputControl* leftStick = pad ? &pad->stick(engine::GamepadStick::Left) : nullptr;
    const engine::Vector2 stick = leftStick && fresh(*leftStick, window)
                                      ? leftStick->readVector2()
                                      : engine::Vector2{0.0f, 0.0f};
    if (key(engine::Key::UpArrow, engine::Key::W) || button(engine::GamepadButton::DpadUp) ||
        stick.y > MenuNavigation::STICK_THRESHOLD) {
        return engine::MoveDirection::Up;
    }
    if (key(engine::Key::DownArrow, engine::Key::S) || button(engine::GamepadButton::DpadDown) ||
        stick.y < -MenuNavigation::STICK_THRESHOLD) {
        return engine::MoveDirection::Down;
    }
    if (key(engine::Key::LeftArrow, engine::Key::A) || button(engine::GamepadButton::DpadLeft) ||
        stick.x < -MenuNavigation::STICK_THRESHOLD) {
        return engine::MoveDirection::Left;
    }
    if (key(engine::Key::RightArrow, engine::Key::D) || button(engine::GamepadButton::DpadRight) ||
        stick.x > MenuNavigation::STICK_THRESHOLD) {
        return engine::MoveDirection::Right;
    }
    return engine::MoveDirection::None;
}

// True only in the frame of the press, unlike heldDirection, so holding a submit key does not
// submit again. A caller with a single key passes it twice.
bool pressedThisFrame(engine::Key a, engine::Key b, engine::GamepadButton padButton,
                      const Window* window) {
    if (!engine::InputSystem::exists()) {
        return false;
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    const engine::Keyboard* keyboard = input.keyboard();
    const engine::Gamepad* pad = input.gamepad();
    const auto pressed = [window](const engine::InputControl& control) {
        return control.wasPressedThisFrame() && fresh(control, window);
    };
    return (keyboard && (pressed(keyboard->key(a)) || pressed(keyboard->key(b)))) ||
           (pad && pressed(pad->button(padButton)));
}
}  // namespace

void MenuNavigation::describe(engine::FieldSetBuilder<MenuNavigation>& type) {
    type.field("gameWindows", &MenuNavigation::gameWindows);
}

void MenuNavigation::onStart() {
    windows_ = engine::Runtime::current()
                   .findObjectOfType<ReviVar::UserInterfaceManager::WindowAgregator>();
}

bool MenuNavigation::GameHasInput() const {
    // Any lock state other than None gives the keys to the game, before the windows are looked at.
    if (engine::Cursor::lockState() != engine::CursorLockMode::None) {
        return true;
    }
    const auto* windows = windows_.get();
    if (!windows || windows->idWindowsInHistory.empty()) {
        return false;
    }
    // The last entry of the history is the current window; the emptiness test above must come
    // before back().
    const std::string& current = windows->idWindowsInHistory.back();
    return std::find(gameWindows.begin(), gameWindows.end(), current) != gameWindows.end();
}

const ReviVar::UserInterfaceManager::Window* MenuNavigation::FocusedWindow() const {
    const auto* windows = windows_.get();
    if (!windows) {
        return nullptr;
    }
    // A window hidden below the current one keeps its focus flag: only a shown one counts.
    for (const auto& window : windows->windowsPool) {
        if (const auto* shown = window.get();
            shown && shown->Focus() && shown->object().activeInHierarchy()) {
            return shown;
        }
    }
    return nullptr;
}

// With no focused window the answer is false, so this component goes on driving the selection.
bool MenuNavigation::CurrentWindowNavigatesItself() const {
    const auto* focused = FocusedWindow();
    return focused && focused->getComponent<WindowNavigation>() != nullptr;
}

void MenuNavigation::update() {
    engine::UiEventSystem* events = engine::UiEventSystem::current();
    // A window with navigation of its own (the settings) takes the keys alone, or a press would
    // move its selection twice.
    if (!events || GameHasInput() || CurrentWindowNavigatesItself()) {
        // Forgets the held direction while silent. One still held afterwards is then handled as a
        // new press, with the long delay before it repeats.
        heldDirection_ = 0;
        return;
    }
    // What was held when the focused window came does nothing until it is let go.
    const Window* focused = FocusedWindow();
    const engine::MoveDirection direction = heldDirection(focused);
    // Real time, so repeats keep their pace when the game's time scale is zero.
    const double now = engine::Time::realtimeSinceStartup();
    // Shifted by one so that 0 can stand for "none" whatever number the enum gives its directions.
    const int held = direction == engine::MoveDirection::None ? 0 : static_cast<int>(direction) + 1;
    if (held == 0) {
        heldDirection_ = 0;
    } else if (held != heldDirection_) {
        heldDirection_ = held;
        nextRepeat_ = now + REPEAT_DELAY;
        events->move(direction);
    } else if (now >= nextRepeat_) {
        // Counted from now and not from the time that was due, so a long frame yields one move and
        // no burst to catch up.
        nextRepeat_ = now + REPEAT_RATE;
        events->move(direction);
    }
    if (pressedThisFrame(engine::Key::Enter, engine::Key::Space, engine::GamepadButton::South,
                         focused)) {
        events->submit();
    }
    if (pressedThisFrame(engine::Key::Backspace, engine::Key::Backspace,
                         engine::GamepadButton::East, focused)) {
        events->cancel();
    }
}
