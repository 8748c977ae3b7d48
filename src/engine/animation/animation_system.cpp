/*
 * Keeps a list of raw pointers to the enabled animators and runs them from a frame hook. An
 * animator stores its own place in the list as systemSlot, -1 when absent, so removal needs no
 * search, and closing gaps has to rewrite the slots. Animators may be added or removed from inside
 * a pass, which is why a removal blanks the entry and does not shift the ones after it.
 */
#include "engine/animation/animation_system.hpp"

#include <algorithm>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

struct SystemState {
    // Removal leaves a null slot, compacted when no pass is running.
    std::vector<Animator*> animators;
    bool hooked = false;
    bool evaluating = false;
    bool holes = false;
};

SystemState& state() {
    static SystemState instance;
    return instance;
}

const ClassStateRegistration registration{&AnimationSystem::reset};

}  // namespace

// Slots go back to -1 so that an animator outliving the runtime can still call remove(), which
// then returns before indexing the emptied list.
void AnimationSystem::reset() {
    SystemState& system = state();
    for (Animator* animator : system.animators) {
        if (animator) {
            animator->playback_.systemSlot = -1;
        }
    }
    system.animators.clear();
    // The runtime that held the hook is gone: the next one needs its own.
    system.hooked = false;
    system.evaluating = false;
    system.holes = false;
}

void AnimationSystem::install(Runtime& runtime) {
    SystemState& system = state();
    if (system.hooked) {
        return;
    }
    system.hooked = true;
    runtime.addHook(FramePhase::BeforeLateUpdate, [] { evaluateAll(Time::deltaTime()); });
}

bool AnimationSystem::installed() {
    return state().hooked;
}

void AnimationSystem::reserve(std::size_t animators) {
    state().animators.reserve(animators);
}

std::size_t AnimationSystem::animatorCount() {
    const SystemState& system = state();
    return static_cast<std::size_t>(
        std::count_if(system.animators.begin(), system.animators.end(),
                      [](const Animator* animator) { return animator != nullptr; }));
}

// From [A, null, C] the list becomes [A, C] and C's slot goes from 2 to 1; a stale slot would make
// remove() blank another animator's entry.
void AnimationSystem::compact() {
    SystemState& system = state();
    std::vector<Animator*>& list = system.animators;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->playback_.systemSlot = static_cast<int>(i);
    }
    system.holes = false;
}

void AnimationSystem::add(Animator& animator) {
    SystemState& system = state();
    if (!system.hooked && Runtime::exists()) {
        install(Runtime::current());
    }
    if (animator.playback_.systemSlot >= 0) {
        return;
    }
    if (system.holes && !system.evaluating) {
        compact();
    }
    animator.playback_.systemSlot = static_cast<int>(system.animators.size());
    system.animators.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
    SystemState& system = state();
    if (animator.playback_.systemSlot < 0) {
        return;
    }
    system.animators[static_cast<std::size_t>(animator.playback_.systemSlot)] = nullptr;
    animator.playback_.systemSlot = -1;
    system.holes = true;
}

void AnimationSystem::evaluateAll(float deltaTime) {
    SystemState& system = state();
    // A nested call from inside an animator's evaluation is ignored, so no animator is stepped
    // twice.
    if (system.evaluating) {
        return;
    }
    // The loop goes by index and rereads the size, since an add() during the pass can reallocate
    // the list.
    system.evaluating = true;
    // Animators enabled during the pass join it at the end.
    for (std::size_t i = 0; i < system.animators.size(); ++i) {
        if (Animator* animator = system.animators[i]) {
            animator->evaluate(deltaTime);
        }
    }
    system.evaluating = false;
    if (system.holes) {
        compact();
    }
}

}  // namespace engine
