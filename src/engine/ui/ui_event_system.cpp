/*
 * Turns pointer positions, presses and navigation commands into handler calls on scene objects.
 * Each pointer id has a record of its position, hit, hover and press; an incoming event refreshes
 * position, raycast and hover in that order before press, drag or release acts on the record. The
 * three mouse buttons have separate press state but share one position and hit, while a touch
 * record is dropped on release. Once a frame the raycasts are repeated at the stored positions.
 * Selection is tracked apart from the pointers: navigation commands go to the selected object, and
 * a press elsewhere clears it.
 */
#include "engine/ui/ui_event_system.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

namespace {
// In order of construction, so the newest system still alive is the one current() returns.
std::vector<UiEventSystem*> liveSystems;
const ClassStateRegistration registration{&UiEventSystem::reset};

constexpr int MOUSE_IDS[] = {UiEventSystem::MOUSE_LEFT, UiEventSystem::MOUSE_RIGHT,
                             UiEventSystem::MOUSE_MIDDLE};

// Touch ids take the default, so a finger counts as the left button and passes checks such as the
// one in Toggle::onPointerClick.
PointerButton buttonOf(int pointerId) {
    switch (pointerId) {
        case UiEventSystem::MOUSE_RIGHT:
            return PointerButton::Right;
        case UiEventSystem::MOUSE_MIDDLE:
            return PointerButton::Middle;
        default:
            return PointerButton::Left;
    }
}

Vector2 moveVectorOf(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::Left:
            return Vector2::left();
        case MoveDirection::Right:
            return Vector2::right();
        case MoveDirection::Up:
            return Vector2::up();
        case MoveDirection::Down:
            return Vector2::down();
        case MoveDirection::None:
            break;
    }
    return Vector2::zero();
}

// Lists from and its ancestors, child first, leaving out stop; a null stop runs to the root. With
// Panel > Button > Label, going from Label to stop Panel gives Label, Button. The list holds Refs
// because handlers called during a walk over it may destroy objects further along.
std::vector<Ref<SceneObject>> chainUpTo(SceneObject* from, const SceneObject* stop) {
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* at = from; at && at != stop; at = at->parent()) {
        chain.emplace_back(at);
    }
    return chain;
}
}  // namespace

UiEventSystem::UiEventSystem(Runtime& runtime) : runtime_(&runtime) {
    // The hook captures this, so it must not outlive the system; the destructor removes it.
    hook_ = runtime.addHook(FramePhase::ReadInput, [this] { frame(); });
    liveSystems.push_back(this);
}

UiEventSystem::~UiEventSystem() {
    // The runtime may have gone first, taking its hooks with it.
    if (runtime_ && Runtime::exists() && &Runtime::current() == runtime_) {
        runtime_->removeHook(hook_);
    }
    std::erase(liveSystems, this);
}

UiEventSystem* UiEventSystem::current() {
    return liveSystems.empty() ? nullptr : liveSystems.back();
}

void UiEventSystem::reset() {
    // A new runtime: systems left from the old one must not touch its hooks, whose ids it reuses.
    for (UiEventSystem* system : liveSystems) {
        // A null runtime makes the destructor skip removeHook.
        system->runtime_ = nullptr;
    }
    liveSystems.clear();
}

UiEventSystem::Pointer& UiEventSystem::pointer(int pointerId) {
    // An existing record is left as it is, which lets a mouse button keep its lastPress and click
    // count from one press to the next.
    auto [entry, inserted] = pointers_.try_emplace(pointerId);
    if (inserted) {
        entry->second.data.pointerId = pointerId;
        entry->second.data.button = buttonOf(pointerId);
    }
    return entry->second;
}

void UiEventSystem::pointerDown(int pointerId, Vector2 screenPosition) {
    if (isMouse(pointerId)) {
        // Brings the position and hit up to date first, since press reads both from the record.
        pointerMove(pointerId, screenPosition);
        Pointer& button = pointer(pointerId);
        if (button.pressed) {
            release(button, true);  // a lost release: end the old press first
        }
        press(button);
        return;
    }
    // A second down without an up cancels the old touch. That release also erases the record, so
    // the lookup below creates a new one.
    if (auto found = pointers_.find(pointerId); found != pointers_.end()) {
        release(found->second, true);
    }
    Pointer& touch = pointer(pointerId);
    touch.data.position = screenPosition;
    touch.data.delta = Vector2::zero();
    raycastInto(touch.data);
    updateHover(touch.data, touch.data.pointerCurrentRaycast.object.get());
    press(touch);
}

