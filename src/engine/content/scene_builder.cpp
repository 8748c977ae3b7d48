/*
 * Turns a JSON list of object entries into scene objects, in two phases driven by step(). Root
 * entries come first, one per step: buildObject recurses through their children, passes entries
 * with a "template" key to buildFromTemplate, and addComponent queues field data in pending_. Once
 * the roots are done, later steps drain that queue in batches. Errors travel as ContentError from
 * the scope's fail() up to step(), which turns them into an Error. The shared scope holds the
 * current object and field names, so the order of setObject, setField and clearField decides what
 * an error message says.
 */
#include "engine/content/scene_builder.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/field_traits.hpp"
#include "engine/content/load_scope.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {
// An entry key outside this list is refused by checkKeys, so a key newly read in buildObject,
// buildFromTemplate or readPlacement must be added here too, with the array size to match.
constexpr std::array<std::string_view, 10> OBJECT_KEYS = {
    "id",       "name",  "layer",      "active",   "position",
    "rotation", "scale", "components", "children", "template"};
constexpr std::array<std::string_view, 4> COMPONENT_KEYS = {"type", "id", "enabled", "fields"};

// Makes a misspelt key an error: "postion" stops the build, where readKey alone would see no
// "position" and quietly use the fallback. The unknown key is set as the field so that the message
// names it.
template <std::size_t N>
void checkKeys(const nlohmann::json& entry, const std::array<std::string_view, N>& known,
               LoadScope& scope) {
    for (const auto& item : entry.items()) {
        bool found = false;
        for (std::string_view key : known) {
            found = found || key == item.key();
        }
        if (!found) {
            scope.setField(item.key());
            scope.fail("no such key");
        }
    }
}

// Levels from an object down to its deepest descendant, walked without recursion.
int heightOf(const SceneObject& root) {
    int height = 0;
    std::vector<std::pair<const SceneObject*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        // Copied by value, since pop_back destroys the element on the next line.
        const auto [object, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (std::size_t i = 0; i < object->childCount(); ++i) {
            pending.emplace_back(&object->child(i), level + 1);
        }
    }
    // The root counts as level 1, so a lone object gives 1 and a parent with one child gives 2.
    return height;
}

// A missing key gives the fallback; one that is present, even as null, goes to FieldTraits. The
// field name is set around the read so that a failure in there names the key, and is cleared
// afterwards, so a later check on the value must set it again.
template <class T>
T readKey(const nlohmann::json& entry, const char* key, T fallback, LoadScope& scope) {
    auto found = entry.find(key);
    if (found == entry.end()) {
        return fallback;
    }
    scope.setField(key);
    T value = fallback;
    FieldTraits<T>::read(*found, value, scope);
    scope.clearField();
    return value;
}

// Components that carry fields, in the entries and their children (template copies carry none).
std::size_t countFieldedComponents(const nlohmann::json& objects) {
    std::size_t count = 0;
    std::vector<const nlohmann::json*> pending{&objects};
    while (!pending.empty()) {
        const nlohmann::json* list = pending.back();
        pending.pop_back();
        // This count runs before anything is validated, so malformed parts are skipped here and
        // left for the build itself to report.
        if (!list->is_array()) {
            continue;
        }
        for (const nlohmann::json& entry : *list) {
            if (!entry.is_object()) {
                continue;
            }
            if (auto components = entry.find("components");
                components != entry.end() && components->is_array()) {
                for (const nlohmann::json& component : *components) {
                    // Tests for the key alone, as addComponent does when it queues: an empty
                    // "fields" object counts too. The two conditions must stay alike or stepCount_
                    // drifts from the real number of steps.
                    count += component.is_object() && component.contains("fields") ? 1 : 0;
                }
            }
            if (auto children = entry.find("children"); children != entry.end()) {
                pending.push_back(&*children);
            }
        }
    }
    return count;
}
}  // namespace

Result<std::vector<SceneObject*>> SceneBuilder::build(const nlohmann::json& objects, Scene& scene) {
    if (Result<void> begun = begin(objects, scene); !begun) {
        return begun.failure();
    }
    while (!finished()) {
        if (Result<bool> stepped = step(); !stepped) {
            return stepped.failure();
        }
    }
    return roots_;
}

