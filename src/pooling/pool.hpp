#pragma once

// A pool of reusable objects of one kind, each entry marked free or in use.
//   Handing out scans the entries oldest first and takes the first free one; when none is free
//   the pool makes one more (it grows by exactly one and never shrinks).
//   Handing back marks an owned object free and ignores anything else.
// Objects are told apart by identity (a pointer, a shared pointer's target, a weak reference's
// target). A weak reference whose target is gone is never handed out again.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"

namespace ManagerPooling {

namespace detail {
template <class T>
const void* identityOf(T* object) {
    return object;
}
template <class T>
const void* identityOf(const std::shared_ptr<T>& object) {
    return object.get();
}
// The target's liveness outlives the target, so a destroyed object is still told apart.
template <class T>
const void* identityOf(const engine::Ref<T>& object) {
    return object.liveness().get();
}

template <class T>
bool usable(T* object) {
    return object != nullptr;
}
template <class T>
bool usable(const std::shared_ptr<T>& object) {
    return object != nullptr;
}
template <class T>
bool usable(const engine::Ref<T>& object) {
    return object.alive();
}
}  // namespace detail

template <class T>
class ItemPool {
  public:
    T ItemObject{};
    bool Free = true;
};

template <class T>
class Pool {
  public:
    using Factory = std::function<T()>;

    Pool(Factory inputObject, int size) : func(std::move(inputObject)) {
        for (int i = 0; i < size; ++i) {
            CreateNewObject();
        }
    }

    // Every object free, in list order. The same object twice is refused.
    static engine::Result<Pool> FromList(std::vector<T> objectsPool) {
        Pool pool;
        for (T& object : objectsPool) {
            if (pool.find(object) != NOT_FOUND) {
                return engine::Error{"the list holds the same object twice"};
            }
            pool.ObjectsInPool.push_back(ItemPool<T>{std::move(object), true});
        }
        return pool;
    }

    // A free object, oldest first; a new one when none is free. A pool without a factory of its
    // own grows with `fallback` (a pool built from a list has none).
    T GetFromPool(const Factory& fallback = nullptr) {
        for (ItemPool<T>& entry : ObjectsInPool) {
            if (entry.Free && detail::usable(entry.ItemObject)) {
                entry.Free = false;
                return entry.ItemObject;
            }
        }
        const Factory& make = func ? func : fallback;
        if (!make) {
            engine::Log::error("an exhausted pool has no way to make another object");
            return T{};
        }
        T object = add(make());
        ObjectsInPool.back().Free = false;
        return object;
    }

    // Whether the pool owns it; only then is it marked free.
    bool BackToPool(const T& item) {
        const std::size_t index = find(item);
        if (index == NOT_FOUND) {
            return false;
        }
        ObjectsInPool[index].Free = true;
        return true;
    }

    T CreateNewObject() {
        if (!func) {
            engine::Log::error("a pool built from a list cannot make objects");
            return T{};
        }
        return add(func());
    }

    bool Owns(const T& item) const { return find(item) != NOT_FOUND; }
    std::size_t Count() const { return ObjectsInPool.size(); }
    std::size_t FreeCount() const {
        std::size_t free = 0;
        for (const ItemPool<T>& entry : ObjectsInPool) {
            free += entry.Free && detail::usable(entry.ItemObject) ? 1 : 0;
        }
        return free;
    }
    const std::vector<ItemPool<T>>& Entries() const { return ObjectsInPool; }

  private:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    Pool() = default;

    T add(T object) {
        ObjectsInPool.push_back(ItemPool<T>{object, true});
        return object;
    }

    // Pools stay small: a scan beats a map and keeps the order of addition.
    std::size_t find(const T& item) const {
        const void* identity = detail::identityOf(item);
        if (identity == nullptr) {
            return NOT_FOUND;
        }
        for (std::size_t i = 0; i < ObjectsInPool.size(); ++i) {
            if (detail::identityOf(ObjectsInPool[i].ItemObject) == identity) {
                return i;
            }
        }
        return NOT_FOUND;
    }

    std::vector<ItemPool<T>> ObjectsInPool;
    Factory func;
};

}  // namespace ManagerPooling