void UiEventSystem::pointerMove(int pointerId, Vector2 screenPosition) {
    if (isMouse(pointerId)) {
        moveMouse(screenPosition);
        // Each button has its own press, so several held buttons can drag at once.
        for (int id : MOUSE_IDS) {
            drag(pointer(id));
        }
        return;
    }
    auto found = pointers_.find(pointerId);
    if (found == pointers_.end() || !found->second.pressed) {
        return;  // a finger exists only while it touches
    }
    PointerEventData& data = found->second.data;
    // Must come before the position is overwritten: moving from (10, 10) to (13, 14) gives (3, 4).
    data.delta = screenPosition - data.position;
    data.position = screenPosition;
    raycastInto(data);
    updateHover(data, data.pointerCurrentRaycast.object.get());
    drag(found->second);
}

void UiEventSystem::pointerUp(int pointerId, Vector2 screenPosition) {
    // The last move makes the click and drop tests in release use what lies under the point of
    // release. It can also send a final drag.
    pointerMove(pointerId, screenPosition);
    if (auto found = pointers_.find(pointerId); found != pointers_.end()) {
        release(found->second, false);
    }
}

// Ends the press without a click or a drop; the up and end-drag notifications are still sent. An
// unknown id does nothing.
void UiEventSystem::pointerCancel(int pointerId) {
    if (auto found = pointers_.find(pointerId); found != pointers_.end()) {
        release(found->second, true);
    }
}

void UiEventSystem::scroll(Vector2 screenPosition, Vector2 delta) {
    pointerMove(MOUSE_LEFT, screenPosition);
    PointerEventData& data = pointer(MOUSE_LEFT).data;
    data.scrollDelta = delta;
    data.reset();
    ExecuteEvents::executeHierarchy<ScrollHandler>(
        data.pointerCurrentRaycast.object.get(),
        [&](ScrollHandler& handler) { handler.onScroll(data); });
    // The scroll amount belongs to this one event, so later events on the left button's record
    // must not carry it.
    data.scrollDelta = Vector2::zero();
}

void UiEventSystem::moveMouse(Vector2 screenPosition) {
    for (int id : MOUSE_IDS) {
        PointerEventData& data = pointer(id).data;
        // The first position has nothing before it, so its delta is zero instead of a jump from
        // the initial position.
        data.delta = mouseSeen_ ? screenPosition - data.position : Vector2::zero();
        data.position = screenPosition;
    }
    mousePosition_ = screenPosition;
    mouseSeen_ = true;
    // Hover is tracked on the left button's record alone, so an object gets one enter or exit for
    // the mouse and not one per button. The other two records copy the outcome.
    PointerEventData& hover = pointer(MOUSE_LEFT).data;
    raycastInto(hover);
    updateHover(hover, hover.pointerCurrentRaycast.object.get());
    for (int id : {MOUSE_RIGHT, MOUSE_MIDDLE}) {
        PointerEventData& data = pointer(id).data;
        data.pointerCurrentRaycast = hover.pointerCurrentRaycast;
        data.pointerEnter = hover.pointerEnter;
    }
}

void UiEventSystem::raycastInto(PointerEventData& data) const {
    std::vector<RaycastResult> results;
    raycastAll(data.position, results);
    // The results run from front to back, so the first is the topmost. With no hit, an empty
    // result replaces the old one.
    data.pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();
    data.eventCamera = nullptr;  // overlay canvases only, so far
}

// Collects hits front to back by walking both the canvases and their graphics against draw order:
// what is drawn last is tested first.
void UiEventSystem::raycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
    results.clear();
    const std::vector<Canvas*> canvases = Canvas::rootCanvasesInDrawOrder();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        (*canvas)->refreshLayout();
        const std::vector<Graphic*> graphics = (*canvas)->graphicsInDrawOrder();
        // The test reads i before lowering it, so three graphics visit 2, 1, 0 and an empty list
        // visits none.
        for (std::size_t i = graphics.size(); i-- > 0;) {
            Graphic* graphic = graphics[i];
            if (!graphic->raycastTarget() || !CanvasGroup::blocksRaycastsFor(graphic->object()) ||
                !graphic->raycast(screenPosition, nullptr)) {
                continue;
            }
            RaycastResult hit;
            hit.object = &graphic->object();
            hit.graphic = graphic;
            hit.screenPosition = screenPosition;
            // Screen x and y are used as world x and y: a hit at (120, 80) on a graphic at z 5
            // gives (120, 80, 5).
            hit.worldPosition = {screenPosition.x, screenPosition.y,
                                 graphic->transform().position().z};
            hit.sortingOrder = (*canvas)->sortingOrder();
            // The index within this canvas's draw order, so depths compare only between hits on
            // the same canvas.
            hit.depth = static_cast<int>(i);
            results.push_back(hit);
        }
    }
}

