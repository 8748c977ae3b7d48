#pragma once

namespace engine {

// Run-time state of a component (handles into a system, caches) next to its authored fields. A copy
// of the component starts with a fresh default value here, so the default copy constructor copies
// what was authored and nothing that belongs to the original's place in a running system.
// A move is a copy too (no move members): a moved-from component keeps its own state.
template <class T>
class Transient {
  public:
    Transient() = default;
    Transient(const Transient&) {}
    Transient& operator=(const Transient&) { return *this; }

    T& get() { return value_; }
    const T& get() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }

  private:
    T value_{};
};

}  // namespace engine
