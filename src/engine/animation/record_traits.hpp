#pragma once

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/content/type_registry.hpp"

namespace engine {

// Reads a nested JSON object into a plain struct through the fields its describe() names, so an
// asset can hold lists of structured entries (states, transitions, curves).
//     template <> struct FieldTraits<MyEntry> : RecordFieldTraits<MyEntry> {};
template <class T>
struct RecordFieldTraits {
    static const FieldSet& fields() {
        static const FieldSet described = [] {
            FieldSet set;
            FieldSetBuilder<T> builder(set);
            T::describe(builder);
            return set;
        }();
        return described;
    }
    static void read(const nlohmann::json& value, T& out, LoadScope& scope) {
        T record{};
        fields().readAll(&record, value, scope);
        out = std::move(record);
    }
};

}  // namespace engine