// Sends exits for what the pointer left and enters for what it reached, and keeps data.hovered as
// the list of objects entered. Moving from Panel > A to Panel > B exits A and enters B while Panel
// stays entered. A null entered exits everything.
void UiEventSystem::updateHover(PointerEventData& data, SceneObject* entered) {
    SceneObject* previous = data.pointerEnter.get();
    // A null previous means either nothing was hovered or the hovered object has been destroyed.
    // In the second case its ancestors may still be listed, so they are exited before the new
    // chain is entered from the root down to nothing shared.
    if (!entered || !previous) {
        // Moving the list out first keeps the loop valid if a handler changes data.hovered.
        const std::vector<Ref<SceneObject>> left = std::exchange(data.hovered, {});
        for (const Ref<SceneObject>& object : left) {
            ExecuteEvents::execute<PointerExitHandler>(
                object.get(), [&](PointerExitHandler& handler) { handler.onPointerExit(data); });
        }
        data.pointerEnter.reset();
        if (!entered) {
            return;
        }
        previous = nullptr;
    }
    if (previous == entered) {
        return;
    }
    // Objects above both the old and the new one stay entered.
    const SceneObject* commonRoot = nullptr;
    if (previous) {
        for (SceneObject* at = entered; at; at = at->parent()) {
            // Equality covers a move from a parent to its child: the common root is then the
            // parent itself, its exit chain is empty, and only the child is entered.
            if (at == previous || previous->isDescendantOf(*at)) {
                commonRoot = at;
                break;
            }
        }
        for (const Ref<SceneObject>& object : chainUpTo(previous, commonRoot)) {
            ExecuteEvents::execute<PointerExitHandler>(
                object.get(), [&](PointerExitHandler& handler) { handler.onPointerExit(data); });
            std::erase(data.hovered, object);
        }
    }
    // Set between the two walks, so exit handlers in the walk above see the old object and enter
    // handlers see the new one.
    data.pointerEnter = entered;
    for (const Ref<SceneObject>& object : chainUpTo(entered, commonRoot)) {
        // An enter handler called earlier in this walk may have destroyed this ancestor.
        if (!object) {
            continue;
        }
        ExecuteEvents::execute<PointerEnterHandler>(
            object.get(), [&](PointerEnterHandler& handler) { handler.onPointerEnter(data); });
        data.hovered.push_back(object);
    }
}

// Starts a press at the record's current position and hit, which the caller must have refreshed.
// It settles three targets for later: pointerPress for up and click, pointerDrag for dragging, and
// lastPress is compared for repeated clicks.
void UiEventSystem::press(Pointer& pointer) {
    PointerEventData& data = pointer.data;
    pointer.pressed = true;
    data.reset();
    data.eligibleForClick = true;
    data.delta = Vector2::zero();
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Runs before the down handlers, so that a handler which selects its own object does not have
    // that selection cleared again.
    deselectIfSelectionChanged(data.pointerCurrentRaycast.object.get());
    SceneObject* pressed = ExecuteEvents::executeHierarchy<PointerDownHandler>(
        data.pointerCurrentRaycast.object.get(),
        [&](PointerDownHandler& handler) { handler.onPointerDown(data); });
    // Down handlers may have destroyed what was hit: read it again.
    SceneObject* over = data.pointerCurrentRaycast.object.get();
    // With no down handler, the object that would take the click becomes the pressed one, so
    // release can match it.
    if (!pressed) {
        pressed = ExecuteEvents::getEventHandler<PointerClickHandler>(over);
    }
    const double now = Time::realtimeSinceStartup();
    // Each press is timed against the one before it, not the first of the series: three quick
    // presses on one object count 1, 2, 3. A different object or a longer gap starts again at 1.
    if (pressed && pressed == data.lastPress.get() && now - data.clickTime < DOUBLE_CLICK_TIME) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = over;
    // Only picks the candidate; the drag begins in drag once the pointer has moved far enough.
    data.pointerDrag = ExecuteEvents::getEventHandler<DragHandler>(over);
    ExecuteEvents::execute<InitializePotentialDragHandler>(
        data.pointerDrag.get(),
        [&](InitializePotentialDragHandler& handler) { handler.onInitializePotentialDrag(data); });
}

