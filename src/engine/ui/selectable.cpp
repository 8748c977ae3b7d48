/*
 * Tracks how the pointer and the selection touch a UI control, tints its graphic to match, and
 * moves the selection from control to control. Events update the flags in interaction_, from which
 * lateUpdate derives the tint. The selected object is held by UiEventSystem; hasSelection follows
 * its select and deselect callbacks. Enabled controls enter a list shared by all instances, which
 * directional navigation searches for a target.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/class_state.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/hierarchy_order.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace engine {

namespace {
// Kept in the order of enabling, not of the hierarchy; allSelectables sorts its own copy. The
// object behind an entry may be gone, so readers check get() before use.
std::vector<Ref<Selectable>> enabledSelectables;
const ClassStateRegistration registration{&Selectable::reset};

// An empty ref and an object without a Selectable both give null, which navigate treats as nowhere
// to go.
Selectable* selectableOn(const Ref<SceneObject>& object) {
    SceneObject* target = object.get();
    return target ? target->getComponent<Selectable>() : nullptr;
}
}  // namespace

void Selectable::setInteractable(bool interactable) {
    interactable_ = interactable;
    // A control that can no longer be used gives up the selection, but only if the event system
    // still names this object; otherwise another control's selection would be cleared.
    if (!interactable && interaction_.hasSelection) {
        if (UiEventSystem* events = UiEventSystem::current();
            events && events->selectedObject() == &object()) {
            events->setSelectedObject(nullptr);
        }
    }
}

bool Selectable::isInteractable() const {
    return interactable_ && CanvasGroup::interactableFor(object());
}

void Selectable::setNavigation(const Navigation& navigation) {
    navigation_ = navigation;
}

Graphic* Selectable::targetGraphic() const {
    Graphic* set = targetGraphic_.get();
    return set ? set : getComponent<Graphic>();
}

void Selectable::setTargetGraphic(Ref<Graphic> graphic) {
    // Asks for the graphic in effect, including the fallback on this object. Once replaced it gets
    // no more tints from here, so it would keep the last one if not set back to white.
    if (Graphic* old = targetGraphic(); old && old != graphic.get()) {
        old->setStateTint(Color::white());
    }
    targetGraphic_ = std::move(graphic);
}

// The order of the tests is the priority. A selected control that is held down reads Pressed, one
// that is selected and under the pointer reads Selected, and Disabled overrides them all.
Selectable::State Selectable::currentState() const {
    if (!isInteractable()) {
        return State::Disabled;
    }
    if (interaction_.pointerDown) {
        return State::Pressed;
    }
    if (interaction_.hasSelection) {
        return State::Selected;
    }
    return interaction_.pointerInside ? State::Highlighted : State::Normal;
}

Color Selectable::tintColor() const {
    Color tint = colors_.normal;
    switch (currentState()) {
        case State::Normal:
            break;
        case State::Highlighted:
            tint = colors_.highlighted;
            break;
        case State::Pressed:
            tint = colors_.pressed;
            break;
        case State::Selected:
            tint = colors_.selected;
            break;
        case State::Disabled:
            tint = colors_.disabled;
            break;
    }
    const float m = colors_.colorMultiplier;
    // Alpha is scaled along with the colour: a multiplier of 2 turns an alpha of 0.5 into 1.
    return {tint.r * m, tint.g * m, tint.b * m, tint.a * m};
}

// Explicit mode uses the assigned target alone and does not fall back to a search when it is
// empty. Otherwise the mode must cover this axis, or there is no target. The other three
// directions work the same way.
Selectable* Selectable::findSelectableOnLeft() {
    if (navigation_.mode == Navigation::Mode::Explicit) {
        return selectableOn(navigation_.selectOnLeft);
    }
    const bool horizontal = navigation_.mode == Navigation::Mode::Horizontal ||
                            navigation_.mode == Navigation::Mode::Automatic;
    return horizontal ? findSelectable(Vector2::left()) : nullptr;
}

Selectable* Selectable::findSelectableOnRight() {
    if (navigation_.mode == Navigation::Mode::Explicit) {
        return selectableOn(navigation_.selectOnRight);
    }
    const bool horizontal = navigation_.mode == Navigation::Mode::Horizontal ||
                            navigation_.mode == Navigation::Mode::Automatic;
    return horizontal ? findSelectable(Vector2::right()) : nullptr;
}

Selectable* Selectable::findSelectableOnUp() {
    if (navigation_.mode == Navigation::Mode::Explicit) {
        return selectableOn(navigation_.selectOnUp);
    }
    const bool vertical = navigation_.mode == Navigation::Mode::Vertical ||
                          navigation_.mode == Navigation::Mode::Automatic;
    return vertical ? findSelectable(Vector2::up()) : nullptr;
}

Selectable* Selectable::findSelectableOnDown() {
    if (navigation_.mode == Navigation::Mode::Explicit) {
        return selectableOn(navigation_.selectOnDown);
    }
    const bool vertical = navigation_.mode == Navigation::Mode::Vertical ||
                          navigation_.mode == Navigation::Mode::Automatic;
    return vertical ? findSelectable(Vector2::down()) : nullptr;
}

// Picks the best-scoring usable control in a direction, comparing world bounds. It returns null
// for a zero direction, without a RectTransform here, or when nothing lies ahead.
Selectable* Selectable::findSelectable(Vector2 direction) {
    RectTransform* own = getComponent<RectTransform>();
    direction = direction.normalized();
    if (!own || direction == Vector2::zero()) {
        return nullptr;
    }
    const Rect bounds = own->worldBounds();
    // Measured from the point of our edge that faces the direction.
    const float longest = std::max(std::fabs(direction.x), std::fabs(direction.y));
    // Dividing by the larger component stretches the direction to the border of a unit square,
    // which puts the point on the rect's border. For a 100 by 40 rect, right gives the centre plus
    // (50, 0), and an even diagonal gives the corner at (50, 20).
    const Vector2 edge =
        bounds.center() + Vector2::scale(bounds.size() * 0.5f, direction / longest);
    const UiEventSystem* events = UiEventSystem::current();
    const SceneObject* scope = events ? events->navigationScope() : nullptr;
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (Selectable* candidate : allSelectables()) {
        // Leaves out controls that cannot be used, those that opt out of navigation, and, when the
        // event system sets a scope, those outside it.
        if (candidate == this || !candidate->isInteractable() ||
            candidate->navigation_.mode == Navigation::Mode::None ||
            (scope && !candidate->transform().isChildOf(scope->transform()))) {
            continue;
        }
        RectTransform* rect = candidate->getComponent<RectTransform>();
        if (!rect) {
            continue;
        }
        const Vector2 toCandidate = rect->worldBounds().center() - edge;
        const float along = Vector2::dot(direction, toCandidate);
        // Drops what lies behind or exactly sideways. It also rules out a distance of zero, which
        // the division below could not take.
        if (along <= 0.0f) {
            continue;
        }
        // Favours what is both far along the direction and close: along / distance squared.
        const float score = along / toCandidate.sqrMagnitude();
        // The strict comparison lets the control that comes first in the hierarchy win a tie.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

void Selectable::select() {
    if (UiEventSystem* events = UiEventSystem::current()) {
        events->setSelectedObject(&object());
    }
}

// Builds a new vector on each call, so the shared list may change while a caller walks the result.
// The raw pointers are good only as long as the controls live.
std::vector<Selectable*> Selectable::allSelectables() {
    std::vector<Selectable*> all;
    for (const Ref<Selectable>& selectable : enabledSelectables) {
        if (Selectable* live = selectable.get()) {
            all.push_back(live);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Selectable* a, const Selectable* b) {
        return ui_detail::hierarchyLess(a->object(), b->object());
    });
    return all;
}

void Selectable::reset() {
    enabledSelectables.clear();
}

void Selectable::onPointerDown(PointerEventData& event) {
    if (event.button != PointerButton::Left) {
        return;
    }
    if (isInteractable() && navigation_.mode != Navigation::Mode::None) {
        select();
        // Copied from hasSelection rather than set to true, since select() does nothing without an
        // event system. It must follow select(), because onSelect clears the flag.
        interaction_.selectedByPointer = interaction_.hasSelection;
    }
    // Set even for a control that is not interactable; currentState tests Disabled first, so the
    // press does not show while that lasts.
    interaction_.pointerDown = true;
}

void Selectable::onPointerUp(PointerEventData& event) {
    if (event.button == PointerButton::Left) {
        interaction_.pointerDown = false;
        // A release inside keeps the selection until the pointer leaves, when onPointerExit drops
        // it.
        if (!interaction_.pointerInside) {
            dropPointerSelection();  // dragged off before the release
        }
    }
}

void Selectable::onPointerEnter(PointerEventData&) {
    interaction_.pointerInside = true;
}

void Selectable::onPointerExit(PointerEventData&) {
    interaction_.pointerInside = false;
    // While the button is held the selection stays, so dragging off and back does not lose it;
    // onPointerUp settles the matter.
    if (!interaction_.pointerDown) {
        dropPointerSelection();
    }
}

// Ends a selection that a press made. One made by navigation or by code has the flag off and
// survives the pointer leaving.
void Selectable::dropPointerSelection() {
    if (!interaction_.selectedByPointer) {
        return;
    }
    interaction_.selectedByPointer = false;
    if (UiEventSystem* events = UiEventSystem::current();
        events && events->selectedObject() == &object()) {
        events->setSelectedObject(nullptr);
    }
}

void Selectable::onSelect(BaseEventData&) {
    interaction_.hasSelection = true;
    interaction_.selectedByPointer = false;  // a press that selects says so after
}

void Selectable::onDeselect(BaseEventData&) {
    interaction_.hasSelection = false;
    interaction_.selectedByPointer = false;
}

void Selectable::onMove(AxisEventData& event) {
    switch (event.moveDir) {
        case MoveDirection::Left:
            navigate(findSelectableOnLeft());
            break;
        case MoveDirection::Right:
            navigate(findSelectableOnRight());
            break;
        case MoveDirection::Up:
            navigate(findSelectableOnUp());
            break;
        case MoveDirection::Down:
            navigate(findSelectableOnDown());
            break;
        case MoveDirection::None:
            break;
    }
}

// A null target leaves the selection where it is.
void Selectable::navigate(Selectable* target) {
    if (target) {
        target->select();
    }
}

// Each ref the control holds is passed through the map; a ref field added to the class needs a
// line here too, or a clone keeps the one it was copied with.
void Selectable::remapReferences(const CloneMap& map) {
    targetGraphic_ = map.remap(targetGraphic_);
    navigation_.selectOnUp = map.remap(navigation_.selectOnUp);
    navigation_.selectOnDown = map.remap(navigation_.selectOnDown);
    navigation_.selectOnLeft = map.remap(navigation_.selectOnLeft);
    navigation_.selectOnRight = map.remap(navigation_.selectOnRight);
}

void Selectable::onEnabled() {
    enabledSelectables.emplace_back(this);
}

void Selectable::onDisabled() {
    // Removes this control and, in the same pass, entries whose object is gone.
    std::erase_if(enabledSelectables, [this](const Ref<Selectable>& selectable) {
        return selectable.get() == this || !selectable.alive();
    });
    // The release or exit that would clear these may not reach a disabled control, which would
    // then come back looking pressed or highlighted.
    interaction_.pointerDown = false;
    interaction_.pointerInside = false;
    if (Graphic* graphic = targetGraphic()) {
        graphic->setStateTint(Color::white());
    }
}

void Selectable::lateUpdate() {
    Graphic* graphic = targetGraphic();
    if (!graphic) {
        return;
    }
    // Untouched, and looking the same usable or not: no need to ask the canvas groups above,
    // which most frames of most controls (the HUD's under a locked cursor) come to.
    const Interaction& now = interaction_;
    // With none of the flags set, the state can only be Normal or Disabled, so equal colours make
    // the answer the same either way. The tint must match what tintColor would return, multiplier
    // included; a new state driven by another flag would have to be tested here as well.
    if (!now.pointerInside && !now.pointerDown && !now.hasSelection &&
        colors_.normal == colors_.disabled) {
        const float m = colors_.colorMultiplier;
        const Color tint = colors_.normal;
        graphic->setStateTint({tint.r * m, tint.g * m, tint.b * m, tint.a * m});
        return;
    }
    graphic->setStateTint(tintColor());
}

}  // namespace engine
