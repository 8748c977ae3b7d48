#pragma once

namespace engine {

// Run-time state of a component that a copy must not inherit: it copies as a fresh default value.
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
