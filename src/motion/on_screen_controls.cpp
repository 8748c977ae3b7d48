/*
 * Turns touches on screen widgets into control values, spells and moving graphics. The camera and
 * attack areas convert pointer positions and send them to their on-screen control, while the
 * auto-attack button bypasses the controls and casts through the player's attack controller. The
 * stick view only moves its picture. The drag widgets remember the point of the press and work
 * from differences to it, so a press has to come before its drags.
 */
#include "motion/on_screen_controls.hpp"

#include <memory>

#include "combat/character.hpp"
#include "combat/target.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"
#include "motion/character_input_controller.hpp"

namespace ReviVar::Engines::RizaDed {

using engine::Vector2;

namespace {
// The pointer in the rectangle of the object's parent (its own when it has none).
Vector2 ParentLocal(engine::SceneObject& object, const engine::PointerEventData& event) {
    // The parent is used because the object itself may move with the finger, as the stick view
    // does; measured in its own rectangle, the offset would shift with every move. Without a
    // RectTransform the screen position is returned unchanged.
    engine::SceneObject* frame = object.parent() ? object.parent() : &object;
    Vector2 local = event.position;
    if (auto* rect = frame->getComponent<engine::RectTransform>()) {
        engine::RectTransformUtility::screenPointToLocalPointInRectangle(*rect, event.position,
                                                                         event.eventCamera, local);
    }
    return local;
}
}  // namespace

void OnScreenCamera::describe(engine::FieldSetBuilder<OnScreenCamera>& type) {
    type.property("controlPath", &engine::OnScreenControl::setControlPath,
                  &engine::OnScreenControl::controlPath);
}

Vector2 OnScreenCamera::Local(const engine::PointerEventData& event) {
    return ParentLocal(object(), event);
}

void OnScreenCamera::onPointerDown(engine::PointerEventData& event) {
    isContinueDrag = true;
    m_PointerDownPos = Local(event);
}

// Lets the first small movement count as a drag, so slow, fine turning is not held back by a
// threshold.
void OnScreenCamera::onInitializePotentialDrag(engine::PointerEventData& event) {
    event.useDragThreshold = false;
}

// Sends the movement since the previous drag event, not since the press, by moving
// m_PointerDownPos along. Going from x = 100 to 130 and then 135 sends 30 and then 5, each divided
// by MAX_SWIPE_DISTANCE.
void OnScreenCamera::onDrag(engine::PointerEventData& event) {
    isContinueDrag = false;
    position = Local(event);
    SendValueToControl((position - m_PointerDownPos) / MAX_SWIPE_DISTANCE);
    isContinueDrag = true;
    frameCount = 0;
    m_PointerDownPos = position;
}

// The zero is needed because the control would otherwise be left with the last swipe's value;
// clearing the flag keeps update() from sending after the release.
void OnScreenCamera::onPointerUp(engine::PointerEventData&) {
    isContinueDrag = false;
    SendValueToControl(Vector2{});
}

// A finger resting on the screen brings no drag events, so the last swipe would go on turning the
// camera. With a limit of N, the N + 1 updates after a drag only count, and later ones send zero
// until the next drag resets the count.
void OnScreenCamera::update() {
    if (isContinueDrag && frameCount > FRAMES_TO_CONTINUE_DRAG) {
        SendValueToControl(Vector2{});
    } else {
        ++frameCount;
    }
}

void OnScreenAttack::describe(engine::FieldSetBuilder<OnScreenAttack>& type) {
    type.property("controlPath", &engine::OnScreenControl::setControlPath,
                  &engine::OnScreenControl::controlPath);
}

void OnScreenAttack::onCreated() {
    screenWidth = static_cast<float>(engine::Device::screenWidth());
    screenHieght = static_cast<float>(engine::Device::screenHeight());
}

// Maps a point measured from the centre to 0..1 from the bottom left. On a screen 1920 wide, x =
// -960 gives 0, 0 gives 0.5 and 480 gives 0.75. This relies on the rectangle having its origin at
// the screen's centre and using the same units as the screen size.
void OnScreenAttack::onPointerUp(engine::PointerEventData& event) {
    Vector2 p = event.position;
    if (auto* rect = getComponent<engine::RectTransform>()) {
        engine::RectTransformUtility::screenPointToLocalPointInRectangle(*rect, event.position,
                                                                         event.eventCamera, p);
    }
    if (screenWidth <= 0.0f || screenHieght <= 0.0f) {
        return;
    }
    SendValueToControl(Vector2{(p.x + screenWidth * 0.5f) / screenWidth,
                               (p.y + screenHieght * 0.5f) / screenHieght});
}

// Without a runtime or a player both references stay empty, and AutoCast() then runs without
// casting.
void OnScreenAutoAttack::onCreated() {
    if (!engine::Runtime::exists()) {
        return;
    }
    if (auto* player = engine::Runtime::current().findObjectOfType<Player>()) {
        characterAttackController = player->AttackController();
        input_ = player->getComponent<CharacterInputController>();
    }
}

// Stops a loop already running before its handle is overwritten; otherwise the release could stop
// only the newer one.
void OnScreenAutoAttack::onPointerDown(engine::PointerEventData&) {
    autoCast_.stop();
    autoCast_ = startSequence(AutoCast());
}

void OnScreenAutoAttack::onPointerUp(engine::PointerEventData&) {
    autoCast_.stop();
}

// Tries once per frame for as long as the button is held and has no end of its own: onPointerUp()
// stops it. CanCast() sets the pace, so a frame in which it refuses is simply skipped.
engine::Sequence OnScreenAutoAttack::AutoCast() {
    while (true) {
        CharacterAttackController* attack = characterAttackController.get();
        CharacterInputController* input = input_.get();
        // The same reasons that switch the player's input off stop this button, which does
        // not go through the input's actions; and nothing is cast while the game stands still.
        const bool live = input ? input->IsLive() : true;
        if (attack && live && engine::Time::timeScale() > 0.0f && attack->CanCast()) {
            attack->CastSpell(std::make_shared<PlayerTarget>(Vector2{0.5f, 0.5f}));
        }
        co_await engine::nextFrame();
    }
}

void OnScreenStickView::describe(engine::FieldSetBuilder<OnScreenStickView>& type) {
    type.field("movementRange", &OnScreenStickView::m_MovementRange);
}

Vector2 OnScreenStickView::Local(const engine::PointerEventData& event) {
    return ParentLocal(object(), event);
}

// Taken before any drag, as the rest position that drags are added to and releases return to.
void OnScreenStickView::onStart() {
    if (auto* rect = getComponent<engine::RectTransform>()) {
        m_StartPos = rect->anchoredPosition();
    }
}

void OnScreenStickView::onPointerDown(engine::PointerEventData& event) {
    m_PointerDownPos = Local(event);
}

// The offset is measured from the press, so the stick does not jump to the finger when touched off
// centre. Past the range only its length is cut: with a range of 50, (60, 80) has length 100 and
// becomes (30, 40).
void OnScreenStickView::onDrag(engine::PointerEventData& event) {
    Vector2 offset = Local(event) - m_PointerDownPos;
    if (offset.magnitude() > m_MovementRange) {
        offset = offset.normalized() * m_MovementRange;
    }
    if (auto* rect = getComponent<engine::RectTransform>()) {
        rect->setAnchoredPosition(m_StartPos + offset);
    }
}

void OnScreenStickView::onPointerUp(engine::PointerEventData&) {
    if (auto* rect = getComponent<engine::RectTransform>()) {
        rect->setAnchoredPosition(m_StartPos);
    }
}

// Switches the children and not its own object, so the view itself stays active on devices without
// touch.
void TouchControlsView::onCreated() {
    const bool touch = engine::Device::touchSupported();
    for (std::size_t i = 0; i < object().childCount(); ++i) {
        object().child(i).setActive(touch);
    }
}

}  // namespace ReviVar::Engines::RizaDed
