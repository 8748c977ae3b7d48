#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/content/type_registry.hpp"

namespace engine {

class Animator;

// What an animator reports about one state of a layer.
struct AnimatorStateInfo {
    std::string_view name;  // empty when there is no such state
    int layer = 0;
    int state = -1;  // index in the layer, -1 when none
    // Cycles through the state: 0 at entry, 1 at the end of its first pass, 2.5 halfway through
    // the third loop. Keeps growing past 1 for clips that do not loop.
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds of one pass at speed 1
    float speed = 1.0f;   // the state's speed times its multiplier parameter
    bool loop = false;

    bool valid() const { return state >= 0; }
    bool isName(std::string_view stateName) const { return valid() && name == stateName; }
};

// Script attached to animator states (or to a group of states): the animator calls it when one of
// its states is entered, on every later evaluation while that state plays (also while it blends in
// or out), and when the state is left. Each animator has its own copy, made from the one the
// controller asset read, so behaviours may keep per-character state.
class StateBehaviour {
  public:
    StateBehaviour() = default;
    StateBehaviour(const StateBehaviour&) = default;
    StateBehaviour& operator=(const StateBehaviour&) = delete;
    virtual ~StateBehaviour() = default;

    virtual void onStateEnter(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }
    virtual void onStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }
    virtual void onStateExit(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator;
        (void)state;
    }

    // A behaviour copyable through clone(); the registry makes them this way.
    template <class T, class... Args>
    static std::unique_ptr<T> make(Args&&... args) {
        static_assert(std::is_base_of_v<StateBehaviour, T>,
                      "behaviours derive from StateBehaviour");
        auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<StateBehaviour&>(*behaviour).cloner_ =
            [](const StateBehaviour& original) -> std::unique_ptr<StateBehaviour> {
            auto copy = std::make_unique<T>(static_cast<const T&>(original));
            static_cast<StateBehaviour&>(*copy).cloner_ = original.cloner_;
            return copy;
        };
        return behaviour;
    }
    // Null for a behaviour not made by make().
    std::unique_ptr<StateBehaviour> clone() const { return cloner_ ? cloner_(*this) : nullptr; }

  private:
    using Cloner = std::unique_ptr<StateBehaviour> (*)(const StateBehaviour&);
    Cloner cloner_ = nullptr;
};

// Behaviour types that controller files may name: {"type": "Attack", "fields": {...}}. A type
// describes its fields as components do, in a static describe(FieldSetBuilder<T>&).
// Registering a name again replaces the earlier entry.
class StateBehaviourRegistry {
  public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<StateBehaviour>()> create;
        FieldSet fields;
    };

    template <class T>
    static void add(std::string name) {
        static_assert(std::is_copy_constructible_v<T>,
                      "each animator gets its own copy of a state behaviour");
        Entry entry;
        entry.name = std::move(name);
        entry.create = [] { return std::unique_ptr<StateBehaviour>(StateBehaviour::make<T>()); };
        if constexpr (requires(FieldSetBuilder<T> & builder) { T::describe(builder); }) {
            FieldSetBuilder<T> builder(entry.fields);
            T::describe(builder);
        }
        addEntry(std::move(entry));
    }

    static const Entry* find(std::string_view name);

  private:
    static void addEntry(Entry entry);
};

}  // namespace engine
