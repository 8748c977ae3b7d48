#pragma once

namespace engine {

// Run-time state kept beside authored fields: a copy (made or assigned) starts from a fresh
// default value, so a component keeps the default copy and its copies never share what the
// original was doing.
template <class T>
class Transient {
  public:
    Transient() = default;
    Transient(const Transient&) {}
    Transient& operator=(const Transient&) {
        value_ = T{};
        return *this;
    }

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
