#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class RectTransform;

// How a selectable hands the selection on when keys or a pad move it.
struct Navigation {
    enum class Mode {
        None,        // never selected by navigation
        Horizontal,  // left and right only
        Vertical,    // up and down only
        Automatic,   // the nearest selectable in the direction
        Explicit,    // the objects named below (their selectables)
    };
    Mode mode = Mode::Automatic;
    Ref<SceneObject> selectOnUp;
    Ref<SceneObject> selectOnDown;
    Ref<SceneObject> selectOnLeft;
    Ref<SceneObject> selectOnRight;
};

// Tints of a selectable's target graphic, by state (see Graphic::stateTint: above 1 a channel
// lightens towards white). Under the pointer and selected by keys or a pad look the same, a
// lighter face, so a mouse player and a pad player see one highlight; a press darkens it while
// held. Content draws its own look for controls that cannot be used, so disabled leaves it be.
struct ColorBlock {
    Color normal = Color::white();
    Color highlighted{1.2f, 1.2f, 1.2f, 1.0f};
    Color pressed{0.85f, 0.85f, 0.85f, 1.0f};
    Color selected{1.2f, 1.2f, 1.2f, 1.0f};
    Color disabled = Color::white();
    float colorMultiplier = 1.0f;
};

// The base of controls that take input: buttons, toggles, sliders. It can be interactable or not
// (so can the canvas groups above it), it follows the pointer's hover and press, and it takes
// part in navigation. Every enabled selectable is known, for navigation to search. Its state
// shows on its target graphic (by default the graphic on its own object) as that state's tint,
// set after the frame's updates. A press selects it, and the pointer leaving ends that
// selection, so the pointer's highlight is where the pointer is, as a pad's is where it moved.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public MoveHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;

    bool interactable() const { return interactable_; }
    // Turning it off drops the selection from it.
    void setInteractable(bool interactable);
    // Its own flag, and every canvas group above it agrees.
    bool isInteractable() const;

    const Navigation& navigation() const { return navigation_; }
    void setNavigation(const Navigation& navigation);
    // The graphic it tints: the one set, else the graphic on its own object.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Ref<Graphic> graphic);
    // The one set, if any.
    Ref<Graphic> authoredTargetGraphic() const { return targetGraphic_; }
    const ColorBlock& colors() const { return colors_; }
    void setColors(ColorBlock colors) { colors_ = colors; }
    // Each of the colours, for authoring.
    Color normalColor() const { return colors_.normal; }
    void setNormalColor(Color color) { colors_.normal = color; }
    Color highlightedColor() const { return colors_.highlighted; }
    void setHighlightedColor(Color color) { colors_.highlighted = color; }
    Color pressedColor() const { return colors_.pressed; }
    void setPressedColor(Color color) { colors_.pressed = color; }
    Color selectedColor() const { return colors_.selected; }
    void setSelectedColor(Color color) { colors_.selected = color; }
    Color disabledColor() const { return colors_.disabled; }
    void setDisabledColor(Color color) { colors_.disabled = color; }
    float colorMultiplier() const { return colors_.colorMultiplier; }
    void setColorMultiplier(float multiplier) { colors_.colorMultiplier = multiplier; }

    State currentState() const;
    // The tint for the current state.
    Color tintColor() const;

    // Where a move would take the selection; null when nowhere.
    virtual Selectable* findSelectableOnLeft();
    virtual Selectable* findSelectableOnRight();
    virtual Selectable* findSelectableOnUp();
    virtual Selectable* findSelectableOnDown();
    // The nearest navigable selectable in a screen direction from this one's edge.
    Selectable* findSelectable(Vector2 direction);

    // Makes this the event system's selected object.
    void select();
    bool isSelected() const { return interaction_.hasSelection; }

    // Enabled selectables in hierarchy order.
    static std::vector<Selectable*> allSelectables();
    static void reset();

    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;
    void onPointerEnter(PointerEventData& event) override;
    void onPointerExit(PointerEventData& event) override;
    void onSelect(BaseEventData& event) override;
    void onDeselect(BaseEventData& event) override;
    void onMove(AxisEventData& event) override;

    void remapReferences(const CloneMap& map) override;

  protected:
    void onEnabled() override;
    void onDisabled() override;
    // Tints the target graphic for the state, which canvas groups above can change unannounced.
    void lateUpdate() override;
    void navigate(Selectable* target);

  private:
    bool interactable_ = true;
    Navigation navigation_;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;

    // What the pointer and the selection do to it now: a copy starts untouched.
    struct Interaction {
        bool pointerInside = false;
        bool pointerDown = false;
        bool hasSelection = false;
        // Selected by a press: the selection goes when the pointer leaves, so a clicked control
        // does not stay lit beside the one the pointer is over.
        bool selectedByPointer = false;
    };
    void dropPointerSelection();
    Interaction interaction_;
};

}  // namespace engine
