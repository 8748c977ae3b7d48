#pragma once

// The registry of pools in generic form: pools of any kind of object by group id, class-level.
// A missing pool is made on first demand with the caller's factory; nothing is activated.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/class_state.hpp"
#include "engine/core/result.hpp"
#include "pooling/pool.hpp"

namespace ManagerPooling {

template <class T>
class AbstactPoolManager {
  public:
    using Factory = typename Pool<T>::Factory;

    // Refuses an id already registered, and a list that repeats an object.
    static engine::Result<void> CreateNewPool(const std::string& idGroup,
                                              std::vector<T> objectsForPool) {
        watchReset();
        if (AllPools().count(idGroup) != 0) {
            return engine::Error{"a pool is already registered under \"" + idGroup + "\""};
        }
        auto pool = Pool<T>::FromList(std::move(objectsForPool));
        if (!pool) {
            return engine::Error{"the pool \"" + idGroup + "\": " + pool.error()};
        }
        AllPools().emplace(idGroup, std::move(pool).value());
        return {};
    }

    // `itemForPool` is not used: the pool decides what it hands out.
    static T GetFromPool(const std::string& idGroup, const T& itemForPool,
                         const Factory& createObjectFunc) {
        (void)itemForPool;
        watchReset();
        auto found = AllPools().find(idGroup);
        if (found == AllPools().end()) {
            found = AllPools().emplace(idGroup, Pool<T>(createObjectFunc, 1)).first;
        }
        return found->second.GetFromPool(createObjectFunc);
    }

    static void BackToPool(const std::string& idGroup, const T& item) {
        auto found = AllPools().find(idGroup);
        if (found != AllPools().end()) {
            found->second.BackToPool(item);
        }
    }

    static const Pool<T>* Find(const std::string& idGroup) {
        auto found = AllPools().find(idGroup);
        return found == AllPools().end() ? nullptr : &found->second;
    }

    static void reset() { AllPools().clear(); }

  private:
    static std::map<std::string, Pool<T>>& AllPools() {
        static std::map<std::string, Pool<T>> pools;
        return pools;
    }
    static void watchReset() { engine::ClassState::add(&AbstactPoolManager::reset); }
};

}  // namespace ManagerPooling