Result<void> SceneBuilder::begin(const nlohmann::json& objects, Scene& scene) {
    objects_ = &objects;
    scene_ = &scene;
    roots_.clear();
    pending_.clear();
    nextPending_ = 0;
    stepsDone_ = 0;
    if (!objects.is_array()) {
        stepCount_ = 0;
        scope_.setObject("");
        return Error{scope_.where() + ": \"objects\" must be a list"};
    }
    const std::size_t fielded = countFieldedComponents(objects);
    // Rounds the field batches up: 3 roots and 17 components with fields give 3 + (17 + 7) / 8 = 6
    // steps, the last one reading a single component.
    stepCount_ = objects.size() + (fielded + FIELDS_PER_STEP - 1) / FIELDS_PER_STEP;
    return {};
}

// False until begin has run. An empty list is finished straight after begin, with no step taken.
bool SceneBuilder::finished() const {
    return objects_ && roots_.size() >= objects_->size() && nextPending_ >= pending_.size();
}

// Converts ContentError alone; other exceptions, such as a failed allocation, pass through to the
// caller, which then has to discard the scene itself.
Result<bool> SceneBuilder::step() {
    if (!objects_) {
        return Error{scope_.file() + ": a step before the build began"};
    }
    try {
        runStep();
    } catch (const ContentError& error) {
        return Error{error.what()};
    }
    return finished();
}

void SceneBuilder::runStep() {
    if (roots_.size() < objects_->size()) {
        // The size of roots_ is also the index of the next entry. A root is appended after its
        // whole subtree is built, so an entry that fails is not counted.
        roots_.push_back(&buildObject((*objects_)[roots_.size()], *scene_, nullptr, 1));
    } else {
        // With 20 queued and 16 read, the end is min(20, 24) = 20 and this step reads the last 4.
        const std::size_t end = std::min(pending_.size(), nextPending_ + FIELDS_PER_STEP);
        for (; nextPending_ < end; ++nextPending_) {
            const PendingFields& pending = pending_[nextPending_];
            // The scope has moved on to other objects since the component was queued, so the name
            // saved with it is put back for error messages.
            scope_.setObject(pending.objectName);
            pending.type->fields.readAll(pending.type->self(*pending.component), *pending.fields,
                                         scope_);
        }
        scope_.setObject("");
    }
    // The count comes from the file before it is built: the steps end on it.
    stepsDone_ = std::min(stepsDone_ + 1, stepCount_);
    if (finished()) {
        stepsDone_ = stepCount_;
        scope_.setObject("");
    }
}

// The name is read first so that later errors can cite it. The depth check precedes both the
// template branch and the recursion into children, which bounds how deep this function can call
// itself.
SceneObject& SceneBuilder::buildObject(const nlohmann::json& entry, Scene& scene,
                                       SceneObject* parent, int depth) {
    if (!entry.is_object()) {
        scope_.setObject("");
        scope_.fail(std::string("an object must be a JSON object, found ") + entry.type_name());
    }
    const std::string name = readKey<std::string>(entry, "name", "Object", scope_);
    scope_.setObject(name);
    checkKeys(entry, OBJECT_KEYS, scope_);
    if (depth > MAX_DEPTH) {
        scope_.fail("objects nest deeper than " + std::to_string(MAX_DEPTH) + " levels");
    }
    if (entry.contains("template")) {
        return buildFromTemplate(entry, scene, parent, depth);
    }

    SceneObject& object = scene.createObject(name, parent);
    if (auto id = entry.find("id"); id != entry.end()) {
        scope_.setField("id");
        if (!id->is_string()) {
            scope_.fail("an id must be a string");
        }
        scope_.addId(id->get<std::string>(), object);
        scope_.clearField();
    }
    readPlacement(entry, object);

    if (auto components = entry.find("components"); components != entry.end()) {
        scope_.setField("components");
        if (!components->is_array()) {
            scope_.fail("expected a list of components");
        }
        scope_.clearField();
        for (const nlohmann::json& component : *components) {
            addComponent(component, object);
        }
    }
    if (auto children = entry.find("children"); children != entry.end()) {
        scope_.setField("children");
        if (!children->is_array()) {
            scope_.fail("expected a list of objects");
        }
        scope_.clearField();
        for (const nlohmann::json& child : *children) {
            buildObject(child, scene, &object, depth + 1);
            // The child left its own name in the scope. Without this, a bad "name" in the next
            // child would be reported under its sibling instead of this parent.
            scope_.setObject(name);
        }
    }
    return object;
}

