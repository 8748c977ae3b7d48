#include "hud/vignette.hpp"

// A flash, one step per frame in the vignette's update (only the image's alpha changes: its colour
// is the content's tint of a white sprite): the image at enabledAlpha; hold while the elapsed game
// time is under `duration`; then each frame move the alpha toward disabledAlpha by the factor frame
// time x elapsed (clamped to 1), ending with it set exactly once it is within 1/255 of
// disabledAlpha (one step of an 8-bit channel) or the factor has reached 1.

#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "hud/health_view.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
constexpr float ALPHA_STEP = 1.0f / 255.0f;
}  // namespace

template <class C>
void Vignette::describeVignetteFields(engine::FieldSetBuilder<C>& type) {
    float C::*length = &Vignette::duration;
    float C::*on = &Vignette::enabledAlpha;
    float C::*off = &Vignette::disabledAlpha;
    engine::Ref<engine::Image> C::*image = &Vignette::vignetteImage;
    type.field("duration", length)
        .field("enabledAlpha", on)
        .field("disabledAlpha", off)
        .field("vignetteImage", image);
}

void Vignette::SetAlpha(float alpha) {
    if (engine::Image* image = vignetteImage.get()) {
        engine::Color color = image->color();
        color.a = alpha;
        image->setColor(color);
    }
}

void Vignette::StopView() {
    if (!flash_.running) {
        return;
    }
    flash_ = {};
    SetAlpha(disabledAlpha);
}

void Vignette::ViewVignette() {
    StopView();
    if (!object().activeInHierarchy()) {
        return;
    }
    flash_ = {true, false, 0.0f};
    SetAlpha(enabledAlpha);
    OnViewVignette.raise(this);
}

void Vignette::update() {
    Flash& flash = flash_;
    if (!flash.running) {
        return;
    }
    const float frameTime = engine::Time::deltaTime();
    if (!flash.fading) {
        if (flash.elapsed < duration) {
            flash.elapsed += frameTime;
            return;
        }
        flash.fading = true;
    }
    const engine::Image* image = vignetteImage.get();
    const float alpha = image ? image->color().a : disabledAlpha;
    if (std::fabs(alpha - disabledAlpha) <= ALPHA_STEP) {
        SetAlpha(disabledAlpha);
        flash = {};
        return;
    }
    flash.elapsed += frameTime;
    const float factor = engine::mathf::clamp01(frameTime * flash.elapsed);
    if (factor >= 1.0f) {
        SetAlpha(disabledAlpha);
        flash = {};
        return;
    }
    SetAlpha(engine::mathf::lerp(alpha, disabledAlpha, factor));
}

void DamageVignette::describe(engine::FieldSetBuilder<DamageVignette>& type) {
    describeVignetteFields(type);
}

void DamageVignette::Subscribe() {
    ::ReviVar::Engines::RizaDed::Health* health = FindPlayerHealth();
    if (!health || health_.subscription != 0) {
        return;
    }
    health_.health = health;
    health_.subscription = health->OnTakeDamage.subscribe([this] { ViewVignette(); });
}

void DamageVignette::Unsubscribe() {
    if (::ReviVar::Engines::RizaDed::Health* health = health_.health.get()) {
        health->OnTakeDamage.unsubscribe(health_.subscription);
    }
    health_ = {};
}

void VignetteController::describe(engine::FieldSetBuilder<VignetteController>& type) {
    type.field("vignettes", &VignetteController::vignettes);
}

void VignetteController::onStart() {
    for (const engine::Ref<Vignette>& vignette : vignettes) {
        if (Vignette* listed = vignette.get()) {
            subscribed_.push_back(
                {vignette, listed->OnViewVignette.subscribe(this, &VignetteController::View)});
        }
    }
}

void VignetteController::onDestroyed() {
    for (const Subscribed& entry : subscribed_) {
        if (Vignette* listed = entry.vignette.get()) {
            listed->OnViewVignette.unsubscribe(entry.subscription);
        }
    }
    subscribed_.clear();
}

void VignetteController::View(Vignette* viewVignette) {
    for (const engine::Ref<Vignette>& vignette : vignettes) {
        if (Vignette* listed = vignette.get(); listed && listed != viewVignette) {
            listed->StopView();
        }
    }
}

}  // namespace ReviVar::Engines::RizaDed
