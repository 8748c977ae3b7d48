#pragma once

#include <string>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "windows/abstract_views.hpp"
#include "windows/window_agregator.hpp"

// Plays the interface click.
class ClickButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    ClickButton() = default;

  protected:
    void OnButtonClicked() override;
};

// Opens a link with the system's handler.
class OpenURLButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    OpenURLButton() = default;

    std::string url;

    static void describe(engine::FieldSetBuilder<OpenURLButton>& type);

  protected:
    void OnButtonClicked() override;
};

// Leaves the game; handhelds leave by their own means, so there it hides itself.
class QuitButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    QuitButton() = default;

  protected:
    void onCreated() override;
    void OnButtonClicked() override;
};

// An image filled as far as a slider's value, for sliders drawn without a fill of their own.
class SliderFill : public engine::Component {
  public:
    SliderFill() = default;

    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Image> fill;

    static void describe(engine::FieldSetBuilder<SliderFill>& type);

  protected:
    void lateUpdate() override;
};

// Shows one object of its list, drawn each time its object is activated.
class RandomObjectView : public engine::Component {
  public:
    RandomObjectView() = default;

    std::vector<engine::Ref<engine::SceneObject>> gameObjects;

    // Activates the object at index and deactivates the others; nothing for an index outside.
    void TryViewSingleObject(int index);

    static void describe(engine::FieldSetBuilder<RandomObjectView>& type);

  protected:
    void onEnabled() override;
};

// Scrolls its scroll view to the bottom, easing in, and stops within minOffset of it.
class Scroller : public engine::Component {
  public:
    Scroller() = default;

    float scrollSpeed = 5.0f;
    float minOffset = 0.05f;
    engine::Ref<engine::ScrollRect> scrollrect;
    engine::SequenceHandle scrollCoroutine;

    void ScrollDown();

    static void describe(engine::FieldSetBuilder<Scroller>& type);

  protected:
    void onCreated() override;

  private:
    engine::Sequence ScrollTo(float target);
};

// Authored offsets for screens with a notch; nothing reads them at run time.
class IPhoneXFixer : public engine::Component {
  public:
    static constexpr int IPHONE_X_WIDTH = 1125;
    static constexpr int IPHONE_X_HEIGHT = 2436;

    IPhoneXFixer() = default;

    float yOffset = 0.0f;
    float xOffset = 0.0f;
    engine::Ref<engine::RectTransform> rectTransform;

    static void describe(engine::FieldSetBuilder<IPhoneXFixer>& type);
};

// Keys and the pad move the interface's selection and press the selected control: arrows, WASD
// or the d-pad and left stick move it, Enter, Space or the pad's South button submit, Backspace
// or East cancel (Escape is the pause key's). They are the game's while the cursor is locked and
// while one of gameWindows is the scene's current window (the HUD: a dead player's jump must not
// press the pause control). A key or button already down when the focused window came works
// nothing until it is let go and pressed again.
class MenuNavigation : public engine::Component {
  public:
    static constexpr float STICK_THRESHOLD = 0.5f;
    static constexpr float REPEAT_DELAY = 0.4f;  // seconds of real time
    static constexpr float REPEAT_RATE = 0.12f;

    MenuNavigation() = default;

    std::vector<std::string> gameWindows;

    static void describe(engine::FieldSetBuilder<MenuNavigation>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    bool GameHasInput() const;
    const ReviVar::UserInterfaceManager::Window* FocusedWindow() const;
    bool CurrentWindowNavigatesItself() const;

    engine::Ref<ReviVar::UserInterfaceManager::WindowAgregator> windows_;
    int heldDirection_ = 0;  // the direction + 1; 0 for none
    double nextRepeat_ = 0.0;
};
