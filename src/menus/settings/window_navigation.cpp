// Window navigation from the devices: once per frame, after the updates, while the window has the
// focus and its group takes input, a direction pressed in this frame (arrow key, d-pad button, or
// the left stick crossing STICK_PRESS) becomes one move, Enter or South a submit and Escape or East
// a close; what was held before does nothing, so one press is one step, and what was already down
// when the window took the focus does nothing until it is let go.
#include "menus/settings/window_navigation.hpp"

#include <utility>

#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace {

using engine::MoveDirection;

// Reports a direction only in the frame where the stick enters it, by putting this frame's and the
// previous value through the same test. With a threshold of 0.5, going from (0.3, 0) to (0.7, 0)
// gives Right, and (0.8, 0) in the next frame gives None. Rolling straight from right to up gives
// Up without a return to the centre.
MoveDirection stickDirection(const engine::InputControl& stick, float threshold) {
    const engine::Vector2 now = stick.readVector2();
    const auto prev = stick.previousValue();
    // A previous value that is not a Vector2 counts as a centred stick.
    const engine::Vector2 before = std::holds_alternative<engine::Vector2>(prev)
                                       ? std::get<engine::Vector2>(prev)
                                       : engine::Vector2{};
    const auto direction = [](engine::Vector2 v, float t) {
        // The longer axis decides and a tie goes to the horizontal one, so a diagonal never yields
        // two moves: (0.6, 0.6) at a threshold of 0.5 is Right.
        if (std::abs(v.x) >= std::abs(v.y)) {
            return v.x >= t ? MoveDirection::Right
                            : (v.x <= -t ? MoveDirection::Left : MoveDirection::None);
        }
        return v.y >= t ? MoveDirection::Up
                        : (v.y <= -t ? MoveDirection::Down : MoveDirection::None);
    };
    const MoveDirection wanted = direction(now, threshold);
    return wanted != direction(before, threshold) ? wanted : MoveDirection::None;
}

}  // namespace

void WindowNavigation::describe(engine::FieldSetBuilder<WindowNavigation>& type) {
    type.field("firstSelected", &WindowNavigation::firstSelected)
        .field("inputGroup", &WindowNavigation::inputGroup)
        .field("closeOnCancel", &WindowNavigation::closeOnCancel)
        .field("highlight", &WindowNavigation::highlight);
}

void WindowNavigation::onCreated() {
    auto* window = getComponent<ReviVar::UserInterfaceManager::Window>();
    window_ = window;
    if (window) {
        focusToken_ = window->ChangeFocusHandler.subscribe(this, &WindowNavigation::OnFocus);
        if (window->Focus()) {
            OnFocus(true);
        }
    }
}

void WindowNavigation::onDestroyed() {
    if (auto* window = window_.get()) {
        window->ChangeFocusHandler.unsubscribe(focusToken_);
    }
}

void WindowNavigation::SelectFirst() {
    const auto* window = window_.get();
    OnFocus(window && window->Focus());
}

void WindowNavigation::OnFocus(bool focus) {
    // The window may still be coming up: the selection is made in the frame's late update.
    selectPending_ = focus;
}

void WindowNavigation::SelectPending() {
    engine::UiEventSystem* events = engine::UiEventSystem::current();
    engine::SceneObject* first = firstSelected.get();
    if (events && first && first->activeInHierarchy()) {
        events->setSelectedObject(first);
        selectPending_ = false;
    }
}

bool WindowNavigation::Listening() const {
    const auto* window = window_.get();
    if (!window || !window->Focus() || !engine::InputSystem::exists() ||
        !engine::UiEventSystem::current()) {
        return false;
    }
    const engine::CanvasGroup* group = inputGroup.get();
    return engine::CanvasGroup::interactableFor(group ? group->object() : object());
}

