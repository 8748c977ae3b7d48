#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/core/component.hpp"

namespace engine {

// dynamic_cast<T*> for components, remembered per dynamic type.
//
// A dynamic_cast walks the component's bases comparing type names (strcmp in libstdc++), and
// component lookups run it on every component of every object they visit: it led the profile of a
// frame with a full interface. Without virtual inheritance, where a T lives inside an object (and
// whether one does) depends only on the object's dynamic type, so the answer is worked out once
// per type and kept as an offset. Nothing in the engine inherits virtually; a class that did would
// have to stay out of component lookups.
template <class T>
T* componentCast(Component* component) {
    if (!component) {
        return nullptr;
    }
    // Direct-mapped by the type's address; a collision just asks dynamic_cast again. Per thread,
    // so that loaders on other threads need no lock.
    constexpr std::ptrdiff_t NONE = PTRDIFF_MIN;  // offsets are multiples of an alignment
    struct Known {                                // trivial, so the thread-local needs no guard
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    thread_local std::array<Known, 64> known;
    const std::type_info* type = &typeid(*component);
    char* const base = reinterpret_cast<char*>(component);
    Known& slot = known[(reinterpret_cast<std::uintptr_t>(type) >> 4) % known.size()];
    if (slot.type != type) {
        T* cast = dynamic_cast<T*>(component);
        slot = {type, cast ? reinterpret_cast<char*>(cast) - base : NONE};
    }
    return slot.offset == NONE ? nullptr : reinterpret_cast<T*>(base + slot.offset);
}

template <class T>
const T* componentCast(const Component* component) {
    return componentCast<T>(const_cast<Component*>(component));
}

}  // namespace engine
