/*
 * Keeps the component and asset types that content can name, and applies their described fields
 * when instances are loaded or copied. Registration stores each type in one map by name and
 * another by C++ type, both sharing one object. Loading goes through FieldSet::readAll, which
 * matches JSON keys to fields. Copying finds a ComponentType by the original's run-time type, then
 * uses copyFields and remapFields on the copy. Component lookups by type_info go through a cache,
 * which registering a component empties.
 */
#include "engine/content/type_registry.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

namespace {
const ComponentCopier* describedCopier(const Component& original) {
    return TypeRegistry::global().componentFor(typeid(original));
}
}  // namespace

void ComponentType::copyFields(const Component& original, Component& copy) const {
    // Only read: self gives the most-derived type, which a const version would give the same.
    const void* from = self(const_cast<Component&>(original));
    // Both instances must be of this exact type, since each field's copy function casts the two
    // untyped pointers to the same owner type.
    void* to = self(copy);
    for (const FieldDescription& field : fields.all()) {
        field.copy(to, from);
    }
}

void ComponentType::remapFields(Component& copy, const CloneMap& map) const {
    // addComponentType sets this flag if a field has a remap function, so types without references
    // skip the walk.
    if (!hasReferences) {
        return;
    }
    void* instance = self(copy);
    for (const FieldDescription& field : fields.all()) {
        if (field.remap) {
            field.remap(instance, map);
        }
    }
}

const FieldDescription* FieldSet::find(std::string_view name) const {
    for (const FieldDescription& field : fields_) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

void FieldSet::add(FieldDescription field) {
    for (FieldDescription& existing : fields_) {
        if (existing.name == field.name) {
            // Replacing in place keeps the field's position and keeps names unique, which find
            // relies on when it stops at the first match.
            existing = std::move(field);
            return;
        }
    }
    fields_.push_back(std::move(field));
}

void FieldSet::readAll(void* instance, const nlohmann::json& fields, LoadScope& scope) const {
    if (!fields.is_object()) {
        scope.fail(std::string("expected the fields as an object, found ") + fields.type_name());
    }
    // A default nlohmann::json object iterates in key order, so with keys "b" then "a" in the
    // file, the setter for "a" still runs first.
    for (const auto& [name, value] : fields.items()) {
        scope.setField(name);
        const FieldDescription* field = find(name);
        if (!field) {
            // fail does not return, so the null field is not dereferenced below; entries read
            // earlier have already changed the instance.
            scope.fail("no such field");
        }
        field->read(instance, value, scope);
    }
    scope.clearField();
}

TypeRegistry::TypeRegistry() {
    ComponentCopier::installFinder(&describedCopier);
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::addComponentType(ComponentType type) {
    for (const FieldDescription& field : type.fields.all()) {
        // Returning here leaves both maps and the cache untouched, so an earlier registration
        // under this name survives a refused one.
        if (!field.copy) {
            Log::error("the component type \"" + type.name + "\" is not registered: its field \"" +
                       field.name +
                       "\" has a setter without a getter, so copies could not take it");
            return;
        }
        type.hasReferences = type.hasReferences || static_cast<bool>(field.remap);
    }
    // Cached entries are raw pointers that a replacement could leave dangling, or nulls for types
    // looked up before they were registered.
    typeInfoCache_.clear();
    auto shared = std::make_shared<ComponentType>(std::move(type));
    components_[shared->name] = shared;
    componentsByType_[shared->type] = shared;
}

void TypeRegistry::addAssetType(AssetType type) {
    auto shared = std::make_shared<AssetType>(std::move(type));
    assets_[shared->name] = shared;
    assetsByType_[shared->type] = shared;
}

const ComponentType* TypeRegistry::findComponent(std::string_view name) const {
    auto found = components_.find(std::string(name));
    return found == components_.end() ? nullptr : found->second.get();
}

std::vector<const ComponentType*> TypeRegistry::componentTypes() const {
    std::vector<const ComponentType*> types;
    for (const auto& entry : components_) {
        types.push_back(entry.second.get());
    }
    // Hash map order is unspecified; sorting makes the result repeatable.
    std::sort(types.begin(), types.end(),
              [](const ComponentType* a, const ComponentType* b) { return a->name < b->name; });
    return types;
}

const ComponentType* TypeRegistry::componentFor(std::type_index type) const {
    auto found = componentsByType_.find(type);
    return found == componentsByType_.end() ? nullptr : found->second.get();
}

const ComponentType* TypeRegistry::componentFor(const std::type_info& type) const {
    if (auto cached = typeInfoCache_.find(&type); cached != typeInfoCache_.end()) {
        return cached->second;
    }
    const ComponentType* found = componentFor(std::type_index(type));
    // A null result is cached too, so repeated queries for an unregistered type also skip the
    // second lookup.
    typeInfoCache_.emplace(&type, found);
    return found;
}

const AssetType* TypeRegistry::findAsset(std::string_view name) const {
    auto found = assets_.find(std::string(name));
    return found == assets_.end() ? nullptr : found->second.get();
}

const AssetType* TypeRegistry::assetFor(std::type_index type) const {
    auto found = assetsByType_.find(type);
    return found == assetsByType_.end() ? nullptr : found->second.get();
}

std::vector<std::string> TypeRegistry::assetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, type] : assets_) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
