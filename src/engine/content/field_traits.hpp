#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/load_scope.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// Resolves an asset path for a field (defined with the resources).
std::shared_ptr<const void> resolveAssetForField(LoadScope& scope, const std::string& path,
                                                 std::type_index type);
std::shared_ptr<void> resolveSharedAssetForField(LoadScope& scope, const std::string& path,
                                                 std::type_index type);
std::shared_ptr<const ObjectTemplate> resolveTemplateForField(LoadScope& scope,
                                                              const std::string& path);

// What a described field holds, for tools that make and inspect values of any field without its
// C++ type (the copy test gives every field of every component a value this way).
struct FieldKind {
    enum class Base {
        Other,  // a record or a kind of its own: no generic values
        Bool,
        Int,
        Float,
        String,
        Vector2,
        Vector3,
        Vector4,
        Quaternion,
        Color,
        Enum,
        ObjectRef,
        ComponentRef,
        Asset,
        Template,
    };
    Base base = Base::Other;
    bool list = false;                              // a list of the base kind
    std::vector<std::string> names;                 // Enum: the names, in the order described
    std::type_index asset = typeid(void);           // Asset: the asset type
    std::function<bool(const Component&)> accepts;  // ComponentRef: what it may point at
};

inline FieldKind fieldKind(FieldKind::Base base) {
    FieldKind kind;
    kind.base = base;
    return kind;
}

// Names the object or component a reference points at, when a field is written back.
using ReferenceNames = std::function<std::string(const Tracked& target)>;

// How a field of type T reads from JSON, how it is re-pointed in a copy, what kind it is and how
// its value is written back in the form read takes. Each supported kind has a specialisation; an
// unsupported member type fails to compile where it is described. kind() and write() are
// optional: a field without them is read but cannot be inspected.
template <class T>
struct FieldTraits;

namespace detail {
inline const char* jsonKind(const nlohmann::json& value) {
    return value.type_name();
}

// A JSON number beyond a float's range would turn into an infinity here, so it is refused.
inline float readNumber(const nlohmann::json& value, LoadScope& scope) {
    if (!value.is_number()) {
        scope.fail(std::string("expected a number, found ") + jsonKind(value));
    }
    const auto number = value.get<double>();
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        scope.fail("the number " + value.dump() + " is beyond the range of a float");
    }
    return static_cast<float>(number);
}

template <std::size_t N>
void readFloats(const nlohmann::json& value, float (&out)[N], const char* const (&keys)[N],
                LoadScope& scope) {
    if (value.is_array()) {
        if (value.size() != N) {
            scope.fail("expected " + std::to_string(N) + " numbers, found " +
                       std::to_string(value.size()));
        }
        for (std::size_t i = 0; i < N; ++i) {
            out[i] = readNumber(value[i], scope);
        }
        return;
    }
    if (value.is_object()) {
        for (std::size_t i = 0; i < N; ++i) {
            auto found = value.find(keys[i]);
            if (found == value.end()) {
                scope.fail(std::string("missing \"") + keys[i] + "\"");
            }
            out[i] = readNumber(*found, scope);
        }
        return;
    }
    scope.fail(std::string("expected an array of ") + std::to_string(N) + " numbers, found " +
               jsonKind(value));
}

// {"ref": "id"} or null.
inline const std::string* referenceId(const nlohmann::json& value, LoadScope& scope) {
    if (value.is_null()) {
        return nullptr;
    }
    auto found = value.is_object() ? value.find("ref") : value.end();
    if (found == value.end() || !found->is_string() || value.size() != 1) {
        scope.fail("expected a reference {\"ref\": \"id\"} or null");
    }
    return found->get_ptr<const std::string*>();
}

inline std::string assetPath(const nlohmann::json& value, LoadScope& scope) {
    if (!value.is_string()) {
        scope.fail(std::string("expected a content path, found ") + jsonKind(value));
    }
    return value.get<std::string>();
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static void read(const nlohmann::json& value, bool& out, LoadScope& scope) {
        if (!value.is_boolean()) {
            scope.fail(std::string("expected true or false, found ") + detail::jsonKind(value));
        }
        out = value.get<bool>();
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Bool); }
    static nlohmann::json write(bool value, const ReferenceNames&) { return value; }
};

