#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "engine/core/runtime.hpp"

namespace engine::testing {

// Copies the core tests' own component types, which no content layer describes, the way the
// content layer copies described ones: a fresh component of the type, then the fields the test
// gives for it. Any other type cannot be copied. Its finder is installed while it lives.
class TestCopier {
  public:
    TestCopier() : previous_(ComponentCopier::installedFinder()) {
        current() = this;
        ComponentCopier::installFinder(&find);
    }
    TestCopier(const TestCopier&) = delete;
    TestCopier& operator=(const TestCopier&) = delete;
    ~TestCopier() {
        ComponentCopier::installFinder(previous_);
        current() = nullptr;
    }

    template <class T>
    void add(std::function<void(const T& original, T& copy)> fields = {}) {
        copiers_[typeid(T)] = std::make_unique<Copier<T>>(std::move(fields));
    }

  private:
    template <class T>
    class Copier final : public ComponentCopier {
      public:
        explicit Copier(std::function<void(const T&, T&)> fields) : fields_(std::move(fields)) {}
        std::unique_ptr<Component> make() const override { return std::make_unique<T>(); }
        void copyFields(const Component& original, Component& copy) const override {
            if (fields_) {
                fields_(static_cast<const T&>(original), static_cast<T&>(copy));
            }
        }
        void remapFields(Component&, const CloneMap&) const override {}

      private:
        std::function<void(const T&, T&)> fields_;
    };

    static TestCopier*& current() {
        static TestCopier* copier = nullptr;
        return copier;
    }
    static const ComponentCopier* find(const Component& original) {
        auto found = current()->copiers_.find(typeid(original));
        return found == current()->copiers_.end() ? nullptr : found->second.get();
    }

    ComponentCopier::Finder previous_;
    std::unordered_map<std::type_index, std::unique_ptr<ComponentCopier>> copiers_;
};

}  // namespace engine::testing
