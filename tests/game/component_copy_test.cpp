/*
 * Takes each registered component type through sampling, building, copying and reading back, with
 * field values compared as JSON. For one type, sampleFields picks values on a trial component,
 * build makes a subject with those values and a target child, ObjectTemplate copies the pair, and
 * checkCopy compares original, copy and a fresh component. The list targets_ ties the steps
 * together: sampling fills it and build reads it, so sampling has to run first. Names turns
 * references into text, which lets references in two separate hierarchies compare equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "engine/content/load_scope.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_builder.hpp"
#include "engine/content/type_registry.hpp"
#include "game/game_setup.hpp"

// Every component type the game registers, given a value other than its default in every described
// field, must keep all of them in a copy of its template: instantiation copies components with
// their copy constructors, and a field a copy constructor leaves out is silently lost.
namespace arena::testing {
namespace {

using engine::ComponentType;
using engine::FieldDescription;
using engine::FieldKind;
using engine::TypeRegistry;
using Json = nlohmann::json;
using Kind = FieldKind::Base;

// Both strings serve as object name and as id in the built JSON, so a reference reads back as the
// same text it was written with.
constexpr const char* SUBJECT = "Subject";
constexpr const char* TARGET = "Target";

// Ids of the objects and components of one built or copied hierarchy: an object by its name, a
// component by its object's name and its type's name. A reference into another hierarchy has none.
class Names {
  public:
    // Walks the hierarchy once and keys the names by address, so objects or components added later
    // have no name here. A component whose type is not registered is called "?" after its object's
    // name.
    explicit Names(engine::SceneObject& root) {
        root.forEachInHierarchy([&](const engine::SceneObject& object) {
            ids_[&object] = object.name();
            for (std::size_t i = 0; i < object.componentCount(); ++i) {
                const engine::Component& component = object.component(i);
                const ComponentType* type = TypeRegistry::global().componentFor(typeid(component));
                ids_[&component] = componentId(object.name(), type ? type->name : "?");
            }
        });
    }

    // componentId("Target", "Slider") gives "Target.Slider". Build's ids, the references from
    // componentFor and the names read back all use this form and have to agree.
    static std::string componentId(const std::string& object, const std::string& type) {
        return object + "." + type;
    }

    // The returned function captures this, so it must not outlive the Names object. A target that
    // is not in the map gets one fixed text, which differs from the names given here, so a copied
    // reference that still points into the original shows up as a mismatch.
    engine::ReferenceNames names() const {
        return [this](const engine::Tracked& target) {
            auto found = ids_.find(&target);
            return found == ids_.end() ? std::string("outside this hierarchy") : found->second;
        };
    }

  private:
    std::unordered_map<const engine::Tracked*, std::string> ids_;
};

class ComponentCopyTest : public engine::testing::EngineTest {
  protected:
    // The folder is emptied first because an interrupted earlier run may have left files under the
    // same path. Spawn.json is the template that candidates offers to fields of the Template kind.
    ComponentCopyTest() {
        setUpGame();
        std::filesystem::remove_all(contentRoot);
        write("resources/CopyTest/Spawn.json", R"({"object": {"name": "Spawned"}})");
    }
    ~ComponentCopyTest() override { std::filesystem::remove_all(contentRoot); }

    // The resources were built on *runtime, so they are released before the base class tears down.
    void TearDown() override {
        resources.reset();
        EngineTest::TearDown();
    }

    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // when this returns.
    void write(const std::string& path, const std::string& text) {
        const auto file = contentRoot / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // A tiny asset of the type, with its defaults; null when no such asset type is registered.
    Json assetOf(std::type_index type) {
        const engine::AssetType* asset = TypeRegistry::global().assetFor(type);
        // The null is erased in candidates, and sampleFields then reports the field as having no
        // value.
        if (!asset) {
            return nullptr;
        }
        // The file holds nothing but the type, which leaves the asset's fields at their defaults.
        // A second call for the same type writes the same content again.
        write("resources/CopyTest/" + asset->name + ".json",
              Json::object({{"type", asset->name}}).dump());
        return "CopyTest/" + asset->name;
    }

    // A reference to a component of the target object that the field accepts, added to it the
    // first time; null when no registered type is accepted.
    Json componentFor(const FieldKind& kind) {
        // Each type is tried with a throwaway instance and the first accepted one wins, so a field
        // that takes several types gets the earliest in registry order.
        for (const ComponentType* type : TypeRegistry::global().componentTypes()) {
            if (!kind.accepts(*type->create())) {
                continue;
            }
            // Two fields may want the same type; listing it once keeps the ids that build gives
            // the target's components unique.
            if (std::find(targets_.begin(), targets_.end(), type->name) == targets_.end()) {
                targets_.push_back(type->name);
            }
            return Json::object({{"ref", Names::componentId(TARGET, type->name)}});
        }
        return nullptr;
    }

    // Values a field may take, best first: each differs from the default where it can.
    std::vector<Json> candidates(const FieldDescription& field, const Json& fresh, int seed) {
        const FieldKind& kind = field.kind;
        const float n = static_cast<float>(seed);
        std::vector<Json> values;
        const auto numbers = [](std::initializer_list<float> list) { return Json(list); };
        switch (kind.base) {
            case Kind::Bool:
                // A plain field gets the opposite of its default: true becomes false, and false or
                // an unreadable default becomes true. A list simply gets true as its element.
                values.emplace_back(kind.list || !(fresh.is_boolean() && fresh.get<bool>()));
                break;
            case Kind::Int:
                // Seed 3 offers 103 first, which sets neighbouring fields apart; the small numbers
                // follow for fields that do not keep a large one.
                values = {Json(100 + seed), Json(1), Json(2), Json(3)};
                break;
            case Kind::Float:
                // Seed 3 offers 3.5 first. The two fractions suit fields limited to 0 to 1, and a
                // default equal to one of them still differs from the other.
                values = {Json(n + 0.5f), Json(0.25f), Json(0.75f)};
                break;
            case Kind::String:
                values.emplace_back("value " + std::to_string(seed));
                break;
            case Kind::Vector2:
                values = {numbers({n + 0.25f, n + 0.5f}), numbers({0.25f, 0.75f})};
                break;
            case Kind::Vector3:
                values = {numbers({n + 0.25f, n + 0.5f, n + 0.75f}), numbers({0.25f, 0.5f, 0.75f})};
                break;
            case Kind::Vector4:
                values = {numbers({n + 0.25f, n + 0.5f, n + 0.75f, n + 1.0f}),
                          numbers({0.25f, 0.5f, 0.75f, 0.125f})};
                break;
            case Kind::Quaternion:
                values = {numbers({10.0f + n, 20.0f, 30.0f})};
                break;
            case Kind::Color:
                // The red part depends on the seed and stays within 0 to 1: seed 1 gives a third,
                // seed 2 a quarter.
                values = {numbers({1.0f / (n + 2.0f), 0.5f, 0.75f, 0.25f})};
                break;
            case Kind::Enum:
                // Starts at the second name and wraps round, so three names are tried in the order
                // 1, 2, 0. The first name comes last, as the likeliest default.
                for (std::size_t i = 1; i <= kind.names.size(); ++i) {
                    values.emplace_back(kind.names[i % kind.names.size()]);
                }
                break;
            case Kind::ObjectRef:
                values.push_back(Json::object({{"ref", TARGET}}));
                break;
            case Kind::ComponentRef:
                values.push_back(componentFor(kind));
                break;
            case Kind::Asset:
                values.push_back(assetOf(kind.asset));
                break;
            case Kind::Template:
                values.emplace_back("CopyTest/Spawn");
                break;
            case Kind::Other:
                break;
        }
        // Removes the nulls that componentFor and assetOf return when no registered type fits.
        std::erase_if(values, [](const Json& value) { return value.is_null(); });
        if (kind.list) {
            // Every candidate becomes a list of one element; 103 turns into [103].
            for (Json& value : values) {
                value = Json::array({value});
            }
        }
        return values;
    }

    // For each field, the first candidate that a fresh component reads back as something other
    // than its default (the first candidate when the field cannot be read back).
    Json sampleFields(const ComponentType& type) {
        engine::SceneObject& object = trials_.createObject("Trial");
        engine::Component& component = object.addComponent(type.create());
        void* instance = type.self(component);
        engine::LoadScope scope("trial of " + type.name, *resources);
        // Made after the component has been added, since Names records only what exists when it is
        // constructed.
        const Names names(object);
        Json fields = Json::object();
        int seed = 1;
        for (const FieldDescription& field : type.fields.all()) {
            SCOPED_TRACE(field.name);
            // The default is read before anything is written to the trial component and is the
            // baseline for the comparisons below. A field without a writer gives a null here.
            const Json fresh = field.write ? field.write(instance, names.names()) : Json();
            std::vector<Json> values = candidates(field, fresh, seed++);
            // A non-fatal failure followed by continue, so one run lists all the fields that lack
            // a value.
            if (values.empty()) {
                ADD_FAILURE() << type.name << "." << field.name << ": no value for its kind";
                continue;
            }
            fields[field.name] = values.front();
            // A reference names the target object, which does not exist until build makes it, so
            // such kinds keep their first candidate untried.
            if (!field.write || !isValueKind(field.kind)) {
                continue;
            }
            // Reading a candidate and writing it back shows what the component really keeps. If a
            // field with default 3 clamps to at most 3, 103 comes back as 3 and is passed over,
            // and 1 is chosen. When no candidate differs, the first one stays and checkCopy
            // reports the field.
            for (const Json& value : values) {
                field.read(instance, value, scope);
                if (field.write(instance, names.names()) != fresh) {
                    fields[field.name] = value;
                    break;
                }
            }
        }
        return fields;
    }

    static bool isValueKind(const FieldKind& kind) {
        return kind.base != Kind::ObjectRef && kind.base != Kind::ComponentRef &&
               kind.base != Kind::Asset && kind.base != Kind::Template;
    }

    // The subject with its one component, and a child holding whatever its references point at.
    engine::SceneObject* build(const ComponentType& type, const Json& fields) {
        // Reads the list that sampleFields filled for this same type; each entry becomes a
        // component whose id matches the "ref" in the fields.
        Json targets = Json::array();
        for (const std::string& name : targets_) {
            targets.push_back(
                Json::object({{"type", name}, {"id", Names::componentId(TARGET, name)}}));
        }
        const Json component = Json::object({{"type", type.name},
                                             {"id", Names::componentId(SUBJECT, type.name)},
                                             {"fields", fields}});
        const Json target =
            Json::object({{"id", TARGET}, {"name", TARGET}, {"components", targets}});
        // The target is a child of the subject so that both are copied together and the references
        // can be followed inside the copy.
        const Json entry = Json::object({{"id", SUBJECT},
                                         {"name", SUBJECT},
                                         {"components", Json::array({component})},
                                         {"children", Json::array({target})}});
        engine::LoadScope scope("template of " + type.name, *resources);
        auto built =
            engine::SceneBuilder(*resources, scope).build(Json::array({entry}), originals_);
        if (!built) {
            ADD_FAILURE() << built.error();
            return nullptr;
        }
        // The array given to the builder has one entry, so the front object is the subject.
        return built->front();
    }

    // Checks one type from start to finish. The fatal assertions return from this function alone,
    // so the calling loop still goes on to the next type.
    void checkCopy(const ComponentType& type) {
        SCOPED_TRACE(type.name);
        // Targets of the previous type would otherwise be built into this type's hierarchy as
        // well.
        targets_.clear();
        const Json fields = sampleFields(type);
        engine::SceneObject* original = build(type, fields);
        ASSERT_NE(original, nullptr);
        const engine::ObjectTemplate objectTemplate("CopyTest/" + type.name, *original);
        engine::SceneObject* copy = objectTemplate.instantiateInto(copies_);
        ASSERT_NE(copy, nullptr) << type.name << " cannot be copied";

        engine::SceneObject& freshObject = trials_.createObject("Fresh");
        void* fresh = type.self(freshObject.addComponent(type.create()));
        // Original and copy need a map each, because names are looked up by address and the two
        // hierarchies share no objects.
        const Names originalNames(*original);
        const Names copyNames(*copy);
        // Build gives the subject a single component, so index 0 is the type under test on both
        // sides.
        void* source = type.self(original->component(0));
        void* copied = type.self(copy->component(0));
        for (const FieldDescription& field : type.fields.all()) {
            SCOPED_TRACE(field.name);
            if (!field.write) {
                ADD_FAILURE() << type.name << "." << field.name << " cannot be read back";
                continue;
            }
            // Taken from the original rather than from the JSON, since a setter may have changed
            // the value given. The copy has to match what the original really holds.
            const Json authored = field.write(source, originalNames.names());
            // Guards against an empty success: a field still at its default would look the same in
            // the copy even if the copy constructor had dropped it.
            EXPECT_NE(authored, field.write(fresh, originalNames.names()))
                << type.name << "." << field.name << " kept its default given " << fields.dump();
            EXPECT_EQ(field.write(copied, copyNames.names()), authored)
                << type.name << "." << field.name << " was lost in the copy";
        }
    }

    // Declared before resources, which is constructed from it. The test's name in the path keeps
    // tests apart.
    const std::filesystem::path contentRoot =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-copies-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::optional<engine::Resources> resources{std::in_place, *runtime, contentRoot};

  private:
    // Not live: nothing built or copied here runs a hook, so only the copying is tested.
    engine::Scene& originals_ = runtime->createScene("Originals", -1, false);
    engine::Scene& copies_ = runtime->createScene("Copies", -1, false);
    engine::Scene& trials_ = runtime->createScene("Trials", -1, false);
    // Names of the component types that the target object must carry for the type being checked,
    // without duplicates.
    std::vector<std::string> targets_;
};

TEST_F(ComponentCopyTest, EveryRegisteredComponentKeepsEveryDescribedFieldInACopy) {
    const std::vector<const ComponentType*> types = TypeRegistry::global().componentTypes();
    // With an empty registry the loop below would check nothing and still pass.
    ASSERT_FALSE(types.empty());
    for (const ComponentType* type : types) {
        checkCopy(*type);
    }
}

}  // namespace
}  // namespace arena::testing