template <>
struct FieldTraits<int> {
    static void read(const nlohmann::json& value, int& out, LoadScope& scope) {
        if (!value.is_number_integer()) {
            scope.fail(std::string("expected a whole number, found ") + detail::jsonKind(value));
        }
        // Read by its own sign: 2^64 - 1 seen as a signed number would be -1.
        const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT32_MAX
                                                     : value.get<std::int64_t>() >= INT32_MIN &&
                                                           value.get<std::int64_t>() <= INT32_MAX;
        if (!fits) {
            scope.fail("the number " + value.dump() + " is out of range");
        }
        out = static_cast<int>(value.get<std::int64_t>());
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Int); }
    static nlohmann::json write(int value, const ReferenceNames&) { return value; }
};

template <>
struct FieldTraits<float> {
    static void read(const nlohmann::json& value, float& out, LoadScope& scope) {
        out = detail::readNumber(value, scope);
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Float); }
    static nlohmann::json write(float value, const ReferenceNames&) { return value; }
};

template <>
struct FieldTraits<std::string> {
    static void read(const nlohmann::json& value, std::string& out, LoadScope& scope) {
        if (!value.is_string()) {
            scope.fail(std::string("expected a string, found ") + detail::jsonKind(value));
        }
        out = value.get<std::string>();
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::String); }
    static nlohmann::json write(const std::string& value, const ReferenceNames&) { return value; }
};

template <>
struct FieldTraits<Vector2> {
    static void read(const nlohmann::json& value, Vector2& out, LoadScope& scope) {
        float v[2];
        detail::readFloats(value, v, {"x", "y"}, scope);
        out = {v[0], v[1]};
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Vector2); }
    static nlohmann::json write(Vector2 value, const ReferenceNames&) { return {value.x, value.y}; }
};

template <>
struct FieldTraits<Vector3> {
    static void read(const nlohmann::json& value, Vector3& out, LoadScope& scope) {
        float v[3];
        detail::readFloats(value, v, {"x", "y", "z"}, scope);
        out = {v[0], v[1], v[2]};
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Vector3); }
    static nlohmann::json write(Vector3 value, const ReferenceNames&) {
        return {value.x, value.y, value.z};
    }
};

template <>
struct FieldTraits<Vector4> {
    static void read(const nlohmann::json& value, Vector4& out, LoadScope& scope) {
        float v[4];
        detail::readFloats(value, v, {"x", "y", "z", "w"}, scope);
        out = {v[0], v[1], v[2], v[3]};
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Vector4); }
    static nlohmann::json write(Vector4 value, const ReferenceNames&) {
        return {value.x, value.y, value.z, value.w};
    }
};

// [x, y, width, height], or {"x", "y", "width", "height"}.
template <>
struct FieldTraits<Rect> {
    static void read(const nlohmann::json& value, Rect& out, LoadScope& scope) {
        float v[4];
        detail::readFloats(value, v, {"x", "y", "width", "height"}, scope);
        out = {v[0], v[1], v[2], v[3]};
    }
    static nlohmann::json write(const Rect& value, const ReferenceNames&) {
        return {value.x, value.y, value.width, value.height};
    }
};

// Euler degrees [x, y, z], or the components {"x", "y", "z", "w"}.
template <>
struct FieldTraits<Quaternion> {
    static void read(const nlohmann::json& value, Quaternion& out, LoadScope& scope) {
        if (value.is_object()) {
            float v[4];
            detail::readFloats(value, v, {"x", "y", "z", "w"}, scope);
            out = Quaternion{v[0], v[1], v[2], v[3]}.normalized();
            return;
        }
        float e[3];
        detail::readFloats(value, e, {"x", "y", "z"}, scope);
        out = Quaternion::euler(e[0], e[1], e[2]);
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Quaternion); }
    static nlohmann::json write(Quaternion value, const ReferenceNames&) {
        return {{"x", value.x}, {"y", value.y}, {"z", value.z}, {"w", value.w}};
    }
};

