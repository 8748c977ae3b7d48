#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

// A control's notification (a click, a changed value) with two kinds of listener:
// - authored (persistent) listeners, which survive removeAllListeners;
// - run-time listeners that code adds and removes.
// Both are given in code and no content describes them, so a copy of the control starts without
// either.
// Authored listeners run first, in the order they were added, then the run-time ones; a raise
// walks the lists as they were when it began. An authored listener bound to a target that has
// been destroyed is skipped.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    Subscription addListener(Listener listener) { return runtime_.subscribe(std::move(listener)); }
    template <class T>
    Subscription addListener(T* object, void (T::*method)(Args...)) {
        return runtime_.subscribe(object, method);
    }
    bool removeListener(Subscription id) { return runtime_.unsubscribe(id); }
    template <class T>
    bool removeListener(T* object, void (T::*method)(Args...)) {
        return runtime_.unsubscribe(object, method);
    }
    // Removes the run-time listeners only.
    void removeAllListeners() { runtime_.clear(); }
    std::size_t listenerCount() const { return runtime_.size(); }

    void addPersistentListener(Listener listener) {
        if (listener) {
            persistent_.push_back(
                {Ref<Tracked>(), false,
                 [call = std::move(listener)](Tracked*, detail::EventParam<Args>... args) {
                     call(args...);
                 }});
        }
    }
    // Bound to a target: skipped once the target is destroyed.
    template <class T>
    requires std::derived_from<T, Tracked>
    void addPersistentListener(T& target, void (T::*method)(Args...)) {
        persistent_.push_back({Ref<Tracked>(&static_cast<Tracked&>(target)), true,
                               [method](Tracked* bound, detail::EventParam<Args>... args) {
                                   if (T* typed = dynamic_cast<T*>(bound)) {
                                       (typed->*method)(args...);
                                   }
                               }});
    }
    std::size_t persistentListenerCount() const { return persistent_.size(); }
    void clearPersistentListeners() { persistent_.clear(); }

    void invoke(detail::EventParam<Args>... args) const {
        if (!persistent_.empty()) {
            const std::vector<PersistentCall> calls = persistent_;
            for (const PersistentCall& call : calls) {
                Tracked* target = call.target.get();
                if (call.bound && !target) {
                    continue;
                }
                call.run(target, args...);
            }
        }
        runtime_.raise(args...);
    }

    // For the owning component's remapReferences.
    void remapReferences(const CloneMap& map) {
        for (PersistentCall& call : persistent_) {
            call.target = map.remap(call.target);
        }
    }

  private:
    struct PersistentCall {
        Ref<Tracked> target;
        bool bound = false;
        std::function<void(Tracked*, detail::EventParam<Args>...)> run;
    };

    std::vector<PersistentCall> persistent_;
    Event<Args...> runtime_;
};

}  // namespace engine