void WindowNavigation::PlaceHighlight() {
    engine::RectTransform* frame = highlight.get();
    if (!frame) {
        return;
    }
    engine::UiEventSystem* events = engine::UiEventSystem::current();
    // This window's control under the pointer, else the selection: the mouse's highlight is the
    // pad's.
    engine::SceneObject* selected = nullptr;
    if (const engine::PointerEventData* mouse =
            events ? events->pointerData(engine::UiEventSystem::MOUSE_LEFT) : nullptr) {
        engine::SceneObject* over = engine::ExecuteEvents::getEventHandler<engine::SelectHandler>(
            mouse->pointerEnter.get());
        const auto* control = over ? over->getComponent<engine::Selectable>() : nullptr;
        selected = control && control->isInteractable() && over->transform().isChildOf(transform())
                       ? over
                       : nullptr;
    }
    if (!selected && events) {
        selected = events->selectedObject();
    }
    auto* own = getComponent<engine::RectTransform>();
    auto* target = selected ? selected->getComponent<engine::RectTransform>() : nullptr;
    const bool shown = own && target && selected->activeInHierarchy() &&
                       selected->transform().isChildOf(transform());
    if (frame->object().activeSelf() != shown) {
        frame->object().setActive(shown);
    }
    if (!shown || own->rect().width <= 0.0f) {
        return;
    }
    // World rects are screen pixels; the frame is laid out in the window's own units, from the
    // window's centre: the window's rect grows as it shrinks to fit its screen, and the frame
    // must stay round its control meanwhile.
    const engine::Rect window = own->worldBounds();
    const engine::Rect around = target->worldBounds();
    const float scale = window.width / own->rect().width;
    frame->setAnchorMin({0.5f, 0.5f});
    frame->setAnchorMax({0.5f, 0.5f});
    frame->setPivot({0.0f, 0.0f});
    frame->setAnchoredPosition({(around.x - window.center().x) / scale - HIGHLIGHT_MARGIN,
                                (around.y - window.center().y) / scale - HIGHLIGHT_MARGIN});
    frame->setSizeDelta({around.width / scale + 2.0f * HIGHLIGHT_MARGIN,
                         around.height / scale + 2.0f * HIGHLIGHT_MARGIN});
}

void WindowNavigation::lateUpdate() {
    PlaceHighlight();
    if (!Listening()) {
        return;
    }
    if (selectPending_) {
        SelectPending();
    }
    const engine::InputSystem& input = engine::InputSystem::current();
    engine::UiEventSystem& events = *engine::UiEventSystem::current();
    const auto* window = window_.get();
    // What was down before the window took the focus works nothing until it is let go.
    const auto pressed = [window](const engine::InputControl& control) {
        return control.wasPressedThisFrame() && !window->HeldSinceFocus(control);
    };
    using engine::GamepadButton;
    using engine::Key;
    MoveDirection direction = MoveDirection::None;
    bool submit = false;
    bool cancel = false;
    if (const engine::Keyboard* keyboard = input.keyboard()) {
        const std::pair<Key, MoveDirection> keys[] = {{Key::LeftArrow, MoveDirection::Left},
                                                      {Key::RightArrow, MoveDirection::Right},
                                                      {Key::UpArrow, MoveDirection::Up},
                                                      {Key::DownArrow, MoveDirection::Down}};
        for (const auto& [key, to] : keys) {
            if (pressed(keyboard->key(key))) {
                direction = to;
            }
        }
        submit = pressed(keyboard->key(Key::Enter)) || pressed(keyboard->key(Key::NumpadEnter));
        cancel = pressed(keyboard->key(Key::Escape));
    }
    if (const engine::Gamepad* pad = input.gamepad()) {
        const std::pair<GamepadButton, MoveDirection> buttons[] = {
            {GamepadButton::DpadLeft, MoveDirection::Left},
            {GamepadButton::DpadRight, MoveDirection::Right},
            {GamepadButton::DpadUp, MoveDirection::Up},
            {GamepadButton::DpadDown, MoveDirection::Down}};
        for (const auto& [button, to] : buttons) {
            if (pressed(pad->button(button))) {
                direction = to;
            }
        }
        if (direction == MoveDirection::None && !window->HeldSinceFocus(pad->leftStick())) {
            direction = stickDirection(pad->leftStick(), STICK_PRESS);
        }
        submit = submit || pressed(pad->button(GamepadButton::South));
        cancel = cancel || pressed(pad->button(GamepadButton::East));
    }
    if (direction != MoveDirection::None) {
        // The selection stays among this window's controls, whatever is shown below it.
        events.setNavigationScope(&object());
        events.move(direction);
        events.setNavigationScope(nullptr);
    }
    if (submit) {
        events.submit();
    }
    if (cancel && closeOnCancel) {
        auto* closing = window_.get();
        closing->SetFocus(false);
        closing->OnClose();
    }
}