// [r, g, b], [r, g, b, a], or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static void read(const nlohmann::json& value, Color& out, LoadScope& scope);
    static FieldKind kind() { return fieldKind(FieldKind::Base::Color); }
    static nlohmann::json write(Color value, const ReferenceNames&) {
        return {value.r, value.g, value.b, value.a};
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void read(const nlohmann::json& value, std::vector<T>& out, LoadScope& scope) {
        if (!value.is_array()) {
            scope.fail(std::string("expected a list, found ") + detail::jsonKind(value));
        }
        std::vector<T> items(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            FieldTraits<T>::read(value[i], items[i], scope);
        }
        out = std::move(items);
    }
    static void remap(std::vector<T>& items, const CloneMap& map) {
        if constexpr (requires(T & item) { FieldTraits<T>::remap(item, map); }) {
            for (T& item : items) {
                FieldTraits<T>::remap(item, map);
            }
        }
    }
    static FieldKind kind() requires requires { FieldTraits<T>::kind(); }
    {
        FieldKind kind = FieldTraits<T>::kind();
        kind.list = true;
        return kind;
    }
    static nlohmann::json write(const std::vector<T>& items, const ReferenceNames& names) requires
        requires(const T& item) {
        FieldTraits<T>::write(item, names);
    }
    {
        nlohmann::json list = nlohmann::json::array();
        for (const T& item : items) {
            list.push_back(FieldTraits<T>::write(item, names));
        }
        return list;
    }
};

// A reference to an object or component of the same file. Naming an object where a component is
// expected takes that object's component of the type.
template <class T>
struct FieldTraits<Ref<T>> {
    static void read(const nlohmann::json& value, Ref<T>& out, LoadScope& scope) {
        const std::string* id = detail::referenceId(value, scope);
        if (!id) {
            out = {};
            return;
        }
        SceneObject* object = scope.objectById(*id);
        Component* component = scope.componentById(*id);
        if (!object && !component) {
            scope.fail("refers to \"" + *id + "\", which is not in this file");
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            out = object ? object : &component->object();
        } else {
            T* target =
                component ? dynamic_cast<T*>(component) : object->template getComponent<T>();
            if (!target) {
                scope.fail("refers to \"" + *id + "\", which is not of the field's type");
            }
            auto* tracked = dynamic_cast<Tracked*>(target);
            out = Ref<T>(target, tracked->liveness());
        }
    }
    static void remap(Ref<T>& reference, const CloneMap& map) { reference = map.remap(reference); }
    static FieldKind kind() {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return fieldKind(FieldKind::Base::ObjectRef);
        } else {
            FieldKind kind = fieldKind(FieldKind::Base::ComponentRef);
            kind.accepts = [](const Component& component) {
                return dynamic_cast<const T*>(&component) != nullptr;
            };
            return kind;
        }
    }
    static nlohmann::json write(const Ref<T>& reference, const ReferenceNames& names) {
        const T* target = reference.get();
        const auto* tracked = dynamic_cast<const Tracked*>(target);
        return tracked ? nlohmann::json{{"ref", names(*tracked)}} : nlohmann::json();
    }
};

// Configuration assets (const T) are shared read-only; shared data assets (T) are shared mutable.
template <class T>
struct FieldTraits<AssetRef<T>> {
    static void read(const nlohmann::json& value, AssetRef<T>& out, LoadScope& scope) {
        if (value.is_null()) {
            out = {};
            return;
        }
        std::string path = detail::assetPath(value, scope);
        using Plain = std::remove_const_t<T>;
        if constexpr (std::is_const_v<T>) {
            auto asset = resolveAssetForField(scope, path, typeid(Plain));
            out = AssetRef<T>(std::move(path), std::static_pointer_cast<T>(asset));
        } else {
            auto asset = resolveSharedAssetForField(scope, path, typeid(Plain));
            out = AssetRef<T>(std::move(path), std::static_pointer_cast<T>(asset));
        }
    }
    static FieldKind kind() {
        FieldKind kind = fieldKind(FieldKind::Base::Asset);
        kind.asset = typeid(std::remove_const_t<T>);
        return kind;
    }
    // An asset set from code has no path: it writes as "".
    static nlohmann::json write(const AssetRef<T>& asset, const ReferenceNames&) {
        return asset ? nlohmann::json(asset.path()) : nlohmann::json();
    }
};

template <>
struct FieldTraits<TemplateRef> {
    static void read(const nlohmann::json& value, TemplateRef& out, LoadScope& scope) {
        if (value.is_null()) {
            out = {};
            return;
        }
        std::string path = detail::assetPath(value, scope);
        auto objectTemplate = resolveTemplateForField(scope, path);
        out = TemplateRef(std::move(path), std::move(objectTemplate));
    }
    static FieldKind kind() { return fieldKind(FieldKind::Base::Template); }
    static nlohmann::json write(const TemplateRef& objectTemplate, const ReferenceNames&) {
        return objectTemplate ? nlohmann::json(objectTemplate.path()) : nlohmann::json();
    }
};

}  // namespace engine
