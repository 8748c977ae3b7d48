#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace engine {

namespace detail {
struct Liveness {
    bool alive = true;
};
}  // namespace detail

// Base of everything that can be destroyed while others still refer to it. A copy is a new
// identity with its own liveness.
class Tracked {
  public:
    Tracked() : liveness_(std::make_shared<detail::Liveness>()) {}
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { liveness_->alive = false; }

    const std::shared_ptr<detail::Liveness>& liveness() const { return liveness_; }

  private:
    std::shared_ptr<detail::Liveness> liveness_;
};

// Weak reference that knows when its target has been destroyed. get() is null from then on.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    // T must be Tracked here. Checked where the constructor is used, not by a constraint: Clang
    // would judge the constraint once, while T may still be incomplete.
    Ref(T* target)  // NOLINT(google-explicit-constructor)
        : target_(target), liveness_(target ? target->liveness() : nullptr) {}
    // For interfaces that are not Tracked themselves: the liveness of the object behind them.
    Ref(T* target, std::shared_ptr<const detail::Liveness> liveness)
        : target_(target), liveness_(target ? std::move(liveness) : nullptr) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(
        const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : target_(other.get()), liveness_(target_ ? other.liveness() : nullptr) {}

    T* get() const { return liveness_ && liveness_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    // True when the reference was set once and its target is now gone.
    bool expired() const { return liveness_ && !liveness_->alive; }
    void reset() { *this = Ref(); }

    const std::shared_ptr<const detail::Liveness>& liveness() const { return liveness_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* target_ = nullptr;
    std::shared_ptr<const detail::Liveness> liveness_;
};

// A reference to an interface or subclass of a tracked target, or null when it is not one.
template <class To, class From>
Ref<To> dynamicRefCast(const Ref<From>& from) {
    From* source = from.get();
    To* target = dynamic_cast<To*>(source);
    return target ? Ref<To>(target, from.liveness()) : Ref<To>();
}

}  // namespace engine
