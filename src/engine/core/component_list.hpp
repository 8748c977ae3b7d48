#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

namespace detail {
class ComponentListBase {
  public:
    virtual ~ComponentListBase() = default;
};

// Each listed type gets a slot of its own in every runtime's table of lists.
std::size_t nextComponentListSlot();
template <class T>
std::size_t componentListSlot() {
    static const std::size_t slot = nextComponentListSlot();
    return slot;
}
}  // namespace detail

// The live (active and enabled) components of one type, in the order they were enabled. A listed
// type joins its list in onEnabled and leaves it in onDisabled; destruction and scene unloads
// disable first, so the list never holds a dead component. Engine systems walk these lists each
// frame instead of searching the scenes. `Runtime::components<T>()` holds one per type.
//
// Walks are safe against the lifecycle: a component that leaves during a walk is skipped from then
// on (its slot is blanked, and the list closes up when the last walk ends), and one that joins
// during a walk is first seen by the next walk.
template <class T>
class ComponentList final : public detail::ComponentListBase {
  public:
    void add(T& component) {
        if (std::find(items_.begin(), items_.end(), &component) == items_.end()) {
            items_.push_back(&component);
            ++count_;
        }
    }

    void remove(T& component) {
        auto found = std::find(items_.begin(), items_.end(), &component);
        if (found == items_.end()) {
            return;
        }
        --count_;
        if (walks_ > 0) {
            *found = nullptr;
            holes_ = true;
        } else {
            items_.erase(found);
        }
    }

    template <class Visit>
    void forEach(Visit&& visit) {
        const Walk walk(*this);
        const std::size_t end = items_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (T* component = items_[i]) {
                visit(*component);
            }
        }
    }

    // The one enabled first among those still listed; null when the list is empty.
    T* first() const {
        for (T* component : items_) {
            if (component) {
                return component;
            }
        }
        return nullptr;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool contains(const T& component) const {
        return std::find(items_.begin(), items_.end(), &component) != items_.end();
    }
    void reserve(std::size_t capacity) { items_.reserve(capacity); }

  private:
    class Walk {
      public:
        explicit Walk(ComponentList& list) : list_(list) { ++list_.walks_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        ~Walk() {
            if (--list_.walks_ == 0 && list_.holes_) {
                std::erase(list_.items_, nullptr);
                list_.holes_ = false;
            }
        }

      private:
        ComponentList& list_;
    };

    std::vector<T*> items_;
    std::size_t count_ = 0;
    int walks_ = 0;
    bool holes_ = false;
};

}  // namespace engine
