#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

namespace ReviVar::Engines::RizaDed {

// A HUD mark that each Show puts up at `alpha` for `duration` seconds of game time, fading out
// over the last `fadeTime` of them; a new Show starts it again. Hidden, its image is at alpha 0.
class AbstractTimedMark : public engine::Component {
  public:
    float duration = 0.4f;
    float fadeTime = 0.2f;
    float alpha = 1.0f;
    engine::Ref<engine::Image> markImage;

    bool Showing() const { return shown_.running; }
    // The image's alpha now; 0 without an image.
    float Alpha() const;
    void Show();
    void Hide();

    template <class C>
    static void describeMarkFields(engine::FieldSetBuilder<C>& type);

  protected:
    AbstractTimedMark() = default;

    void onStart() override { Hide(); }
    // A hidden mark's showing ends with it.
    void onDisabled() override { Hide(); }
    void update() override;

  private:
    void SetAlpha(float value);

    // Stepped each frame rather than by a timed sequence, so that showing allocates nothing.
    struct Shown {
        bool running = false;
        float elapsed = 0.0f;
    };
    Shown shown_;
};

template <class C>
void AbstractTimedMark::describeMarkFields(engine::FieldSetBuilder<C>& type) {
    float C::*length = &AbstractTimedMark::duration;
    float C::*fade = &AbstractTimedMark::fadeTime;
    float C::*shown = &AbstractTimedMark::alpha;
    engine::Ref<engine::Image> C::*image = &AbstractTimedMark::markImage;
    type.field("duration", length)
        .field("fadeTime", fade)
        .field("alpha", shown)
        .field("markImage", image);
}

}  // namespace ReviVar::Engines::RizaDed
