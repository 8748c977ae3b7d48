/*
 * Reads animator controllers from JSON and resolves the names in them into flat tables linked by
 * indices. The field readers and describe functions fill the controller's parameters and layers;
 * compiled() or validate() then runs the Compiler, which takes parameters first, then layers with
 * their states and transitions, then bone masks. A name that does not resolve adds a message and
 * the run goes on, so compiled() logs the errors and still returns a result, while validate()
 * turns them into a failure. Both keep their result in compiled_. The tables point into the
 * controller's own layers, states and behaviour prototypes, so these must stay in place while the
 * tables are in use.
 */
#include "engine/animation/animator_controller.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/record_traits.hpp"
#include "engine/core/log.hpp"

namespace engine {

// Records of a controller file: described structs read through their fields, and the two
// entries that need more than that.
template <>
struct FieldTraits<AnimatorCondition> : RecordFieldTraits<AnimatorCondition> {};
// An explicit specialization has to be declared before the first use that would instantiate it, so
// these stay above the describe functions, whose fields hold these records and vectors of them.
template <>
struct FieldTraits<AnimatorTransition> : RecordFieldTraits<AnimatorTransition> {};
template <>
struct FieldTraits<BlendMotion> : RecordFieldTraits<BlendMotion> {};
template <>
struct FieldTraits<BlendTree> : RecordFieldTraits<BlendTree> {};
template <>
struct FieldTraits<AnimatorState> : RecordFieldTraits<AnimatorState> {};
template <>
struct FieldTraits<AnimatorStateGroup> : RecordFieldTraits<AnimatorStateGroup> {};
template <>
struct FieldTraits<AnimatorLayer> : RecordFieldTraits<AnimatorLayer> {};

// The default's JSON kind follows the parameter's type.
template <>
struct FieldTraits<AnimatorParameter> {
    // Fills a local parameter and moves it to out only at the end, so a failed read leaves out as
    // it was. The code relies on scope.fail not returning: name is dereferenced straight after the
    // check that rejects a missing one.
    static void read(const nlohmann::json& value, AnimatorParameter& out, LoadScope& scope) {
        if (!value.is_object()) {
            scope.fail("expected a parameter {\"name\", \"type\", \"default\"}");
        }
        AnimatorParameter parameter;
        const auto name = value.find("name");
        if (name == value.end() || !name->is_string() || name->get<std::string>().empty()) {
            scope.fail("a parameter needs a name");
        }
        parameter.name = name->get<std::string>();
        const auto type = value.find("type");
        // A missing type and one that is not a string both become "", which matches no branch
        // below and ends in the same error.
        const std::string typeName =
            type != value.end() && type->is_string() ? type->get<std::string>() : "";
        if (typeName == "float") {
            parameter.type = AnimatorParameterType::Float;
        } else if (typeName == "int") {
            parameter.type = AnimatorParameterType::Int;
        } else if (typeName == "bool") {
            parameter.type = AnimatorParameterType::Bool;
        } else if (typeName == "trigger") {
            parameter.type = AnimatorParameterType::Trigger;
        } else {
            scope.fail("the parameter \"" + parameter.name +
                       "\" needs a type: float, int, bool or trigger");
        }
        // The type had to be looked up before this loop: nlohmann's json visits an object's keys
        // in sorted order, so "default" comes before "type" here, whatever the order in the file.
        // Keys other than the three known ones fail, which catches misspellings.
        for (const auto& [key, entry] : value.items()) {
            if (key == "default") {
                switch (parameter.type) {
                    case AnimatorParameterType::Float:
                        FieldTraits<float>::read(entry, parameter.defaultFloat, scope);
                        break;
                    case AnimatorParameterType::Int:
                        FieldTraits<int>::read(entry, parameter.defaultInt, scope);
                        break;
                    case AnimatorParameterType::Bool:
                        FieldTraits<bool>::read(entry, parameter.defaultBool, scope);
                        break;
                    case AnimatorParameterType::Trigger:
                        scope.fail("a trigger has no default");
                }
            } else if (key != "name" && key != "type") {
                scope.fail("a parameter has no \"" + key + "\"");
            }
        }
        out = std::move(parameter);
    }
};

// The behaviour's type must be registered; its fields are read into the prototype right away.
template <>
struct FieldTraits<StateBehaviourEntry> {
    // Looks up the type by name, lets the registry create an instance and reads "fields" into it.
    // Without "fields" the prototype keeps the values it was created with. As above, out is
    // written only once everything has been read.
    static void read(const nlohmann::json& value, StateBehaviourEntry& out, LoadScope& scope) {
        // A value that is not an object is mapped to end() too, so the next check covers both it
        // and a missing "type".
        const auto type = value.is_object() ? value.find("type") : value.end();
        if (type == value.end() || !type->is_string()) {
            scope.fail("expected a behaviour {\"type\": \"Name\", \"fields\": {...}}");
        }
        const std::string typeName = type->get<std::string>();
        const StateBehaviourRegistry::Entry* entry = StateBehaviourRegistry::find(typeName);
        if (!entry) {
            scope.fail("no state behaviour type \"" + typeName + "\" is registered");
        }
        std::shared_ptr<StateBehaviour> prototype = entry->create();
        for (const auto& [key, fields] : value.items()) {
            if (key == "fields") {
                entry->fields.readAll(prototype.get(), fields, scope);
            } else if (key != "type") {
                scope.fail("a behaviour entry has no \"" + key + "\"");
            }
        }
        out.type = typeName;
        out.prototype = std::move(prototype);
    }
};

// The strings here are the keys and mode names that controller files use, so renaming one breaks
// existing content. Which modes suit which parameter type is not checked while reading but in
// Compiler::accepts.
void AnimatorCondition::describe(FieldSetBuilder<AnimatorCondition>& type) {
    type.field("parameter", &AnimatorCondition::parameter)
        .field("mode", &AnimatorCondition::mode,
               {{"greater", AnimatorConditionMode::Greater},
                {"less", AnimatorConditionMode::Less},
                {"equals", AnimatorConditionMode::Equals},
                {"notEqual", AnimatorConditionMode::NotEqual},
                {"if", AnimatorConditionMode::If},
                {"ifNot", AnimatorConditionMode::IfNot}})
        .field("threshold", &AnimatorCondition::threshold);
}

// "to" and the parameter names in the conditions are read as plain strings and resolved in
// compileTransition, so a transition may name a state that comes later in the file.
void AnimatorTransition::describe(FieldSetBuilder<AnimatorTransition>& type) {
    type.field("to", &AnimatorTransition::to)
        .field("conditions", &AnimatorTransition::conditions)
        .field("hasExitTime", &AnimatorTransition::hasExitTime)
        .field("exitTime", &AnimatorTransition::exitTime)
        .field("duration", &AnimatorTransition::duration)
        .field("offset", &AnimatorTransition::offset)
        .field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

void BlendMotion::describe(FieldSetBuilder<BlendMotion>& type) {
    type.field("clip", &BlendMotion::clip).field("position", &BlendMotion::position);
}

// An empty "y" makes a blend over one parameter; compileState resolves y only if it is given.
void BlendTree::describe(FieldSetBuilder<BlendTree>& type) {
    type.field("x", &BlendTree::x).field("y", &BlendTree::y).field("motions", &BlendTree::motions);
}

// "clip" and "blend" are alternatives: with both set, compileState reports an error and uses the
// clip. "group" names an entry of the same layer's "groups".
void AnimatorState::describe(FieldSetBuilder<AnimatorState>& type) {
    type.field("name", &AnimatorState::name)
        .field("clip", &AnimatorState::clip)
        .field("blend", &AnimatorState::blend)
        .field("speed", &AnimatorState::speed)
        .field("speedParameter", &AnimatorState::speedParameter)
        .field("group", &AnimatorState::group)
        .field("tag", &AnimatorState::tag)
        .field("behaviours", &AnimatorState::behaviours)
        .field("transitions", &AnimatorState::transitions);
}

void AnimatorStateGroup::describe(FieldSetBuilder<AnimatorStateGroup>& type) {
    type.field("name", &AnimatorStateGroup::name)
        .field("behaviours", &AnimatorStateGroup::behaviours);
}

// Empty values have a meaning here: without "defaultState" the layer starts in its first state,
// and without "mask" it covers all bones.
void AnimatorLayer::describe(FieldSetBuilder<AnimatorLayer>& type) {
    type.field("name", &AnimatorLayer::name)
        .field("weight", &AnimatorLayer::weight)
        .field("mask", &AnimatorLayer::mask)
        .field("defaultState", &AnimatorLayer::defaultState)
        .field("states", &AnimatorLayer::states)
        .field("groups", &AnimatorLayer::groups)
        .field("anyState", &AnimatorLayer::anyState);
}

void AnimatorController::describe(FieldSetBuilder<AnimatorController>& type) {
    type.field("parameters", &AnimatorController::parameters)
        .field("layers", &AnimatorController::layers);
}

// Returns the first match, which is also the declaration compileParameters keeps when a name is
// declared twice. The pointer goes into the parameters vector and is invalid once that
// reallocates.
const AnimatorParameter* AnimatorController::findParameter(std::string_view name) const {
    for (const AnimatorParameter& parameter : parameters) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

const AnimatorLayer* AnimatorController::findLayer(std::string_view name) const {
    for (const AnimatorLayer& layer : layers) {
        if (layer.name == name) {
            return &layer;
        }
    }
    return nullptr;
}

// The layer is checked against both ends before it is used as an index, so an invalid one gives
// null, just like an unknown name.
const AnimatorState* AnimatorController::findState(std::string_view name, int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) {
        return nullptr;
    }
    for (const AnimatorState& state : layers[static_cast<std::size_t>(layer)].states) {
        if (state.name == name) {
            return &state;
        }
    }
    return nullptr;
}

namespace detail {

// Binary search over the name-sorted index; the result is the position in parameters, or -1. With
// "speed" declared first and "jump" second, the index holds jump→1, speed→0, and looking up
// "speed" returns 0. lower_bound may stop at the next greater name, hence the equality check.
int CompiledController::parameter(std::string_view name) const {
    const auto found = std::lower_bound(parameterIndex.begin(), parameterIndex.end(), name,
                                        [](const std::pair<std::string_view, int>& entry,
                                           std::string_view key) { return entry.first < key; });
    return found != parameterIndex.end() && found->first == name ? found->second : -1;
}

namespace {

// Turns names into indices, dropping (and reporting) what does not resolve.
class Compiler {
  public:
    // Keeps references only. The result must be filled where it will stay, because parameterIndex
    // holds views into its own strings.
    Compiler(const AnimatorController& source, CompiledController& out)
        : source_(source), out_(out) {}

    // The order matters. Blends, speeds and conditions look up parameters, so those come first;
    // masks have one entry per bone, and the bone list is complete only after the clips of all
    // layers have been added.
    void run() {
        compileParameters();
        for (std::size_t layer = 0; layer < source_.layers.size(); ++layer) {
            compileLayer(source_.layers[layer]);
        }
        for (CompiledLayer& layer : out_.layers) {
            compileMask(layer);
        }
    }

  private:
    // Collects instead of stopping, so one run reports all the problems it finds.
    void error(std::string message) { out_.errors.push_back(std::move(message)); }

    // A repeated name is reported and its later declaration dropped, which keeps the names in the
    // index unique.
    void compileParameters() {
        for (const AnimatorParameter& parameter : source_.parameters) {
            if (out_.parameter(parameter.name) >= 0) {
                error("the parameter \"" + parameter.name + "\" is declared twice");
                continue;
            }
            out_.parameters.push_back(parameter);
            // Rebuilt in full each time, so the views point at the strings' final place.
            out_.parameterIndex.clear();
            // push_back may move the strings, and short ones carry their characters with them, so
            // views from the previous round could dangle. The lookup at the top of the loop needs
            // the index to be valid and sorted after each addition.
            for (std::size_t i = 0; i < out_.parameters.size(); ++i) {
                out_.parameterIndex.emplace_back(out_.parameters[i].name, static_cast<int>(i));
            }
            std::sort(out_.parameterIndex.begin(), out_.parameterIndex.end());
        }
    }

    // Resolves a name to a parameter whose type passes suits. An unknown name and a wrong type are
    // reported separately, but both give -1, which callers store as "no parameter".
    int parameterOfType(const std::string& name, bool (*suits)(AnimatorParameterType),
                        const std::string& where) {
        const int index = out_.parameter(name);
        if (index < 0) {
            error(where + ": no parameter \"" + name + "\"");
            return -1;
        }
        if (!suits(out_.parameters[static_cast<std::size_t>(index)].type)) {
            error(where + ": the parameter \"" + name + "\" has the wrong type");
            return -1;
        }
        return index;
    }

    static bool isFloat(AnimatorParameterType type) { return type == AnimatorParameterType::Float; }

    // Appends the layer's states, transitions and behaviours to tables shared by all layers and
    // records where its ranges begin.
    void compileLayer(const AnimatorLayer& layer) {
        CompiledLayer compiled;
        compiled.source = &layer;
        // compileState appends exactly one entry per source state, even for one with errors, so a
        // state's position in the layer plus firstState is its place in the shared table. If the
        // first layer has 3 states, the second has firstState 3, and its state 1 is entry 4.
        compiled.firstState = static_cast<int>(out_.states.size());
        compiled.stateCount = static_cast<int>(layer.states.size());
        // Falls back to the first state, also when the named default is not found below; -1 means
        // that the layer has no states.
        compiled.defaultState = layer.states.empty() ? -1 : 0;
        if (!std::isfinite(layer.weight)) {
            error("layer \"" + layer.name + "\": the weight is not a number");
        }
        if (!layer.defaultState.empty()) {
            const int index = stateIndex(layer, layer.defaultState);
            if (index < 0) {
                error("layer \"" + layer.name + "\": no default state \"" + layer.defaultState +
                      "\"");
            } else {
                compiled.defaultState = index;
            }
        }
        // Group behaviours get one instance each, shared by the group's states.
        std::vector<int> groupFirst;
        // Remembers where each group's behaviours begin. With groups of 2 and 3 behaviours and an
        // empty table, groupFirst becomes {0, 2}, and the second group owns entries 2 to 4. This
        // must happen before the states are compiled, since they refer to these positions.
        for (const AnimatorStateGroup& group : layer.groups) {
            groupFirst.push_back(static_cast<int>(out_.behaviours.size()));
            addBehaviours(group.behaviours);
        }
        for (const AnimatorState& state : layer.states) {
            compileState(layer, state, groupFirst);
        }
        // The any-state transitions follow those of the layer's states as one unbroken range. The
        // count is taken from the table's growth, not from the source, because compileTransition
        // may drop some: 3 declared and 1 dropped gives a count of 2.
        compiled.firstAnyTransition = static_cast<int>(out_.transitions.size());
        for (const AnimatorTransition& transition : layer.anyState) {
            compileTransition(layer, "any state", transition, true);
        }
        compiled.anyTransitionCount =
            static_cast<int>(out_.transitions.size()) - compiled.firstAnyTransition;
        out_.layers.push_back(std::move(compiled));
    }

    void addBehaviours(const std::vector<StateBehaviourEntry>& entries) {
        // Entries without a prototype keep their place, so group indices stay right.
        for (const StateBehaviourEntry& entry : entries) {
            out_.behaviours.push_back({entry.prototype.get(), entry.type});
        }
    }

    // Gives the position within the layer, not in the shared state table. With repeated names the
    // first state wins.
    static int stateIndex(const AnimatorLayer& layer, const std::string& name) {
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Appends one state together with its motions, behaviours and transitions. Errors never skip
    // the state itself, because the indices of the states after it depend on its place.
    void compileState(const AnimatorLayer& layer, const AnimatorState& state,
                      const std::vector<int>& groupFirst) {
        const std::string where = "state \"" + state.name + "\"";
        if (!std::isfinite(state.speed)) {
            error(where + ": the speed is not a number");
        }
        CompiledState compiled;
        compiled.source = &state;
        compiled.firstMotion = static_cast<int>(out_.motions.size());
        if (state.clip) {
            addMotion(*state.clip, {});
        }
        if (!state.blend.motions.empty()) {
            if (state.clip) {
                error(where + ": has both a clip and a blend; the blend is ignored");
            } else {
                // An unresolved parameter leaves -1 here, yet the motions are still added.
                compiled.blendX = parameterOfType(state.blend.x, &isFloat, where);
                if (!state.blend.y.empty()) {
                    compiled.blendY = parameterOfType(state.blend.y, &isFloat, where);
                }
                for (const BlendMotion& motion : state.blend.motions) {
                    if (motion.clip) {
                        addMotion(*motion.clip, motion.position);
                    } else {
                        error(where + ": a blend motion has no clip");
                    }
                }
            }
        }
        // Counts the motions actually added: a blend of 3 with one missing its clip gives 2.
        compiled.motionCount = static_cast<int>(out_.motions.size()) - compiled.firstMotion;
        out_.maxMotionsPerState = std::max(out_.maxMotionsPerState, compiled.motionCount);
        // The first motion decides for the whole blend whether the state loops. The count is
        // tested first because a state without motions may have firstMotion just past the end of
        // the table.
        compiled.loop = compiled.motionCount > 0 &&
                        out_.motions[static_cast<std::size_t>(compiled.firstMotion)].clip->loop;
        if (!state.speedParameter.empty()) {
            compiled.speedParameter = parameterOfType(state.speedParameter, &isFloat, where);
        }

        // States reach behaviours through this list of indices rather than a range in behaviours,
        // because a group's entries are shared by several states and cannot lie next to each one's
        // own. The state's own come first, then those of its group.
        compiled.firstBehaviour = static_cast<int>(out_.stateBehaviours.size());
        const int own = static_cast<int>(out_.behaviours.size());
        addBehaviours(state.behaviours);
        for (int i = own; i < static_cast<int>(out_.behaviours.size()); ++i) {
            out_.stateBehaviours.push_back(i);
        }
        if (!state.group.empty()) {
            int group = -1;
            for (std::size_t g = 0; g < layer.groups.size(); ++g) {
                if (layer.groups[g].name == state.group) {
                    // There is no early exit, so among groups of the same name the last one is
                    // used, unlike the first-match lookup of states.
                    group = static_cast<int>(g);
                }
            }
            if (group < 0) {
                error(where + ": no group \"" + state.group + "\" in layer \"" + layer.name + "\"");
            } else {
                const auto g = static_cast<std::size_t>(group);
                const int count = static_cast<int>(layer.groups[g].behaviours.size());
                // Only indices are added, so all states of the group refer to the same entries.
                for (int i = 0; i < count; ++i) {
                    out_.stateBehaviours.push_back(groupFirst[g] + i);
                }
            }
        }
        compiled.behaviourCount =
            static_cast<int>(out_.stateBehaviours.size()) - compiled.firstBehaviour;

        // Nothing else appends transitions during this loop, so the state's surviving ones form
        // one range in declared order.
        compiled.firstTransition = static_cast<int>(out_.transitions.size());
        for (const AnimatorTransition& transition : state.transitions) {
            compileTransition(layer, where, transition, false);
        }
        compiled.transitionCount =
            static_cast<int>(out_.transitions.size()) - compiled.firstTransition;
        out_.states.push_back(compiled);
    }

    // Adds a clip with its place in the blend and maps its curves to bone slots. Curve c of the
    // clip uses curveSlots[firstCurveSlot + c]: if 7 slots exist and the clip has 3 curves, they
    // take entries 7 to 9. An entry is therefore needed for every curve, including ones that share
    // a bone.
    void addMotion(const AnimationClip& clip, Vector2 position) {
        CompiledMotion motion;
        motion.clip = &clip;
        motion.position = position;
        motion.firstCurveSlot = static_cast<int>(out_.curveSlots.size());
        motion.rootCurve = clip.rootCurve();
        for (std::size_t c = 0; c < clip.curves.size(); ++c) {
            const BoneCurve& curve = clip.curves[c];
            const int slot = boneSlot(curve.bone);
            // Taken anew for each curve and only after boneSlot, which may grow the bones vector
            // and invalidate earlier references. The flags add up over the clips of all layers, so
            // they tell whether anything animates that part of the bone.
            CompiledBone& bone = out_.bones[static_cast<std::size_t>(slot)];
            bone.position = bone.position || curve.hasPositions();
            bone.rotation = bone.rotation || curve.hasRotations();
            bone.scale = bone.scale || curve.hasScales();
            out_.curveSlots.push_back(slot);
        }
        out_.motions.push_back(motion);
    }

    // Finds the bone's slot by name or appends a new one. Slots are shared by all layers and never
    // reordered, so indices stored earlier stay valid.
    int boneSlot(const std::string& name) {
        for (std::size_t i = 0; i < out_.bones.size(); ++i) {
            if (out_.bones[i].name == name) {
                return static_cast<int>(i);
            }
        }
        out_.bones.push_back({name});
        return static_cast<int>(out_.bones.size()) - 1;
    }

    // Appends the transition only if everything in it resolves; each error returns before the
    // final push_back, so a transition with one bad condition is dropped as a whole rather than
    // firing on the remaining ones.
    void compileTransition(const AnimatorLayer& layer, const std::string& from,
                           const AnimatorTransition& transition, bool fromAnyState) {
        const std::string where = "transition from " + from + " to \"" + transition.to + "\"";
        CompiledTransition compiled;
        // An index within the layer, so a transition cannot lead into another layer.
        compiled.target = stateIndex(layer, transition.to);
        if (compiled.target < 0) {
            error(where + ": no such state in layer \"" + layer.name + "\"");
            return;
        }
        // Without either, nothing would determine when the transition is taken.
        if (transition.conditions.empty() && !transition.hasExitTime) {
            error(where + ": needs a condition or an exit time");
            return;
        }
        if (!std::isfinite(transition.exitTime) || !std::isfinite(transition.duration) ||
            !std::isfinite(transition.offset)) {
            error(where + ": the exit time, duration and offset must be numbers");
            return;
        }
        compiled.firstCondition = static_cast<int>(out_.conditions.size());
        for (const AnimatorCondition& condition : transition.conditions) {
            const int index = out_.parameter(condition.parameter);
            if (index < 0) {
                error(where + ": no parameter \"" + condition.parameter + "\"");
                // Takes back the conditions already added for this transition. If it began at 5
                // and its second condition fails, the table shrinks from 6 to 5 entries and none
                // are left without an owner.
                out_.conditions.resize(static_cast<std::size_t>(compiled.firstCondition));
                return;
            }
            if (!accepts(condition.mode, out_.parameters[static_cast<std::size_t>(index)].type)) {
                error(where + ": the condition on \"" + condition.parameter +
                      "\" does not suit its type");
                out_.conditions.resize(static_cast<std::size_t>(compiled.firstCondition));
                return;
            }
            out_.conditions.push_back({index, condition.mode, condition.threshold});
        }
        compiled.conditionCount =
            static_cast<int>(out_.conditions.size()) - compiled.firstCondition;
        compiled.hasExitTime = transition.hasExitTime;
        compiled.exitTime = transition.exitTime;
        // A negative duration becomes 0. The check above has already ruled out NaN and infinity.
        compiled.duration = std::max(0.0f, transition.duration);
        compiled.offset = transition.offset;
        // The flag counts only for any-state transitions; on a state's own transitions it is
        // cleared, whatever the file says.
        compiled.canTransitionToSelf = fromAnyState && transition.canTransitionToSelf;
        out_.transitions.push_back(compiled);
    }

    // Floats can only be compared by greater or less, since exact equality is unreliable for them;
    // ints allow all four comparisons. Triggers accept "if" but not "ifNot".
    static bool accepts(AnimatorConditionMode mode, AnimatorParameterType type) {
        switch (mode) {
            case AnimatorConditionMode::Greater:
            case AnimatorConditionMode::Less:
                return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
            case AnimatorConditionMode::Equals:
            case AnimatorConditionMode::NotEqual:
                return type == AnimatorParameterType::Int;
            case AnimatorConditionMode::If:
                return type == AnimatorParameterType::Bool ||
                       type == AnimatorParameterType::Trigger;
            case AnimatorConditionMode::IfNot:
                return type == AnimatorParameterType::Bool;
        }
        // Reached only for a mode value outside the enumeration.
        return false;
    }

    // Builds one flag per bone slot. With the slots hips, spine and head, the mask {"head"} gives
    // 0, 0, 1, and an empty mask gives 1, 1, 1. A listed name covers that bone alone, not its
    // descendants.
    void compileMask(CompiledLayer& layer) {
        const std::vector<std::string>& mask = layer.source->mask;
        layer.mask.assign(out_.bones.size(), mask.empty() ? 1 : 0);
        // A masked bone that no clip animates is harmless, so names are not checked.
        for (const std::string& name : mask) {
            for (std::size_t i = 0; i < out_.bones.size(); ++i) {
                if (out_.bones[i].name == name) {
                    layer.mask[i] = 1;
                }
            }
        }
    }

    const AnimatorController& source_;
    CompiledController& out_;
};

}  // namespace
}  // namespace detail

// Compiles on first use and returns the cached result afterwards, so errors are logged once per
// result. A controller with errors still gets its tables, less the parts that were dropped.
const detail::CompiledController& AnimatorController::compiled() const {
    std::shared_ptr<const detail::CompiledController>& resolved = compiled_;
    if (!resolved) {
        auto compiled = std::make_shared<detail::CompiledController>();
        detail::Compiler(*this, *compiled).run();
        for (const std::string& message : compiled->errors) {
            Log::error("animator controller: " + message);
        }
        resolved = std::move(compiled);
    }
    return *resolved;
}

// Compiles afresh even if a result is cached, and joins all messages with "; " into one error. On
// failure compiled_ is left unchanged. On success it is replaced, so a reference obtained earlier
// from compiled() may no longer be valid.
Result<void> AnimatorController::validate() const {
    // Resolved here once, and kept: a controller that passes plays without resolving again.
    auto compiled = std::make_shared<detail::CompiledController>();
    detail::Compiler(*this, *compiled).run();
    if (!compiled->errors.empty()) {
        std::string reasons;
        for (const std::string& message : compiled->errors) {
            reasons += (reasons.empty() ? "" : "; ") + message;
        }
        return Error{reasons};
    }
    compiled_ = std::move(compiled);
    return {};
}

// Compiles, and logs any errors, if that has not happened yet. The reference belongs to the cached
// result and lasts no longer than it.
const std::vector<std::string>& AnimatorController::errors() const {
    return compiled().errors;
}

}  // namespace engine