SceneObject& SceneBuilder::buildFromTemplate(const nlohmann::json& entry, Scene& scene,
                                             SceneObject* parent, int depth) {
    for (const char* key : {"components", "children"}) {
        if (entry.contains(key)) {
            scope_.setField(key);
            scope_.fail("a template copy takes no components or children of its own");
        }
    }
    scope_.setField("template");
    const std::string path = detail::assetPath(entry["template"], scope_);
    auto objectTemplate = LoadScope::take(resources_.loadTemplate(path, &scope_));
    // The copy's root sits at `depth`, so its deepest object sits at depth - 1 + height: at depth
    // 60 a template 5 levels high reaches 64 and passes, one of 6 reaches 65 and fails.
    if (depth - 1 + heightOf(objectTemplate->prototype()) > MAX_DEPTH) {
        scope_.fail("with the template \"" + path + "\", objects nest deeper than " +
                    std::to_string(MAX_DEPTH) + " levels");
    }
    scope_.clearField();
    // A root copy has no parent to tell it where to go, and the scene being built is not the
    // active one, so the target scene is passed explicitly.
    SceneObject* copy = parent ? Runtime::current().instantiate(objectTemplate->prototype(), parent)
                               : objectTemplate->instantiateInto(scene);
    if (!copy) {
        scope_.fail("the template \"" + path + "\" could not be copied");
    }
    // Without a "name" key the scope holds the fallback "Object", which must not overwrite the
    // name the copy brought from its template.
    if (entry.contains("name")) {
        copy->setName(scope_.objectName());
    }
    if (auto id = entry.find("id"); id != entry.end()) {
        scope_.setField("id");
        if (!id->is_string()) {
            scope_.fail("an id must be a string");
        }
        scope_.addId(id->get<std::string>(), *copy);
        scope_.clearField();
    }
    readPlacement(entry, *copy);
    return *copy;
}

// The fallbacks are the object's present values, so the same code serves new objects and template
// copies: a copy whose entry gives just "position" keeps the template's rotation, scale, layer and
// active state.
void SceneBuilder::readPlacement(const nlohmann::json& entry, SceneObject& object) {
    Transform& transform = object.transform();
    const int layer = readKey<int>(entry, "layer", object.layer(), scope_);
    if (layer < 0 || layer >= SceneObject::LAYER_COUNT) {
        scope_.setField("layer");
        scope_.fail("a layer lies in 0..31");
    }
    object.setLayer(layer);
    object.setActive(readKey<bool>(entry, "active", object.activeSelf(), scope_));
    transform.setLocalPosition(
        readKey<Vector3>(entry, "position", transform.localPosition(), scope_));
    transform.setLocalRotation(
        readKey<Quaternion>(entry, "rotation", transform.localRotation(), scope_));
    transform.setLocalScale(readKey<Vector3>(entry, "scale", transform.localScale(), scope_));
}

void SceneBuilder::addComponent(const nlohmann::json& entry, SceneObject& object) {
    if (!entry.is_object()) {
        scope_.setField("components");
        scope_.fail(std::string("a component must be a JSON object, found ") + entry.type_name());
    }
    checkKeys(entry, COMPONENT_KEYS, scope_);
    const std::string typeName = readKey<std::string>(entry, "type", "", scope_);
    // readKey cleared the field, so it is set again for the lookup errors below.
    scope_.setField("type");
    const ComponentType* type = TypeRegistry::global().findComponent(typeName);
    if (!type) {
        scope_.fail(typeName.empty() ? std::string("a component needs a type")
                                     : "unknown component type \"" + typeName + "\"");
    }
    scope_.clearField();
    Component& component = object.addComponent(type->create());
    component.setEnabled(readKey<bool>(entry, "enabled", true, scope_));
    if (auto id = entry.find("id"); id != entry.end()) {
        scope_.setField("id");
        if (!id->is_string()) {
            scope_.fail("an id must be a string");
        }
        scope_.addId(id->get<std::string>(), component);
        scope_.clearField();
    }
    if (auto fields = entry.find("fields"); fields != entry.end()) {
        // Keeps a pointer into the caller's JSON, which must therefore stay in place and unchanged
        // until the last field step.
        pending_.push_back({&component, type, &*fields, object.name()});
    }
}

}  // namespace engine
