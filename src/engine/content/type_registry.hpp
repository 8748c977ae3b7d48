#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/field_traits.hpp"
#include "engine/core/result.hpp"

namespace engine {

// One described field: how to read it from JSON into an instance, how to copy it from one instance
// into another (a member by assignment, a property through its getter and setter; a property
// described without its getter has none), how to re-point it in a copy (only reference fields
// have that), what kind it is, and how to write its value back in the form read takes (not for
// records, nor for a property described without its getter).
struct FieldDescription {
    std::string name;
    std::function<void(void* instance, const nlohmann::json& value, LoadScope& scope)> read;
    std::function<void(void* to, const void* from)> copy;
    std::function<void(void* instance, const CloneMap& map)> remap;
    FieldKind kind;
    std::function<nlohmann::json(const void* instance, const ReferenceNames& names)> write;
};

// The fields of a described type, looked up by name.
class FieldSet {
  public:
    const FieldDescription* find(std::string_view name) const;
    const std::vector<FieldDescription>& all() const { return fields_; }
    void add(FieldDescription field);
    // Reads every entry of a JSON object; an unknown name or a bad value fails the load.
    void readAll(void* instance, const nlohmann::json& fields, LoadScope& scope) const;

  private:
    std::vector<FieldDescription> fields_;
};

template <class Owner>
class FieldSetBuilder {
  public:
    explicit FieldSetBuilder(FieldSet& fields) : fields_(&fields) {}

    // A member of a supported kind: bool, int, float, string, vectors, quaternion, colour, lists,
    // references to objects and components of the same file, and asset references.
    template <class T>
    FieldSetBuilder& field(std::string name, T Owner::*member) {
        FieldDescription description = describedAs<T>(std::move(name));
        description.read = [member](void* instance, const nlohmann::json& value, LoadScope& scope) {
            FieldTraits<T>::read(value, static_cast<Owner*>(instance)->*member, scope);
        };
        description.copy = [member](void* to, const void* from) {
            static_cast<Owner*>(to)->*member = static_cast<const Owner*>(from)->*member;
        };
        if constexpr (requires(T & target, const CloneMap& map) {
                          FieldTraits<T>::remap(target, map);
                      }) {
            description.remap = [member](void* instance, const CloneMap& map) {
                FieldTraits<T>::remap(static_cast<Owner*>(instance)->*member, map);
            };
        }
        if constexpr (requires(const T& value, const ReferenceNames& names) {
                          FieldTraits<T>::write(value, names);
                      }) {
            description.write = [member](const void* instance, const ReferenceNames& names) {
                return FieldTraits<T>::write(static_cast<const Owner*>(instance)->*member, names);
            };
        }
        fields_->add(std::move(description));
        return *this;
    }

    // An enumeration read by name.
    template <class E>
    requires std::is_enum_v<E> FieldSetBuilder& field(
        std::string name, E Owner::*member,
        std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        FieldDescription description = enumeration(std::move(name), table);
        description.read = [member, table](void* instance, const nlohmann::json& value,
                                           LoadScope& scope) {
            static_cast<Owner*>(instance)->*member = readEnum(value, table, scope);
        };
        description.copy = [member](void* to, const void* from) {
            static_cast<Owner*>(to)->*member = static_cast<const Owner*>(from)->*member;
        };
        description.write = [member, table](const void* instance, const ReferenceNames&) {
            return writeEnum(static_cast<const Owner*>(instance)->*member, table);
        };
        fields_->add(std::move(description));
        return *this;
    }

    // A value handed to a setter (of the type or a base), for types that react to being configured;
    // the getter, when given, reads it back, and copies take it through both. A component's
    // properties need their getters (registration refuses one without); an asset's need not.
    template <class Base, class T>
    requires std::is_base_of_v<Base, Owner> FieldSetBuilder& property(std::string name,
                                                                      void (Base::*setter)(T)) {
        fields_->add(setterField(std::move(name), setter));
        return *this;
    }

