#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transient.hpp"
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

// Tints of a selectable's target graphic, by state; the renderer multiplies them in.
struct ColorBlock {
    Color normal = Color::white();
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color selected{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

// The base of controls that take input: buttons, toggles, sliders. It can be interactable or not
// (so can the canvas groups above it), it follows the pointer's hover and press, and it takes
// part in navigation. Every enabled selectable is known, for navigation to search.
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
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void setTargetGraphic(Graphic* graphic);
    const ColorBlock& colors() const { return colors_; }
    void setColors(ColorBlock colors) { colors_ = colors; }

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
    bool isSelected() const { return interaction_->hasSelection; }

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
    };
    Transient<Interaction> interaction_;
};

}  // namespace engine
