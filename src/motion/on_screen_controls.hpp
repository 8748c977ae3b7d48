#pragma once

#include "combat/character_attack_controller.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/on_screen_control.hpp"

namespace ReviVar::Engines::RizaDed {

class CharacterInputController;

// A drag area that turns the camera: each drag step writes the movement since the last one over
// MAX_SWIPE_DISTANCE; a finger at rest stops the turning in the third frame after its last move.
class OnScreenCamera : public engine::OnScreenControl,
                       public engine::PointerDownHandler,
                       public engine::InitializePotentialDragHandler,
                       public engine::DragHandler,
                       public engine::PointerUpHandler {
  public:
    static constexpr int FRAMES_TO_CONTINUE_DRAG = 1;
    static constexpr float MAX_SWIPE_DISTANCE = 50.0f;

    OnScreenCamera() = default;

    bool IsContinueDrag() const { return isContinueDrag; }
    int FrameCount() const { return frameCount; }

    void onPointerDown(engine::PointerEventData& event) override;
    // The camera turns from the first pixel, without the UI's drag threshold.
    void onInitializePotentialDrag(engine::PointerEventData& event) override;
    void onDrag(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;

    static void describe(engine::FieldSetBuilder<OnScreenCamera>& type);

  protected:
    void update() override;

  private:
    engine::Vector2 Local(const engine::PointerEventData& event);

    bool isContinueDrag = false;
    int frameCount = 0;
    engine::Vector2 position;
    engine::Vector2 m_PointerDownPos;
};

// An area whose release point is written as a viewport point (0..1 from the bottom left), for a
// full-screen rectangle pivoted at its centre.
class OnScreenAttack : public engine::OnScreenControl, public engine::PointerUpHandler {
  public:
    OnScreenAttack() = default;

    void onPointerUp(engine::PointerEventData& event) override;

    static void describe(engine::FieldSetBuilder<OnScreenAttack>& type);

  protected:
    void onCreated() override;

  private:
    float screenWidth = 0.0f;
    float screenHieght = 0.0f;
};

// While held, casts at the screen centre every frame the attack controller allows, as long as
// the player's input is live and the game runs.
class OnScreenAutoAttack : public engine::Component,
                           public engine::PointerDownHandler,
                           public engine::PointerUpHandler {
  public:
    OnScreenAutoAttack() = default;

    bool Holding() const { return autoCast_.running(); }

    void onPointerDown(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;

    static void describe(engine::FieldSetBuilder<OnScreenAutoAttack>&) {}

  protected:
    void onCreated() override;
    void onDisabled() override { autoCast_.stop(); }

  private:
    engine::Sequence AutoCast();

    engine::Ref<CharacterAttackController> characterAttackController;
    engine::Ref<CharacterInputController> input_;
    engine::SequenceHandle autoCast_;
};

// The knob picture of a stick: follows the finger up to its range, back at rest when let go.
class OnScreenStickView : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::DragHandler,
                          public engine::PointerUpHandler {
  public:
    OnScreenStickView() = default;

    float m_MovementRange = 50.0f;
    float movementRange() const { return m_MovementRange; }
    void setMovementRange(float range) { m_MovementRange = range; }

    void onPointerDown(engine::PointerEventData& event) override;
    void onDrag(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;

    static void describe(engine::FieldSetBuilder<OnScreenStickView>& type);

  protected:
    void onStart() override;

  private:
    engine::Vector2 Local(const engine::PointerEventData& event);

    engine::Vector2 m_StartPos;
    engine::Vector2 m_PointerDownPos;
};

// Shows its children, the on-screen controls, only where the device is played by touch.
class TouchControlsView : public engine::Component {
  public:
    TouchControlsView() = default;

    static void describe(engine::FieldSetBuilder<TouchControlsView>&) {}

  protected:
    void onCreated() override;
};

}  // namespace ReviVar::Engines::RizaDed