    template <class Base, class T, class GetterBase, class G>
    requires std::is_base_of_v<Base, Owner> && std::is_base_of_v<GetterBase, Owner> FieldSetBuilder&
    property(std::string name, void (Base::*setter)(T), G (GetterBase::*getter)() const) {
        using Value = std::remove_cvref_t<T>;
        FieldDescription description = setterField(std::move(name), setter);
        description.copy = [setter, getter](void* to, const void* from) {
            (static_cast<Owner*>(to)->*setter)((static_cast<const Owner*>(from)->*getter)());
        };
        description.write = [getter](const void* instance, const ReferenceNames& names) {
            const Value& value = (static_cast<const Owner*>(instance)->*getter)();
            return FieldTraits<Value>::write(value, names);
        };
        fields_->add(std::move(description));
        return *this;
    }

    // An enumeration by name, handed to a setter; the getter, when given, reads it back.
    template <class Base, class E>
    requires std::is_base_of_v<Base, Owner> && std::is_enum_v<E> FieldSetBuilder& property(
        std::string name, void (Base::*setter)(E),
        std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        fields_->add(setterEnumeration(std::move(name), setter, std::move(table)));
        return *this;
    }

    template <class Base, class E, class GetterBase>
    requires std::is_base_of_v<Base, Owner> && std::is_base_of_v<GetterBase, Owner> &&
        std::is_enum_v<E>
            FieldSetBuilder& property(std::string name, void (Base::*setter)(E),
                                      E (GetterBase::*getter)() const,
                                      std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        FieldDescription description = setterEnumeration(std::move(name), setter, table);
        description.copy = [setter, getter](void* to, const void* from) {
            (static_cast<Owner*>(to)->*setter)((static_cast<const Owner*>(from)->*getter)());
        };
        description.write = [getter, table](const void* instance, const ReferenceNames&) {
            return writeEnum((static_cast<const Owner*>(instance)->*getter)(), table);
        };
        fields_->add(std::move(description));
        return *this;
    }

  private:
    template <class Base, class T>
    static FieldDescription setterField(std::string name, void (Base::*setter)(T)) {
        using Value = std::remove_cvref_t<T>;
        FieldDescription description = describedAs<Value>(std::move(name));
        description.read = [setter](void* instance, const nlohmann::json& value, LoadScope& scope) {
            Value read{};
            FieldTraits<Value>::read(value, read, scope);
            (static_cast<Owner*>(instance)->*setter)(std::move(read));
        };
        return description;
    }

    template <class Base, class E>
    static FieldDescription setterEnumeration(std::string name, void (Base::*setter)(E),
                                              std::vector<std::pair<std::string, E>> table) {
        FieldDescription description = enumeration(std::move(name), table);
        description.read = [setter, table](void* instance, const nlohmann::json& value,
                                           LoadScope& scope) {
            (static_cast<Owner*>(instance)->*setter)(readEnum(value, table, scope));
        };
        return description;
    }

    template <class T>
    static FieldDescription describedAs(std::string name) {
        FieldDescription description;
        description.name = std::move(name);
        if constexpr (requires { FieldTraits<T>::kind(); }) {
            description.kind = FieldTraits<T>::kind();
        }
        return description;
    }

    template <class E>
    static FieldDescription enumeration(std::string name,
                                        const std::vector<std::pair<std::string, E>>& table) {
        FieldDescription description;
        description.name = std::move(name);
        description.kind = fieldKind(FieldKind::Base::Enum);
        for (const auto& entry : table) {
            description.kind.names.push_back(entry.first);
        }
        return description;
    }

    // A value missing from the table writes as null.
    template <class E>
    static nlohmann::json writeEnum(E value, const std::vector<std::pair<std::string, E>>& table) {
        for (const auto& [text, entry] : table) {
            if (entry == value) {
                return text;
            }
        }
        return nullptr;
    }

    template <class E>
    static E readEnum(const nlohmann::json& value,
                      const std::vector<std::pair<std::string, E>>& table, LoadScope& scope) {
        if (value.is_string()) {
            for (const auto& [text, entry] : table) {
                if (text == value.get_ref<const std::string&>()) {
                    return entry;
                }
            }
        }
        std::string known;
        for (const auto& entry : table) {
            known += (known.empty() ? "" : ", ") + entry.first;
        }
        scope.fail("expected one of " + known + ", found " + value.dump());
    }