void UiEventSystem::drag(Pointer& pointer) {
    PointerEventData& data = pointer.data;
    if (!pointer.pressed || !data.isPointerMoving() || !data.pointerDrag) {
        return;
    }
    // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100
    // and starts the drag. The distance is measured from the press position, so slow movement adds
    // up. With useDragThreshold off, the first movement is enough.
    if (!data.dragging &&
        (!data.useDragThreshold ||
         (data.position - data.pressPosition).sqrMagnitude() >= dragThreshold_ * dragThreshold_)) {
        ExecuteEvents::execute<BeginDragHandler>(
            data.pointerDrag.get(), [&](BeginDragHandler& handler) { handler.onBeginDrag(data); });
        // Set after the call, so onBeginDrag still sees dragging as false.
        data.dragging = true;
    }
    if (!data.dragging) {
        return;
    }
    // When the drag belongs to another object, such as a list around a button, the pressed object
    // gets its up now and loses the click. When both are the same object the press stands, and a
    // release over it still clicks.
    if (data.pointerPress.get() != data.pointerDrag.get()) {
        ExecuteEvents::execute<PointerUpHandler>(
            data.pointerPress.get(), [&](PointerUpHandler& handler) { handler.onPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.reset();
        data.rawPointerPress.reset();
    }
    ExecuteEvents::execute<DragHandler>(data.pointerDrag.get(),
                                        [&](DragHandler& handler) { handler.onDrag(data); });
}

// Ends a press in a fixed order: up, then click or drop, then end of drag. A cancelled release
// skips the middle step.
void UiEventSystem::release(Pointer& pointer, bool cancelled) {
    PointerEventData& data = pointer.data;
    // Copied because erasing a touch at the end destroys the record that data refers to.
    const int id = data.pointerId;
    if (pointer.pressed) {
        data.reset();
        ExecuteEvents::execute<PointerUpHandler>(
            data.pointerPress.get(), [&](PointerUpHandler& handler) { handler.onPointerUp(data); });
        if (!cancelled) {
            SceneObject* over = data.pointerCurrentRaycast.object.get();
            SceneObject* clickHandler = ExecuteEvents::getEventHandler<PointerClickHandler>(over);
            SceneObject* pressed = data.pointerPress.get();
            // A click needs the release to be over the same click handler that was pressed;
            // sliding off a button before letting go gives none. A drop is considered only when
            // there is no click.
            if (pressed && pressed == clickHandler && data.eligibleForClick) {
                ExecuteEvents::execute<PointerClickHandler>(
                    pressed, [&](PointerClickHandler& handler) { handler.onPointerClick(data); });
            } else if (data.pointerDrag && data.dragging) {
                ExecuteEvents::executeHierarchy<DropHandler>(
                    over, [&](DropHandler& handler) { handler.onDrop(data); });
            }
        }
        data.eligibleForClick = false;
        // Saved before pointerPress is cleared, for the click count of the next press. If a drag
        // already cleared it, the next press counts as 1.
        data.lastPress = data.pointerPress;
        data.pointerPress.reset();
        data.rawPointerPress.reset();
        // Comes after the drop, and on a cancelled release too, so a dragged object can clean up
        // either way.
        if (data.dragging) {
            ExecuteEvents::execute<EndDragHandler>(
                data.pointerDrag.get(), [&](EndDragHandler& handler) { handler.onEndDrag(data); });
        }
        data.dragging = false;
        data.pointerDrag.reset();
        pointer.pressed = false;
    }
    if (!isMouse(id)) {
        // A lifted finger leaves what it was over, and is forgotten.
        updateHover(data, nullptr);
        pointers_.erase(id);
    }
}

void UiEventSystem::move(MoveDirection direction) {
    if (!sendNavigationEvents_ || direction == MoveDirection::None) {
        return;
    }
    SceneObject* selected = selectedObject();
    // This move only selects; it is not also passed on as a step from the new selection.
    if (!selected || !selected->activeInHierarchy()) {
        // The first move of a pad picks a starting point rather than going nowhere.
        setSelectedObject(firstSelectable());
        return;
    }
    AxisEventData event;
    event.moveDir = direction;
    event.moveVector = moveVectorOf(direction);
    ExecuteEvents::execute<MoveHandler>(selected,
                                        [&](MoveHandler& handler) { handler.onMove(event); });
}

void UiEventSystem::submit() {
    if (!sendNavigationEvents_) {
        return;
    }
    BaseEventData event;
    ExecuteEvents::execute<SubmitHandler>(selectedObject(),
                                          [&](SubmitHandler& handler) { handler.onSubmit(event); });
}

void UiEventSystem::cancel() {
    if (!sendNavigationEvents_) {
        return;
    }
    BaseEventData event;
    ExecuteEvents::execute<CancelHandler>(selectedObject(),
                                          [&](CancelHandler& handler) { handler.onCancel(event); });
}

SceneObject* UiEventSystem::selectedObject() const {
    return selected_.get();
}

void UiEventSystem::setSelectedObject(SceneObject* object) {
    // The deselect and select handlers run inside this method. A nested change from one of them is
    // refused, as it would interleave two sets of notifications.
    if (selecting_) {
        Log::error("the UI selection cannot change while it is changing");
        return;
    }
    if (object == selected_.get()) {
        return;
    }
    selecting_ = true;
    BaseEventData event;
    ExecuteEvents::execute<DeselectHandler>(
        selected_.get(), [&](DeselectHandler& handler) { handler.onDeselect(event); });
    // Swapped between the two calls: selectedObject() gives the old object during onDeselect and
    // the new one during onSelect.
    selected_ = object;
    event.reset();
    ExecuteEvents::execute<SelectHandler>(object,
                                          [&](SelectHandler& handler) { handler.onSelect(event); });
    selecting_ = false;
}

// Clears the selection unless the select handler found for over is the selected object itself, so
// pressing a part of the selected control keeps it. It does not select anything new.
void UiEventSystem::deselectIfSelectionChanged(SceneObject* over) {
    if (ExecuteEvents::getEventHandler<SelectHandler>(over) != selected_.get()) {
        setSelectedObject(nullptr);
    }
}

// Prefers the configured object while it is active, then the first listed control that is
// interactable and takes part in navigation. Null when there is none, which leaves the selection
// empty.
SceneObject* UiEventSystem::firstSelectable() const {
    if (SceneObject* first = firstSelected_.get(); first && first->activeInHierarchy()) {
        return first;
    }
    for (Selectable* selectable : Selectable::allSelectables()) {
        if (selectable->isInteractable() &&
            selectable->navigation().mode != Navigation::Mode::None) {
            return &selectable->object();
        }
    }
    return nullptr;
}

bool UiEventSystem::isPointerOverObject(int pointerId) const {
    // The mouse buttons share one hit, so any mouse id can read the left record. An unknown id
    // gives false.
    const PointerEventData* data = pointerData(isMouse(pointerId) ? MOUSE_LEFT : pointerId);
    return data && data->pointerCurrentRaycast.isValid();
}

// The pointer leads into the stored record, so for a touch it is valid only until that touch is
// released.
const PointerEventData* UiEventSystem::pointerData(int pointerId) const {
    auto found = pointers_.find(pointerId);
    return found == pointers_.end() ? nullptr : &found->second.data;
}

void UiEventSystem::frame() {
    // A selected object that went inactive is deselected with its notification. One that was
    // destroyed can no longer be notified, so only the reference is cleared.
    if (SceneObject* selected = selected_.get(); selected && !selected->activeInHierarchy()) {
        setSelectedObject(nullptr);
    } else if (!selected) {
        selected_.reset();
    }
    // Elements move under a still pointer: re-check what each one is over.
    if (mouseSeen_) {
        // The same position gives a zero delta, and moveMouse does not call drag, so a still mouse
        // updates hover without sending drags.
        moveMouse(mousePosition_);
    }
    // The ids are copied and looked up again one by one, because enter and exit handlers may add
    // or end pointers while this runs.
    std::vector<int> touches;
    for (const auto& [id, state] : pointers_) {
        if (!isMouse(id)) {
            touches.push_back(id);
        }
    }
    for (int id : touches) {
        if (auto found = pointers_.find(id); found != pointers_.end()) {
            raycastInto(found->second.data);
            updateHover(found->second.data, found->second.data.pointerCurrentRaycast.object.get());
        }
    }
}

}  // namespace engine
