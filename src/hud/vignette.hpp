#pragma once

#include <vector>

#include "combat/health.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

namespace ReviVar::Engines::RizaDed {

// A full-screen flash: the image jumps to enabledAlpha, holds for `duration` seconds of game
// time, then fades to disabledAlpha, faster the older the flash is. A new flash restarts it.
class Vignette : public engine::Component {
  public:
    // Fires with this vignette each time one of its flashes starts, after it has started.
    engine::Event<Vignette*> OnViewVignette;

    float duration = 0.3f;
    float enabledAlpha = 1.0f;
    float disabledAlpha = 0.0f;
    engine::Ref<engine::Image> vignetteImage;

    bool Flashing() const { return flash_.running; }

    // Stops a running flash and leaves the image's alpha at disabledAlpha; nothing without one.
    void StopView();
    // Restarts the flash, when the vignette's object is active.
    void ViewVignette();

    template <class C>
    static void describeVignetteFields(engine::FieldSetBuilder<C>& type);

  protected:
    Vignette() = default;

    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
    void onStart() override { Subscribe(); }
    // A hidden vignette's flash ends, as a timed sequence would with its object.
    void onDisabled() override { StopView(); }
    void onDestroyed() override { Unsubscribe(); }
    void update() override;

  private:
    void SetAlpha(float alpha);

    // The running flash, stepped each frame rather than by a timed sequence, so that the first
    // flash of a round allocates nothing.
    struct Flash {
        bool running = false;
        bool fading = false;
        float elapsed = 0.0f;
    };
    Flash flash_;
};

// Flashes when the arena's Player takes damage.
class DamageVignette : public Vignette {
  public:
    DamageVignette() = default;

    static void describe(engine::FieldSetBuilder<DamageVignette>& type);

  protected:
    void Subscribe() override;
    void Unsubscribe() override;

  private:
    struct Watched {
        engine::Ref<::ReviVar::Engines::RizaDed::Health> health;
        engine::Subscription subscription = 0;
    };
    Watched health_;
};

// One flash at a time among its vignettes: a vignette that starts a flash stops the others.
class VignetteController : public engine::Component {
  public:
    VignetteController() = default;

    std::vector<engine::Ref<Vignette>> vignettes;

    void View(Vignette* viewVignette);

    static void describe(engine::FieldSetBuilder<VignetteController>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    struct Subscribed {
        engine::Ref<Vignette> vignette;
        engine::Subscription subscription = 0;
    };
    std::vector<Subscribed> subscribed_;
};

}  // namespace ReviVar::Engines::RizaDed