    FieldSet* fields_;
};

// A component type content may name, and how its components are copied: a fresh component
// (`create`) given each described field of the original; nothing else of the original comes along.
struct ComponentType final : ComponentCopier {
    std::string name;
    std::type_index type = typeid(void);
    std::unique_ptr<Component> (*create)() = nullptr;
    void* (*self)(Component&) = nullptr;  // the component as its own most-derived type
    FieldSet fields;
    bool hasReferences = false;  // some field re-points in copies

    std::unique_ptr<Component> make() const override { return create(); }
    void copyFields(const Component& original, Component& copy) const override;
    void remapFields(Component& copy, const CloneMap& map) const override;
};

struct AssetType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>()> create;
    FieldSet fields;
    // Run by the loader once every field is read; an Error refuses the asset whole. Empty for
    // types without a `Result<void> validate() const`.
    std::function<Result<void>(const void* instance)> validate;
};

// Every component and asset type that content files may name. Types describe their fields in a
// static `describe(FieldSetBuilder<T>&)` member, which can reach private members:
//     static void describe(FieldSetBuilder<Health>& type) { type.field("maxHealth", &Health::max_);
//     }
// A component's described fields are what its copies take from it (templates are copied when
// instantiated); every other member is run-time state, which a copy starts at its default. A
// component type whose fields cannot all be copied is refused at registration, with an error.
// An asset type with a member `Result<void> validate() const` has it called on every loaded
// instance: ranges and checks across fields belong there, not in the code that uses the asset.
// Registering a name again replaces the earlier entry.
class TypeRegistry {
  public:
    static TypeRegistry& global();

    // `describe` stands in for a static member of that name (types that keep their state private
    // behind setters are described from outside).
    template <class C>
    void addComponent(std::string name, void (*describe)(FieldSetBuilder<C>&) = nullptr) {
        static_assert(std::is_base_of_v<Component, C>, "components derive from engine::Component");
        static_assert(std::is_default_constructible_v<C>,
                      "a copy of a component starts as a fresh one of its type");
        ComponentType type;
        type.name = name;
        type.type = typeid(C);
        type.create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        type.self = [](Component& component) -> void* { return static_cast<C*>(&component); };
        FieldSetBuilder<C> builder(type.fields);
        if (describe) {
            describe(builder);
        } else if constexpr (requires { C::describe(builder); }) {
            C::describe(builder);
        }
        addComponentType(std::move(type));
    }

    template <class A>
    void addAsset(std::string name) {
        AssetType type;
        type.name = std::move(name);
        type.type = typeid(A);
        type.create = [] { return std::static_pointer_cast<void>(std::make_shared<A>()); };
        if constexpr (requires(FieldSetBuilder<A> & builder) { A::describe(builder); }) {
            FieldSetBuilder<A> builder(type.fields);
            A::describe(builder);
        }
        if constexpr (requires(const A& asset) {
                          { asset.validate() } -> std::same_as<Result<void>>;
                      }) {
            type.validate = [](const void* instance) {
                return static_cast<const A*>(instance)->validate();
            };
        }
        addAssetType(std::move(type));
    }

    const ComponentType* findComponent(std::string_view name) const;
    // Every registered component type, by name.
    std::vector<const ComponentType*> componentTypes() const;
    const ComponentType* componentFor(std::type_index type) const;
    // The same by the type's identity, cached: copying objects asks it for every component.
    const ComponentType* componentFor(const std::type_info& type) const;
    const AssetType* findAsset(std::string_view name) const;
    const AssetType* assetFor(std::type_index type) const;
    // The names of every registered asset type, sorted.
    std::vector<std::string> assetNames() const;

  private:
    TypeRegistry();
    void addComponentType(ComponentType type);
    void addAssetType(AssetType type);

    std::unordered_map<std::string, std::shared_ptr<ComponentType>> components_;
    std::unordered_map<std::type_index, std::shared_ptr<ComponentType>> componentsByType_;
    mutable std::unordered_map<const std::type_info*, const ComponentType*> typeInfoCache_;
    std::unordered_map<std::string, std::shared_ptr<AssetType>> assets_;
    std::unordered_map<std::type_index, std::shared_ptr<AssetType>> assetsByType_;
};

}  // namespace engine
