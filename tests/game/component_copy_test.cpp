/*
 * Checks from two sides that copying a scene object keeps the described fields of its components
 * and leaves their run-time state behind. One fixture samples a value for each field of a
 * registered type, builds an object from them as JSON, copies it through a template and compares
 * the fields as they read back. The other plays a seeded battle, picks for each listed type the
 * live component that has moved farthest from a new one, copies its object and compares the listed
 * getters. Both measure a default by a newly made component, and both put their copies in a scene
 * that is not live.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "ai/ai_character.hpp"
#include "ai/target_checker.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/load_scope.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_builder.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "game/game_setup.hpp"
#include "game_fixture.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/character_mover.hpp"
#include "motion/third_person_character.hpp"
#include "windows/window_agregator.hpp"

// A copy of a component is a fresh one of its type given each described field of the original.
// Every component type the game registers, given a value other than its default in every described
// field, must keep all of them in a copy of its template; and the components of a battle under
// way, whose run-time state has moved far from its defaults, must leave all of it behind.
namespace arena::testing {
namespace {

using engine::ComponentType;
using engine::FieldDescription;
using engine::FieldKind;
using engine::TypeRegistry;
using Json = nlohmann::json;
using Kind = FieldKind::Base;

constexpr const char* SUBJECT = "Subject";
constexpr const char* TARGET = "Target";

// Ids of the objects and components of one built or copied hierarchy: an object by its name, a
// component by its object's name and its type's name. A reference into another hierarchy has none.
class Names {
  public:
    // Walks the hierarchy once and files each object and component under its address, so anything
    // added later has no id. The typeid of the reference gives the component's actual type, not
    // the base. Two components of one type on one object would share an id.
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

    static std::string componentId(const std::string& object, const std::string& type) {
        return object + "." + type;
    }

    // Turns a reference into text that does not depend on addresses, so an original and its copy
    // can be compared. A copied reference that points at the copy's own target reads the same as
    // the original's; one still pointing at the original's target reads as outside. The returned
    // function holds a pointer to this object and must not outlive it.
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
    // The members are set up before this body runs, so resources already knows the folder when it
    // is emptied of an earlier run's files. Spawn is the object that every template field is
    // given.
    ComponentCopyTest() {
        setUpGame();
        std::filesystem::remove_all(contentRoot);
        write("resources/CopyTest/Spawn.json", R"({"object": {"name": "Spawned"}})");
    }
    ~ComponentCopyTest() override { std::filesystem::remove_all(contentRoot); }

    // Resources was made on the runtime, so it goes before the base class takes the runtime down.
    // The folder itself is removed later, in the destructor.
    void TearDown() override {
        resources.reset();
        EngineTest::TearDown();
    }

    void write(const std::string& path, const std::string& text) {
        const auto file = contentRoot / path;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before anything loads it. Writing the same path again replaces the contents.
        std::ofstream(file, std::ios::binary) << text;
    }

    // A tiny asset of the type, with its defaults; null when no such asset type is registered.
    Json assetOf(std::type_index type) {
        const engine::AssetType* asset = TypeRegistry::global().assetFor(type);
        if (!asset) {
            return nullptr;
        }
        write("resources/CopyTest/" + asset->name + ".json",
              Json::object({{"type", asset->name}}).dump());
        // The key leaves out the resources folder and the extension: a file
        // resources/CopyTest/X.json is asked for as CopyTest/X.
        return "CopyTest/" + asset->name;
    }

    // A reference to a component of the target object that the field accepts, added to it the
    // first time; null when no registered type is accepted.
    Json componentFor(const FieldKind& kind) {
        for (const ComponentType* type : TypeRegistry::global().componentTypes()) {
            // The field can only judge an actual component, so one of each type is made for the
            // question and dropped at the end of the condition. The first accepted type in the
            // registry's order is taken.
            if (!kind.accepts(*type->create())) {
                continue;
            }
            // Several fields may refer to the same type; listing it once keeps build from adding
            // it to the target twice under one id.
            if (std::find(targets_.begin(), targets_.end(), type->name) == targets_.end()) {
                targets_.push_back(type->name);
            }
            return Json::object({{"ref", Names::componentId(TARGET, type->name)}});
        }
        return nullptr;
    }

    // Values a field may take, best first: each differs from the default where it can.
    std::vector<Json> candidates(const FieldDescription& field, const Json& fresh, int seed) {
        // The seed is the field's place in its type, counted from 1, and goes into most values so
        // that neighbouring fields differ and a copy that mixed them up would show. The third
        // field, for example, gets 103 as an integer, 3.5 as a float or "value 3" as a string.
        const FieldKind& kind = field.kind;
        const float n = static_cast<float>(seed);
        std::vector<Json> values;
        const auto numbers = [](std::initializer_list<float> list) { return Json(list); };
        switch (kind.base) {
            case Kind::Bool:
                // The opposite of the default: false only where a single field reads back as true.
                // A list gets one true element whatever its default, and a field that cannot be
                // read back gets true as well.
                values.emplace_back(kind.list || !(fresh.is_boolean() && fresh.get<bool>()));
                break;
            case Kind::Int:
                values = {Json(100 + seed), Json(1), Json(2), Json(3)};
                break;
            case Kind::Float:
                // The later values serve fields that limit their range. With a default of 1 and a
                // limit of 0 to 1, 3.5 would come back as 1 and look unchanged, while 0.25
                // differs.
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
                // The first channel is 1/3 for seed 1 and 1/4 for seed 2, so it differs from field
                // to field and stays between 0 and 1 for any seed.
                values = {numbers({1.0f / (n + 2.0f), 0.5f, 0.75f, 0.25f})};
                break;
            case Kind::Enum:
                // Starts at the second name and comes round to the first, so three names are tried
                // in the order 1, 2, 0. A single name gives just itself.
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
            // Nothing is known to fit this kind, so the list stays empty and sampleFields reports
            // the field as a failure.
            case Kind::Other:
                break;
        }
        // An asset or component kind with no registered type gave null. Those must go before the
        // wrapping below, since an array holding a null is no longer null and would pass for a
        // value.
        std::erase_if(values, [](const Json& value) { return value.is_null(); });
        if (kind.list) {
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
        // One instance serves all fields of the type, so it keeps the values already tried on it
        // while the later fields have their turn.
        engine::Component& component = object.addComponent(type.create());
        void* instance = type.self(component);
        engine::LoadScope scope("trial of " + type.name, *resources);
        const Names names(object);
        Json fields = Json::object();
        int seed = 1;
        for (const FieldDescription& field : type.fields.all()) {
            SCOPED_TRACE(field.name);
            // Read when the field's turn comes, before anything is written to it. It stays null
            // for a field without a writer, which candidates treats as an unknown default.
            const Json fresh = field.write ? field.write(instance, names.names()) : Json();
            std::vector<Json> values = candidates(field, fresh, seed++);
            if (values.empty()) {
                ADD_FAILURE() << type.name << "." << field.name << ": no value for its kind";
                continue;
            }
            // Set first as the fallback. If no candidate below changes the field, this value stays
            // and checkCopy then reports that the field kept its default.
            fields[field.name] = values.front();
            // References, assets and templates keep their first candidate untried. The target
            // object that a reference names is not made until build runs, so there is nothing here
            // for it to find.
            if (!field.write || !isValueKind(field.kind)) {
                continue;
            }
            for (const Json& value : values) {
                // Goes through the field's own reader and writer, so the comparison sees what the
                // component made of the value, with any limit or rounding applied, and not the
                // JSON that was passed in.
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
        // Holds the component types that componentFor gathered while the fields were sampled, so
        // sampleFields must have run for this type before. The ids are made by the same function
        // as the references, which is how the two meet.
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
        // The target is a child of the subject so that it is copied along with it. A copied
        // reference then has a counterpart inside the copy to point at.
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
        return built->front();
    }

    // Runs in a fixed order: sampling fills targets_, build reads it, and only then is the copy
    // made and compared. A failed ASSERT leaves just this method, so the remaining types are still
    // checked.
    void checkCopy(const ComponentType& type) {
        SCOPED_TRACE(type.name);
        // Left over from the type before, these would add components that nothing in this one
        // refers to.
        targets_.clear();
        const Json fields = sampleFields(type);
        engine::SceneObject* original = build(type, fields);
        ASSERT_NE(original, nullptr);
        const engine::ObjectTemplate objectTemplate("CopyTest/" + type.name, *original);
        engine::SceneObject* copy = objectTemplate.instantiateInto(copies_);
        ASSERT_NE(copy, nullptr) << type.name << " cannot be copied";

        engine::SceneObject& freshObject = trials_.createObject("Fresh");
        void* fresh = type.self(freshObject.addComponent(type.create()));
        const Names originalNames(*original);
        const Names copyNames(*copy);
        // Index 0 is the component under test, as build gives the subject exactly one. The pointer
        // from self is the form in which a field's reader and writer take their component.
        void* source = type.self(original->component(0));
        void* copied = type.self(copy->component(0));
        for (const FieldDescription& field : type.fields.all()) {
            SCOPED_TRACE(field.name);
            if (!field.write) {
                ADD_FAILURE() << type.name << "." << field.name << " cannot be read back";
                continue;
            }
            const Json authored = field.write(source, originalNames.names());
            // Guards the next check. If the original still held the default, a copy that lost the
            // field would read the same and the loss would go unseen. For a field with default 10
            // sampled as 103, the original must read 103 here and the copy 103 below.
            EXPECT_NE(authored, field.write(fresh, originalNames.names()))
                << type.name << "." << field.name << " kept its default given " << fields.dump();
            // Each side is named by its own hierarchy, so equal text means equal places within the
            // two, not the same object.
            EXPECT_EQ(field.write(copied, copyNames.names()), authored)
                << type.name << "." << field.name << " was lost in the copy";
        }
    }

    // The test's name is part of the folder, so tests of this fixture with different names do not
    // share files. It must stay declared above resources, which is constructed from it.
    const std::filesystem::path contentRoot =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-copies-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Optional so that TearDown can destroy it ahead of the fixture's other members.
    std::optional<engine::Resources> resources{std::in_place, *runtime, contentRoot};

  private:
    // Not live: nothing built or copied here runs a hook, so only the copying is tested.
    engine::Scene& originals_ = runtime->createScene("Originals", -1, false);
    engine::Scene& copies_ = runtime->createScene("Copies", -1, false);
    engine::Scene& trials_ = runtime->createScene("Trials", -1, false);
    // Component types the target object needs for the type being checked, without duplicates.
    std::vector<std::string> targets_;
};

TEST_F(ComponentCopyTest, EveryRegisteredComponentKeepsEveryDescribedFieldInACopy) {
    const std::vector<const ComponentType*> types = TypeRegistry::global().componentTypes();
    // With an empty registry the loop would check nothing and the test would pass.
    ASSERT_FALSE(types.empty());
    for (const ComponentType* type : types) {
        checkCopy(*type);
    }
}

// A run-time value as text: enough to tell it from its default, and to show it in a failure.
template <class T>
std::string shown(const T& value) {
    // The order of the branches matters: bool is also arithmetic, and a string also has a size, so
    // both are caught before the general case. Branches not taken are not compiled for T, so a
    // type needs only the operations of its own branch.
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<int>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return fmt::format("{}", value);
    } else if constexpr (std::is_pointer_v<T>) {
        // Only whether it is set, not the address, which would differ from run to run and say
        // nothing in a failure message.
        return value ? "set" : "none";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + value + "\"";
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return fmt::format("({}, {}, {})", value.x, value.y, value.z);
    } else if constexpr (requires { value.get(); }) {
        return value.get() ? "set" : "none";
    } else {
        // What is left must have a size, and only that is compared: two containers with equally
        // many but different elements read the same.
        return std::to_string(value.size()) + " items";
    }
}

// The run-time members of a component type, each read through what the type shows of it.
struct RunTimeMembers {
    // Looked up in the registry by this name, so a misspelt one fails the test.
    std::string type;  // as registered
    std::vector<std::pair<std::string, std::function<std::string(const engine::Component&)>>> reads;
};

// Gathers the getters of one type T and hands them over as a RunTimeMembers, which no longer
// mentions T. That lets different component types stand in one list and be read through the common
// base. It is meant to be used as a temporary: read returns the same object for the next call in
// the chain, and the conversion at the end moves the contents out.
template <class T>
class MembersOf {
  public:
    explicit MembersOf(std::string type) { members_.type = std::move(type); }

    template <class Read>
    MembersOf&& read(std::string name, Read read) && {
        members_.reads.emplace_back(std::move(name), [read](const engine::Component& component) {
            // Throws if the component is not a T, so a caller must check the type before reading.
            // The test does so by comparing type ids first.
            return shown(read(dynamic_cast<const T&>(component)));
        });
        return std::move(*this);
    }
    // Implicit on purpose of use: the braced list in runTimeMembers relies on it to turn each
    // finished chain into an element.
    operator RunTimeMembers() && { return std::move(members_); }  // NOLINT

  private:
    RunTimeMembers members_;
};

using namespace ReviVar::Engines::RizaDed;
using ReviVar::UserInterfaceManager::WindowAgregator;

// Types whose run-time state a battle under way moves away from its defaults: found references,
// subscriptions and made objects, timers, flags and motion, engine records.
std::vector<RunTimeMembers> runTimeMembers() {
    using engine::Vector3;
    // Each entry must name getters of which the battle moves at least one from its default on some
    // component, or the test fails for want of an original. All the getters listed are then
    // compared, including those that did not change. The text from shown sets how finely: a
    // pointer counts as set or none, a list by its length.
    return {
        MembersOf<engine::Rigidbody>("Rigidbody")
            .read("velocity", [](const auto& body) { return body.velocity(); })
            .read("angular velocity", [](const auto& body) { return body.angularVelocity(); })
            .read("in the world", [](const auto& body) { return body.physicsState().proxy; })
            .read("parked record", [](const auto& body) { return body.physicsState().parked; })
            .read("ignored body", [](const auto& body) { return body.ignoredBody(); }),
        MembersOf<engine::CapsuleCollider>("CapsuleCollider")
            .read("in the world", [](const auto& collider) { return collider.inWorld(); }),
        MembersOf<engine::SphereCollider>("SphereCollider")
            .read("in the world", [](const auto& collider) { return collider.inWorld(); }),
        MembersOf<engine::Animator>("Animator")
            .read("root motion", [](const auto& animator) { return animator.deltaPosition(); }),
        MembersOf<engine::NavMeshAgent>("NavMeshAgent")
            .read("destination", [](const auto& agent) { return agent.destination(); })
            .read("path", [](const auto& agent) { return agent.hasPath(); }),
        MembersOf<engine::ParticleSystem>("ParticleSystem")
            .read("playing", [](const auto& system) { return system.isPlaying(); })
            .read("particles", [](const auto& system) { return system.particleCount(); }),
        MembersOf<Spell>("Spell")
            .read("caster", [](const auto& spell) { return spell.Caster(); })
            .read("spell", [](const auto& spell) { return spell.CurrentSpell(); })
            .read("body", [](const auto& spell) { return spell.Body(); }),
        MembersOf<SpellAutoAim>("SpellAutoAim")
            .read("target", [](const auto& aim) { return aim.Target(); })
            .read("homing", [](const auto& aim) { return aim.Homing(); }),
        MembersOf<CharacterAttackController>("CharacterAttackController")
            .read("free to cast", [](const auto& attack) { return attack.CanCast(); })
            .read("casting spell", [](const auto& attack) { return attack.CastingSpell(); })
            .read("attack behaviour", [](const auto& attack) { return attack.AttackBehaviour(); }),
        MembersOf<HealthController>("HealthController")
            .read("health", [](const auto& controller) { return controller.Health(); }),
        MembersOf<ManaController>("ManaController")
            .read("mana", [](const auto& controller) { return controller.Mana(); }),
        MembersOf<Player>("Player").read("team",
                                         [](const auto& player) { return player.TeamId(); }),
        MembersOf<AICharacter>("AICharacter")
            .read("team", [](const auto& bot) { return bot.TeamId(); }),
        MembersOf<ThirdPersonCharacter>("ThirdPersonCharacter")
            .read("grounded", [](const auto& body) { return body.IsGrounded(); })
            .read("forward", [](const auto& body) { return body.ForwardAmount(); })
            .read("ground normal", [](const auto& body) { return body.GroundNormal(); })
            .read("ground check",
                  [](const auto& body) { return body.CurrentGroundCheckDistance(); }),
        MembersOf<PlayerGroundChecker>("PlayerGroundChecker")
            .read("grounded", [](const auto& checker) { return checker.IsGrounded(); }),
        MembersOf<TargetChecker>("TargetChecker")
            .read("target", [](const auto& checker) { return checker.Target(); })
            .read("target enemy", [](const auto& checker) { return checker.TargetEnemy(); })
            .read("enemies", [](const auto& checker) { return checker.Enemies(); })
            .read("mask", [](const auto& checker) { return checker.Mask(); }),
        MembersOf<CharacterInputController>("CharacterInputController")
            .read("action map", [](const auto& input) { return input.Control(); })
            .read("controller", [](const auto& input) { return input.ExistingController(); }),
        MembersOf<TeamController>("TeamController")
            .read("team", [](const auto& controller) { return controller.Team(); }),
        MembersOf<BattleController>("BattleController")
            .read("round state", [](const auto& battle) { return battle.State(); })
            .read("countdown left", [](const auto& battle) { return battle.CountdownLeft(); }),
        MembersOf<WindowAgregator>("WindowAgregator")
            .read("history", [](const auto& windows) { return windows.idWindowsInHistory; })
            .read("windows", [](const auto& windows) { return windows.windowsPool; }),
    };
}

// The real arena, some seconds into a battle.
class RunTimeStateCopyTest : public GameTest {
  protected:
    // Fixes the language and the kind of device, so the battle does not take them from the machine
    // the test runs on.
    RunTimeStateCopyTest() {
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    }

    // Sets the teams up by hand, loads the arena scene and runs frames until some spell has a
    // caster. The order matters: the shared holder is cleared and the rounds reset first, then the
    // teams are generated into the holder, and only then is the scene loaded.
    void playBattle() {
        engine::Random::seed(3);
        auto holder = resources->loadShared<TeamHolder>("Battle/TeamHolder");
        resources->loadShared<RoundCounter>("Battle/RoundCounter")->ResetRounds();
        holder->Clear();
        engine::SceneObject& object = main.createObject("Teams");
        auto& generator = object.addComponent<TeamGenerator>();
        const char* settings = "Configs/BattleConfig";
        generator.battleConfig = {settings, resources->loadConfig<BattleConfig>(settings)};
        generator.teamHolder = {"Battle/TeamHolder", holder};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources->loadConfig<TeamConfig>(path));
        }
        ASSERT_TRUE(generator.GenerateAndSet());
        // The generator has done its work once the teams are set, so its object goes before the
        // battle scene comes in.
        runtime->destroyImmediate(object);
        ASSERT_TRUE(scenes->loadSceneNow("Game"));
        // Past the countdown, and on until a spell flies.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            frames(1);
            const std::vector<Spell*> spells = runtime->findObjectsOfType<Spell>();
            // At 60 frames a second the loop lasts at most a minute, and spells are not looked at
            // until frame 361, just past six seconds. A spell without a caster does not count,
            // since its run-time members may still be at their defaults.
            if (frame > 60 * 6 && std::any_of(spells.begin(), spells.end(), [](Spell* spell) {
                    return spell->Caster() != nullptr;
                })) {
                return;
            }
        }
        FAIL() << "no spell flew in a minute of battle";
    }
};

// The component's place among those of its object that are not destroyed, for finding its
// counterpart in a copy, where destroyed ones are not expected. With the first of three components
// destroyed, the third gives 1, not 2.
std::size_t indexOf(const engine::Component& component) {
    const engine::SceneObject& object = component.object();
    std::size_t index = 0;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (&object.component(i) == &component) {
            return index;
        }
        index += object.component(i).destroyed() ? 0 : 1;
    }
    return index;
}

// Each type's component farthest from its defaults is copied into a scene that is not live, so
// no hook of the copy runs: what it holds is what copying gave it. Its run-time members must read
// as a fresh component's do.
TEST_F(RunTimeStateCopyTest, EveryRunTimeMemberStartsAtItsDefaultInACopy) {
    playBattle();
    engine::Scene& copies = runtime->createScene("Copies", -1, false);
    // Taken once, after the battle. No further frame runs in this test, so the battle stands still
    // while the types are gone through.
    const std::vector<engine::Component*> live =
        runtime->findObjectsOfType<engine::Component>(true);
    for (const RunTimeMembers& members : runTimeMembers()) {
        SCOPED_TRACE(members.type);
        const ComponentType* type = TypeRegistry::global().findComponent(members.type);
        ASSERT_NE(type, nullptr);
        // Made in the same scene that is not live as the copies, so neither side has had a hook
        // run and a difference can only come from copying.
        const engine::Component& fresh = copies.createObject("Fresh").addComponent(type->create());
        // The names of the members that read differently from a new component's. Only their number
        // is used, to rank the candidates.
        const auto changed = [&](const engine::Component& component) {
            std::vector<std::string> names;
            for (const auto& [name, read] : members.reads) {
                if (read(component) != read(fresh)) {
                    names.push_back(name);
                }
            }
            return names;
        };
        const engine::Component* original = nullptr;
        std::size_t mostChanged = 0;
        for (const engine::Component* candidate : live) {
            // The exact type is compared, so a derived class does not stand in for its base, and
            // it comes first because the getters may only be called on that type. The count must
            // beat the best so far, starting from 0: an unchanged component is never picked, and
            // with counts of 1, 3 and 3 the second is.
            if (std::type_index(typeid(*candidate)) == type->type &&
                changed(*candidate).size() > mostChanged) {
                original = candidate;
                mostChanged = changed(*candidate).size();
            }
        }
        // Without a changed original the comparison below would prove nothing, as even a copy that
        // took everything along would read as fresh.
        ASSERT_NE(original, nullptr)
            << "the battle changed no run-time member of any " << members.type;
        // The whole object is copied, not just the component, so the counterpart has to be found
        // again by its place.
        engine::SceneObject* copy = runtime->instantiateInto(original->object(), copies);
        ASSERT_NE(copy, nullptr);
        const engine::Component& copied = copy->component(indexOf(*original));
        // Confirms that the place worked out on the original leads to the same type in the copy
        // before any getter casts it.
        ASSERT_EQ(std::type_index(typeid(copied)), type->type);
        for (const auto& [name, read] : members.reads) {
            // The original's own value is in the message, so a failure shows whether the copy took
            // over that value or came to another one.
            EXPECT_EQ(read(copied), read(fresh))
                << members.type << "'s " << name << " came along into the copy of \""
                << original->object().name() << "\" (the original's is " << read(*original) << ")";
        }
    }
}

}  // namespace
}  // namespace arena::testing
