/*
 * Moves a component through its lifecycle as its enabled flag, its object's active state or its
 * destruction changes. refreshLifecycle compares the wanted state with live_ and runs hooks only
 * on a difference, while runDestroyed ends the cycle for good. Both change the flags before
 * calling a hook, so a nested refresh sees the new state.
 */
#include "engine/core/component.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (object_) {
        refreshLifecycle();
    }
}

SequenceHandle Component::startSequence(Sequence sequence) {
    if (!object_ || !object_->activeInHierarchy() || destroyed_) {
        Log::warning("a sequence cannot start on the inactive object \"" +
                     (object_ ? object_->name() : std::string()) + "\"");
        return {};
    }
    return Runtime::current().sequences().start(std::move(sequence), this);
}

void Component::stopAllSequences() {
    SequenceScheduler::current().stopAllOf(this);
}

// The base versions only run for components that do not override them: leave the phase for good.
void Component::update() {
    // Sets this phase's bit in the mask: UPDATE gives 1, FIXED_UPDATE 2, LATE_UPDATE 4.
    skippedPhases_ |= 1u << UPDATE;
    Runtime::current().removeFromPhase(*this, UPDATE);
}

void Component::fixedUpdate() {
    skippedPhases_ |= 1u << FIXED_UPDATE;
    Runtime::current().removeFromPhase(*this, FIXED_UPDATE);
}

void Component::lateUpdate() {
    skippedPhases_ |= 1u << LATE_UPDATE;
    Runtime::current().removeFromPhase(*this, LATE_UPDATE);
}

void Component::refreshLifecycle() {
    if (destroyed_) {
        return;
    }
    if (object_->activeInHierarchy_ && !created_) {
        created_ = true;
        onCreated();
        // onCreated may have destroyed this component; going on could make it live again.
        if (destroyed_) {
            return;
        }
    }
    // Computed after onCreated, so a component that disables itself there never gets onEnabled
    // from this call.
    const bool shouldBeLive = created_ && enabled_ && object_->activeInHierarchy_;
    if (shouldBeLive && !live_) {
        live_ = true;
        Runtime::current().registerLive(*this);
        onEnabled();
    } else if (!shouldBeLive && live_) {
        live_ = false;
        Runtime::current().unregisterLive(*this);
        onDisabled();
    }
}

void Component::runDestroyed() {
    if (destroyed_) {
        return;
    }
    if (live_) {
        live_ = false;
        Runtime::current().unregisterLive(*this);
        onDisabled();
    }
    // Comes after onDisabled so that sequences started in that hook are stopped too.
    SequenceScheduler::current().stopAllOf(this);
    destroyed_ = true;
    if (created_) {
        onDestroyed();
    }
}

}  // namespace engine
