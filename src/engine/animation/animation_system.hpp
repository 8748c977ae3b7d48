#pragma once

#include <cstddef>

namespace engine {

class Animator;
class Runtime;

// Evaluates every enabled animator once per frame, in the order they were enabled, after updates
// and sequences and before late updates (so cameras and followers see this frame's pose).
// Enabling an animator installs the frame hook on the current runtime; install() does it ahead of
// time. Class-level state, reset with each new runtime.
class AnimationSystem {
  public:
    static void install(Runtime& runtime);
    static bool installed();
    // One pass over the enabled animators with the given frame time (what the hook runs with
    // Time::deltaTime()).
    static void evaluateAll(float deltaTime);
    static std::size_t animatorCount();
    // Grows the animator list once, so that enabling up to that many allocates nothing.
    static void reserve(std::size_t animators);

    static void reset();

  private:
    friend class Animator;
    static void add(Animator& animator);
    static void remove(Animator& animator);
    static void compact();
};

}  // namespace engine
