/*
 * Plays a compiled controller: a pass first steps the states and transitions of the layers, then
 * samples the clips of the playing states into one pose, writes it to the bound scene objects and
 * turns the root bone's movement into movement of the whole object. prepare() sizes the storage
 * that depends on the controller and bindBones() the storage that depends on its bones; evaluate()
 * binds on demand. Blend weights worked out while stepping are read again while sampling. State
 * behaviours run in the middle of stepping, so a controller swap or rebind they ask for waits
 * until the pass ends.
 */
#include "engine/animation/animator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/pose_math.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"

namespace engine {

namespace {

using Type = AnimatorParameterType;

// These checks are handed to findParameter() as the kinds of parameter a getter or setter accepts.
bool isFloat(Type type) {
    return type == Type::Float;
}
bool isInt(Type type) {
    return type == Type::Int;
}
bool isBool(Type type) {
    return type == Type::Bool;
}
bool isTrigger(Type type) {
    return type == Type::Trigger;
}
// Bools and triggers share the flag member, so getBool() reads both, while the setters insist on
// the exact kind.
bool isFlag(Type type) {
    return type == Type::Bool || type == Type::Trigger;
}

// Floor for the length that turns seconds into normalised time, so that clips of almost no length
// do not lead to a division by zero.
constexpr float MIN_LENGTH = 1e-4f;
// Frame times add up with rounding: a blend or exit time this close counts as reached.
constexpr double TIME_TOLERANCE = 1e-5;

}  // namespace

// The controller and avatar go through their setters, so assigning them from content also rebuilds
// the playback or marks the bones unbound.
void Animator::describe(FieldSetBuilder<Animator>& type) {
    type.property("controller", &Animator::setControllerRef, &Animator::controllerRef)
        .property("avatar", &Animator::setAvatarRef, &Animator::avatarRef)
        .field("applyRootMotion", &Animator::applyRootMotion_)
        .field("speed", &Animator::speed_);
}

// Starts the playback afresh once the base class has remapped its references: parameters return to
// their defaults, behaviours are cloned anew, and the bones are looked up again below this object
// at the next pass.
void Animator::remapReferences(const CloneMap& map) {
    Component::remapReferences(map);
    prepare();
}

// The system holds a raw pointer to this object, which must not outlive it. After onDisabled() has
// already removed it, the call does nothing.
Animator::~Animator() {
    AnimationSystem::remove(*this);
}

void Animator::onEnabled() {
    AnimationSystem::add(*this);
}

void Animator::onDisabled() {
    AnimationSystem::remove(*this);
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    setControllerRef({std::string(), std::move(controller)});
}

void Animator::setAvatar(std::shared_ptr<const Avatar> avatar) {
    setAvatarRef({std::string(), std::move(avatar)});
}

// The new reference is stored at once, but during a pass the compiled data, parameters and layers
// stay those of the old controller until evaluate() calls prepare(). Parameters set in between go
// to the old set and are dropped with it.
void Animator::setControllerRef(AssetRef<const AnimatorController> controller) {
    controller_ = std::move(controller);
    if (playback_.evaluating) {
        // A behaviour asked: the layers it runs in must stay put.
        playback_.controllerChanged = true;
        return;
    }
    prepare();
}

// The avatar supplies rest poses and nothing else, so the parameters and playing states survive
// the change and just the binding is redone.
void Animator::setAvatarRef(AssetRef<const Avatar> avatar) {
    avatar_ = std::move(avatar);
    playback_.bonesBound = false;
}

// During a pass the flag alone is cleared: samplePose() still works with the old arrays, and
// evaluate() binds again after it. Without a controller there are no bone names to look for.
void Animator::rebind() {
    playback_.bonesBound = false;
    if (!playback_.evaluating && playback_.compiled) {
        bindBones();
    }
}

// Builds the playback lists parallel to the compiled ones, so that a parameter, layer or behaviour
// index is valid in both. Whatever was playing is forgotten, and the layers enter their default
// states at the next pass.
void Animator::prepare() {
    playback_.compiled = controller_ ? &controller_->compiled() : nullptr;
    playback_.values.clear();
    playback_.dampVelocity.clear();
    playback_.layers.clear();
    playback_.behaviours.clear();
    playback_.bonesBound = false;
    if (!playback_.compiled) {
        return;
    }
    for (const AnimatorParameter& parameter : playback_.compiled->parameters) {
        playback_.values.push_back(
            {parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool});
    }
    playback_.dampVelocity.assign(playback_.values.size(), 0.0f);
    playback_.layers.resize(playback_.compiled->layers.size());
    for (std::size_t i = 0; i < playback_.layers.size(); ++i) {
        // Layers begin at their authored weight. For layer 0 samplePose() ignores the value and
        // uses 1.
        playback_.layers[i].weight = playback_.compiled->layers[i].source->weight;
    }
    // Each animator runs its own copies, so a behaviour can keep data in its members without
    // mixing it with that of other users of the same controller.
    for (const detail::BehaviourPrototype& prototype : playback_.compiled->behaviours) {
        std::unique_ptr<StateBehaviour> copy =
            prototype.prototype ? prototype.prototype->clone() : nullptr;
        if (!copy) {
            Log::errorf(
                "animator: the state behaviour \"{}\" cannot be copied; make it with "
                "StateBehaviour::make or register its type",
                prototype.type);
        }
        // A failed copy is still added, as null, to keep the later indices right; notify() passes
        // over it.
        playback_.behaviours.push_back(std::move(copy));
    }
    // Two rows per layer, one for the current state and one for the next, each as wide as the
    // state with the most motions. With 3 layers and at most 4 motions that makes 24 floats.
    playback_.blendWeights.assign(
        playback_.layers.size() * 2 *
            static_cast<std::size_t>(playback_.compiled->maxMotionsPerState),
        0.0f);
}

// Sizes the arrays that share the compiled bone index, then looks for the scene objects and the
// rest poses. A bone that is not found keeps its entry, with a null object, and is passed over
// when the pose is written.
void Animator::bindBones() {
    playback_.bonesBound = true;
    const std::size_t count = playback_.compiled ? playback_.compiled->bones.size() : 0;
    playback_.bones.assign(count, Ref<SceneObject>());
    playback_.defaults.assign(count, BonePose{});
    playback_.pose.assign(count, BonePose{});
    playback_.sums.assign(count, PoseSum{});
    if (count == 0) {
        return;
    }
    // The first object of each name, depth first, below this object.
    std::size_t unbound = count;
    // The animator's own object is not a candidate. The walk over the children ends early once
    // each bone has its object.
    for (std::size_t c = 0; c < object().childCount() && unbound > 0; ++c) {
        object().child(c).forEachInHierarchy([&](SceneObject& candidate) {
            if (unbound == 0) {
                return;
            }
            for (std::size_t i = 0; i < count; ++i) {
                // An entry that already has an object is left alone, so of two objects with the
                // same name the one met first is kept.
                if (!playback_.bones[i] && playback_.compiled->bones[i].name == candidate.name()) {
                    playback_.bones[i] = &candidate;
                    --unbound;
                    break;
                }
            }
        });
    }
    // The rest pose comes from the avatar if it knows the bone, otherwise from the placement the
    // object has at the moment of binding, otherwise from BonePose's defaults. samplePose() starts
    // from it in each pass.
    for (std::size_t i = 0; i < count; ++i) {
        BonePose& rest = playback_.defaults[i];
        const AvatarBone* avatarBone =
            avatar_ ? avatar_->find(playback_.compiled->bones[i].name) : nullptr;
        if (avatarBone) {
            rest = {avatarBone->position, avatarBone->rotation, avatarBone->scale};
        } else if (SceneObject* bone = playback_.bones[i].get()) {
            const Transform& placement = bone->transform();
            rest = {placement.localPosition(), placement.localRotation(), placement.localScale()};
        }
    }
}

// The view points into the controller's compiled data, so copy the name to keep it beyond a change
// of controller. An index past the end gives an empty view.
std::string_view Animator::boneName(std::size_t index) const {
    return playback_.compiled && index < playback_.compiled->bones.size()
               ? std::string_view(playback_.compiled->bones[index].name)
               : std::string_view();
}

// Parameters.

int Animator::findParameter(std::string_view name, bool (*accepts)(AnimatorParameterType),
                            const char* expected) const {
    // With no controller the lookup fails just like an unknown name: a warning and -1, on which
    // getters return zero or false and setters change nothing.
    const int index = playback_.compiled ? playback_.compiled->parameter(name) : -1;
    if (index < 0) {
        Log::warning(fmt::format("animator on \"{}\": no parameter \"{}\"", object().name(), name));
        return -1;
    }
    // The kind is checked because each one uses its own member of ParameterValue; reading the
    // wrong member would give a value nobody set.
    if (!accepts(playback_.compiled->parameters[static_cast<std::size_t>(index)].type)) {
        Log::warning(fmt::format("animator on \"{}\": the parameter \"{}\" is not {}",
                                 object().name(), name, expected));
        return -1;
    }
    return index;
}

// Asks without a warning, and accepts a parameter of whatever kind.
bool Animator::hasParameter(std::string_view name) const {
    return playback_.compiled && playback_.compiled->parameter(name) >= 0;
}

float Animator::getFloat(std::string_view name) const {
    const int index = findParameter(name, &isFloat, "a float");
    return index < 0 ? 0.0f : playback_.values[static_cast<std::size_t>(index)].number;
}

void Animator::setFloat(std::string_view name, float value) {
    const int index = findParameter(name, &isFloat, "a float");
    if (index >= 0) {
        playback_.values[static_cast<std::size_t>(index)].number = value;
        // A direct set is a jump, so the speed gathered by earlier damped calls is dropped;
        // otherwise the next damped call would carry on with it.
        playback_.dampVelocity[static_cast<std::size_t>(index)] = 0.0f;
    }
}

// Moves the parameter part of the way to the value at each call, so it is meant to be called frame
// after frame. The speed between calls is kept per parameter in dampVelocity.
void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int index = findParameter(name, &isFloat, "a float");
    if (index >= 0) {
        const auto i = static_cast<std::size_t>(index);
        playback_.values[i].number = mathf::smoothDamp(
            playback_.values[i].number, value, playback_.dampVelocity[i], dampTime, deltaTime);
    }
}

int Animator::getInt(std::string_view name) const {
    const int index = findParameter(name, &isInt, "an int");
    return index < 0 ? 0 : playback_.values[static_cast<std::size_t>(index)].integer;
}

void Animator::setInt(std::string_view name, int value) {
    const int index = findParameter(name, &isInt, "an int");
    if (index >= 0) {
        playback_.values[static_cast<std::size_t>(index)].integer = value;
    }
}

bool Animator::getBool(std::string_view name) const {
    const int index = findParameter(name, &isFlag, "a bool or trigger");
    return index >= 0 && playback_.values[static_cast<std::size_t>(index)].flag;
}

void Animator::setBool(std::string_view name, bool value) {
    const int index = findParameter(name, &isBool, "a bool");
    if (index >= 0) {
        playback_.values[static_cast<std::size_t>(index)].flag = value;
    }
}

// The flag stays up until a transition that has it among its conditions starts, or until
// resetTrigger(). Setting it twice before then counts once.
void Animator::setTrigger(std::string_view name) {
    const int index = findParameter(name, &isTrigger, "a trigger");
    if (index >= 0) {
        playback_.values[static_cast<std::size_t>(index)].flag = true;
    }
}

void Animator::resetTrigger(std::string_view name) {
    const int index = findParameter(name, &isTrigger, "a trigger");
    if (index >= 0) {
        playback_.values[static_cast<std::size_t>(index)].flag = false;
    }
}

// Layers and states.

int Animator::layerIndex(std::string_view name) const {
    // The first layer of that name is taken. The -1 for none can be passed on to the other layer
    // functions, which treat it as out of range.
    for (std::size_t i = 0; i < playback_.layers.size(); ++i) {
        if (playback_.compiled->layers[i].source->name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float Animator::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount()
               ? playback_.layers[static_cast<std::size_t>(layer)].weight
               : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) {
        // The range 0 to 1 matters to samplePose(), which uses the weight as the fraction by which
        // the layer replaces the pose of the layers before it.
        playback_.layers[static_cast<std::size_t>(layer)].weight = mathf::clamp01(weight);
    }
}

// Slot 0 is the state being played or left, slot 1 the one being blended in. The caller must pass
// a valid layer; a slot without a state returns with just the layer filled in.
AnimatorStateInfo Animator::infoFor(int layer, int slot) const {
    AnimatorStateInfo info;
    info.layer = layer;
    const LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
    const StatePlay& play = slot == 0 ? played.current : played.next;
    if (play.state < 0) {
        return info;
    }
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(play.state)];
    const detail::CompiledLayer& owner =
        playback_.compiled->layers[static_cast<std::size_t>(layer)];
    info.name = state.source->name;
    // States are numbered across the whole controller inside, but reported within their layer:
    // state 7 in a layer whose first state is 5 comes out as 2.
    info.state = play.state - owner.firstState;
    info.normalizedTime = static_cast<float>(play.time);
    info.speed = stateSpeed(play.state);
    info.loop = state.loop;
    // The length is the weighted mean of the clip lengths, by the weights of the latest step. A
    // state without motions counts as one second, as it does in advance().
    info.length = state.motionCount > 0 ? 0.0f : 1.0f;
    const float* weights = weightsOf(layer, slot);
    for (int m = 0; m < state.motionCount; ++m) {
        const auto& motion =
            playback_.compiled->motions[static_cast<std::size_t>(state.firstMotion + m)];
        info.length += weights[m] * motion.clip->length;
    }
    return info;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) {
        return {};
    }
    return infoFor(layer, 0);
}

AnimatorStateInfo Animator::nextStateInfo(int layer) const {
    // The next slot has a meaning during a transition alone, so outside one the result carries
    // nothing but the layer number.
    if (!isInTransition(layer)) {
        AnimatorStateInfo none;
        none.layer = layer;
        return none;
    }
    return infoFor(layer, 1);
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() &&
           playback_.layers[static_cast<std::size_t>(layer)].transition >= 0;
}

// Only leaves a request, which stepLayer() carries out when it next reaches the layer. That lets a
// behaviour call this in the middle of a step without replacing the state it is being told about.
// A second request before then overwrites the first.
void Animator::play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= layerCount()) {
        Log::warning(fmt::format("animator on \"{}\": no layer {}", object().name(), layer));
        return;
    }
    const detail::CompiledLayer& owner =
        playback_.compiled->layers[static_cast<std::size_t>(layer)];
    for (int s = 0; s < owner.stateCount; ++s) {
        if (playback_.compiled->states[static_cast<std::size_t>(owner.firstState + s)]
                .source->name == stateName) {
            LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
            // Kept as a controller-wide index, the form that StatePlay uses, not as the number
            // within the layer.
            played.pendingState = owner.firstState + s;
            played.pendingTime = normalizedTime;
            return;
        }
    }
    Log::warning(fmt::format("animator on \"{}\": no state \"{}\" in layer {}", object().name(),
                             stateName, layer));
}

// World movement of the last pass per second of frame time. The divisor is the time before speed_
// is applied, so faster playback shows up as a higher velocity; a frame time of zero gives zero.
Vector3 Animator::velocity() const {
    return playback_.lastDeltaTime > 0.0f ? playback_.deltaPosition / playback_.lastDeltaTime
                                          : Vector3::zero();
}

// Evaluation.

void Animator::evaluate(float deltaTime) {
    // Clearing the deltas keeps the movement of a controller that has been taken away from being
    // reported again.
    if (!playback_.compiled) {
        playback_.deltaPosition = Vector3::zero();
        playback_.deltaRotation = Quaternion::identity();
        return;
    }
    if (!playback_.bonesBound) {
        bindBones();
    }
    // A behaviour may swap the controller; the one being played lives until the pass is over.
    const std::shared_ptr<const AnimatorController> playing = controller_.shared();
    playback_.evaluating = true;
    // Steps run on scaled time: a frame of 0.02 s at speed 1.5 advances the states and blends by
    // 0.03 s.
    const float step = deltaTime * speed_;
    playback_.lastDeltaTime = deltaTime;
    for (int layer = 0; layer < layerCount(); ++layer) {
        stepLayer(layer, step);
    }
    // Sampling waits until the last layer has been stepped, so a layer weight that a behaviour
    // changes on the way shows in this frame's pose.
    samplePose();
    // Cleared before the root motion receivers are called: a controller set by one of them is
    // prepared at once, since no layer is being stepped any more.
    playback_.evaluating = false;
    applyRootMotionStep();
    // A swapped controller is just prepared here. The next pass binds its bones and enters its
    // default states.
    if (playback_.controllerChanged) {
        playback_.controllerChanged = false;
        prepare();
    } else if (!playback_.bonesBound) {
        bindBones();  // asked for during the evaluation
    }
}

// Rows run layer by layer with two slots each: layer 2, slot 1 is row 5, which at 4 floats per row
// begins at 20. The pointer holds until prepare() resizes the storage.
float* Animator::weightsOf(int layer, int slot) {
    const auto stride = static_cast<std::size_t>(playback_.compiled->maxMotionsPerState);
    const auto row = static_cast<std::size_t>(layer) * 2 + static_cast<std::size_t>(slot);
    return playback_.blendWeights.data() + row * stride;
}

// The cast just reuses the index arithmetic; nothing is written through it.
const float* Animator::weightsOf(int layer, int slot) const {
    return const_cast<Animator*>(this)->weightsOf(layer, slot);
}

// The authored speed times the speed parameter, if the state has one: 1.5 with a parameter of 2
// gives 3. Zero holds the state, and a negative product runs its time backwards.
float Animator::stateSpeed(int state) const {
    const detail::CompiledState& compiled =
        playback_.compiled->states[static_cast<std::size_t>(state)];
    const float multiplier =
        compiled.speedParameter >= 0
            ? playback_.values[static_cast<std::size_t>(compiled.speedParameter)].number
            : 1.0f;
    return compiled.source->speed * multiplier;
}

// Gradient-band interpolation: each motion's weight falls off linearly towards every other
// motion's position; the weights are then normalised.
void Animator::computeBlendWeights(int stateIndex, float* weights) const {
    // The caller's array needs room for motionCount floats. The weights written add up to 1, apart
    // from rounding; a state without motions writes nothing.
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(stateIndex)];
    const int count = state.motionCount;
    if (count == 0) {
        return;
    }
    // A single motion, or a state without a blend parameter, gives full weight to the first
    // motion.
    if (count == 1 || state.blendX < 0) {
        std::fill(weights, weights + count, 0.0f);
        weights[0] = 1.0f;
        return;
    }
    // A blend over one parameter is treated as a blend in the plane with y held at 0.
    const Vector2 point{
        playback_.values[static_cast<std::size_t>(state.blendX)].number,
        state.blendY >= 0 ? playback_.values[static_cast<std::size_t>(state.blendY)].number : 0.0f};
    const auto positionOf = [&](int m) {
        return playback_.compiled->motions[static_cast<std::size_t>(state.firstMotion + m)]
            .position;
    };
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector2 from = positionOf(i);
        float weight = 1.0f;
        // Motions at x = 0, 1 and 3 with the parameter at 1.5: the first falls below zero against
        // the second and gets 0; the second gets 1 - 1/4 = 0.75 against the third; the third gets
        // 1 - 3/4 = 0.25 against the second. The smallest value over the other motions counts, so
        // the loop can stop once it reaches zero.
        for (int j = 0; j < count && weight > 0.0f; ++j) {
            const Vector2 edge = positionOf(j) - from;
            const float lengthSquared = Vector2::dot(edge, edge);
            // Motions at the same position give no direction to fall off in, and the division
            // would be by zero. They come out with equal weights and share the place.
            if (j == i || lengthSquared <= 1e-12f) {
                continue;
            }
            weight = std::min(weight, 1.0f - Vector2::dot(point - from, edge) / lengthSquared);
        }
        weights[i] = std::max(0.0f, weight);
        total += weights[i];
    }
    if (total > 0.0f) {
        for (int i = 0; i < count; ++i) {
            weights[i] /= total;
        }
        return;
    }
    // With no weight left there is nothing to normalise, so the nearest motion plays alone; on a
    // tie the lower index is kept.
    int nearest = 0;
    for (int i = 1; i < count; ++i) {
        if ((positionOf(i) - point).sqrMagnitude() < (positionOf(nearest) - point).sqrMagnitude()) {
            nearest = i;
        }
    }
    std::fill(weights, weights + count, 0.0f);
    weights[nearest] = 1.0f;
}

void Animator::advance(int layer, int slot, StatePlay& play, float deltaTime) {
    // The state has now lived through a step, so stepLayer() may send it updates.
    play.fresh = false;
    float* weights = weightsOf(layer, slot);
    computeBlendWeights(play.state, weights);
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(play.state)];
    // Weights come first because the length depends on them: clips of 2 s and 1 s at 0.25 and 0.75
    // make 1.25 s, so a step of 0.1 s adds 0.08 to the normalised time. Blended clips thus stay at
    // the same fraction of their length.
    float length = 0.0f;
    for (int m = 0; m < state.motionCount; ++m) {
        length += weights[m] *
                  playback_.compiled->motions[static_cast<std::size_t>(state.firstMotion + m)]
                      .clip->length;
    }
    // With a length of one second, the normalised time of an empty state counts plain seconds, so
    // exit times still work on it.
    if (state.motionCount == 0) {
        length = 1.0f;
    }
    // Exit times and root motion both need where the step began. The time is not wrapped here, so
    // its whole part counts the loops played.
    play.previous = play.time;
    const double step = static_cast<double>(deltaTime * stateSpeed(play.state)) /
                        static_cast<double>(std::max(length, MIN_LENGTH));
    // A speed parameter set to something absurd holds the state rather than carry its time
    // beyond the numbers, where every later lookup would be lost.
    if (std::isfinite(play.time + step)) {
        play.time += step;
    }
}

// The conditions must hold together; a transition without conditions passes and is left to its
// exit time.
bool Animator::conditionsHold(int transition) const {
    const detail::CompiledTransition& compiled =
        playback_.compiled->transitions[static_cast<std::size_t>(transition)];
    for (int c = 0; c < compiled.conditionCount; ++c) {
        const detail::CompiledCondition& condition =
            playback_.compiled->conditions[static_cast<std::size_t>(compiled.firstCondition + c)];
        const auto p = static_cast<std::size_t>(condition.parameter);
        const ParameterValue& value = playback_.values[p];
        const bool isInteger = playback_.compiled->parameters[p].type == Type::Int;
        // Greater and Less serve ints and floats alike, so an int is converted for them. Equals
        // and NotEqual use the integer member alone.
        const float number = isInteger ? static_cast<float>(value.integer) : value.number;
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::Greater:
                holds = number > condition.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < condition.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is a float, rounded to the nearest whole number: 2.9999 matches 3,
                // where cutting off the fraction would give 2.
                holds = value.integer == static_cast<int>(std::lround(condition.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                holds = value.integer != static_cast<int>(std::lround(condition.threshold));
                break;
            case AnimatorConditionMode::If:
                holds = value.flag;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !value.flag;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// Exit times below 1 on a looping state come round once per loop; others hold from then on.
bool Animator::exitTimeReached(int transition, const StatePlay& source) const {
    const detail::CompiledTransition& compiled =
        playback_.compiled->transitions[static_cast<std::size_t>(transition)];
    // Without an exit time the conditions alone decide.
    if (!compiled.hasExitTime) {
        return true;
    }
    const double exit = compiled.exitTime;
    const bool loops = playback_.compiled->states[static_cast<std::size_t>(source.state)].loop;
    const double now = source.time + TIME_TOLERANCE;
    // The tolerance is added to both ends of the step. Added to the later one alone, a mark
    // reached by rounding could count in two steps running.
    const double before = source.previous + TIME_TOLERANCE;
    // At 1 or more the exit time counts whole loops as well: 2.5 is reached after two and a half.
    if (!loops || exit >= 1.0) {
        return now >= exit;
    }
    // True in the step that crosses the mark. With an exit time of 0.9, going from 1.85 to 1.95
    // gives 1 against 0 and passes; from 1.95 to 2.05 gives 1 against 1 and does not. Other
    // conditions must hold in that same step, or wait for the next loop.
    return std::floor(now - exit) > std::floor(before - exit);
}

// The first match wins, so list order is priority, and transitions from any state come before the
// state's own. Returns a controller-wide transition index, or -1.
int Animator::findTransition(int layer, const StatePlay& source, bool anyStateOnly) const {
    const detail::CompiledLayer& owner =
        playback_.compiled->layers[static_cast<std::size_t>(layer)];
    for (int t = 0; t < owner.anyTransitionCount; ++t) {
        const int index = owner.firstAnyTransition + t;
        const detail::CompiledTransition& transition =
            playback_.compiled->transitions[static_cast<std::size_t>(index)];
        // Without this check, a lasting condition such as a bool would start the state again and
        // again while it is already playing. The target is numbered within the layer, hence the
        // added firstState.
        if (!transition.canTransitionToSelf &&
            owner.firstState + transition.target == source.state) {
            continue;
        }
        if (conditionsHold(index) && exitTimeReached(index, source)) {
            return index;
        }
    }
    // Asked for during a blend, when the state's own transitions have to wait.
    if (anyStateOnly) {
        return -1;
    }
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(source.state)];
    for (int t = 0; t < state.transitionCount; ++t) {
        const int index = state.firstTransition + t;
        if (conditionsHold(index) && exitTimeReached(index, source)) {
            return index;
        }
    }
    return -1;
}

void Animator::startTransition(int layer, int transition) {
    const detail::CompiledTransition& compiled =
        playback_.compiled->transitions[static_cast<std::size_t>(transition)];
    // The triggers that let it through are used up.
    for (int c = 0; c < compiled.conditionCount; ++c) {
        const auto p = static_cast<std::size_t>(
            playback_.compiled->conditions[static_cast<std::size_t>(compiled.firstCondition + c)]
                .parameter);
        // Bools keep their value. Parameters are shared between layers, so a trigger used up here
        // is already down for the layers stepped after this one.
        if (playback_.compiled->parameters[p].type == Type::Trigger) {
            playback_.values[p].flag = false;
        }
    }
    LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
    const detail::CompiledLayer& owner =
        playback_.compiled->layers[static_cast<std::size_t>(layer)];
    // Time and previous time both begin at the offset, so root motion does not see a jump from 0
    // to it. The last member marks the state as fresh, which holds back its update in this step.
    played.next = {owner.firstState + compiled.target, compiled.offset, compiled.offset, true};
    played.transition = transition;
    played.elapsed = 0.0f;
    played.duration = compiled.duration;
    // Needed before the notification, whose info takes the state's length from these weights.
    computeBlendWeights(played.next.state, weightsOf(layer, 1));
    notify(layer, Notification::Enter, 1);
    // An instant transition ends within the same step, so the new state's enter comes before the
    // old state's exit. The order is the same for a blend, with the frames of the blend in
    // between.
    if (played.duration <= 0.0f) {
        completeTransition(layer);
    }
}

void Animator::completeTransition(int layer) {
    // Sent first, while slot 0 still holds the state that is being left.
    notify(layer, Notification::Exit, 0);
    LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
    played.current = played.next;
    played.next = {};
    played.transition = -1;
    // The weights must move along with the state: samplePose() reads row 0 later in this pass, and
    // without the copy it would apply the old state's weights to the new state's motions.
    std::copy_n(weightsOf(layer, 1), playback_.compiled->maxMotionsPerState, weightsOf(layer, 0));
}

void Animator::stepLayer(int layer, float deltaTime) {
    LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
    const detail::CompiledLayer& owner =
        playback_.compiled->layers[static_cast<std::size_t>(layer)];
    // With no default state the layer enters nothing, and samplePose() passes over it.
    if (owner.defaultState < 0) {
        return;
    }
    // A request from play() goes ahead of the normal step and cuts off a running blend, so both of
    // its states are told to exit.
    if (played.pendingState >= 0) {
        const int target = played.pendingState;
        const double time = played.pendingTime;
        // Cleared before the notifications, so that a play() called from an exit or enter handler
        // is kept for the next pass and not wiped.
        played.pendingState = -1;
        if (played.entered) {
            notify(layer, Notification::Exit, 0);
            if (played.transition >= 0) {
                notify(layer, Notification::Exit, 1);
            }
        }
        // Equal times mean no root motion for the jump. The return below skips the advance, so the
        // state shows this frame at exactly the requested time.
        played.current = {target, time, time, true};
        played.next = {};
        played.transition = -1;
        played.entered = true;
        computeBlendWeights(played.current.state, weightsOf(layer, 0));
        notify(layer, Notification::Enter, 0);
        return;
    }
    // The first step enters the default state at time 0 whatever the frame time, so the opening
    // pose is not skipped.
    if (!played.entered) {
        played.entered = true;
        played.current = {owner.firstState + owner.defaultState, 0.0, 0.0, true};
        computeBlendWeights(played.current.state, weightsOf(layer, 0));
        notify(layer, Notification::Enter, 0);
        return;
    }

    // During a blend both states keep running, each at its own speed and length.
    advance(layer, 0, played.current, deltaTime);
    if (played.transition >= 0) {
        advance(layer, 1, played.next, deltaTime);
        // The blend itself runs on the animator's scaled time in seconds, independent of the
        // speeds of its two states.
        played.elapsed += deltaTime;
        // Only transitions from any state interrupt a blend; it completes first.
        const int interruption = findTransition(layer, played.next, true);
        if (interruption >= 0) {
            // Completing first makes the blended-in state the current one, which is the state the
            // new transition leaves and whose exit it will later send. The pose goes to that state
            // in full, wherever the blend stood.
            completeTransition(layer);
            startTransition(layer, interruption);
        } else if (played.elapsed + TIME_TOLERANCE >= played.duration) {
            completeTransition(layer);
        }
    } else {
        const int transition = findTransition(layer, played.current, false);
        if (transition >= 0) {
            startTransition(layer, transition);
        }
    }
    // A state entered in this step has had its enter and gets its first update in the next one.
    // One that was blended in over earlier steps is no longer fresh and is updated even in the
    // step that completes it.
    if (played.current.state >= 0 && !played.current.fresh) {
        notify(layer, Notification::Update, 0);
    }
    if (played.transition >= 0 && !played.next.fresh) {
        notify(layer, Notification::Update, 1);
    }
}

// Calls the behaviours of the state in that slot, in their listed order. The slot must hold a
// state.
void Animator::notify(int layer, Notification kind, int slot) {
    const LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
    const int stateIndex = slot == 0 ? played.current.state : played.next.state;
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(stateIndex)];
    if (state.behaviourCount == 0) {
        return;
    }
    // Taken once, so the behaviours of the state see the same figures even if one of them changes
    // a parameter.
    const AnimatorStateInfo info = infoFor(layer, slot);
    for (int b = 0; b < state.behaviourCount; ++b) {
        const auto entry = static_cast<std::size_t>(state.firstBehaviour + b);
        // Two lookups: the state's entries are indices into the animator's own copies, so entries
        // with the same index reach the same object.
        StateBehaviour* behaviour =
            playback_
                .behaviours[static_cast<std::size_t>(playback_.compiled->stateBehaviours[entry])]
                .get();
        if (!behaviour) {
            continue;
        }
        switch (kind) {
            case Notification::Enter:
                behaviour->onStateEnter(*this, info);
                break;
            case Notification::Update:
                behaviour->onStateUpdate(*this, info);
                break;
            case Notification::Exit:
                behaviour->onStateExit(*this, info);
                break;
        }
    }
}

// Pose.

void Animator::addState(int layer, int slot, const StatePlay& play, float weight, bool rootMotion) {
    // Adds one state's motions to the sums of the layer being sampled. At the start of a blend the
    // next state has weight 0 and ends here.
    if (play.state < 0 || weight <= 0.0f) {
        return;
    }
    const detail::CompiledState& state =
        playback_.compiled->states[static_cast<std::size_t>(play.state)];
    const float* weights = weightsOf(layer, slot);
    for (int m = 0; m < state.motionCount; ++m) {
        // The state's part of the blend times the motion's part of the state: 0.4 and 0.75 give
        // 0.3.
        const float share = weight * weights[m];
        if (share <= 0.0f) {
            continue;
        }
        const detail::CompiledMotion& motion =
            playback_.compiled->motions[static_cast<std::size_t>(state.firstMotion + m)];
        const AnimationClip& clip = *motion.clip;
        const float time = clip.clipTime(play.time);
        for (std::size_t c = 0; c < clip.curves.size(); ++c) {
            const BoneCurve& curve = clip.curves[c];
            // Curve numbers belong to one clip; the slot table turns them into the bone index that
            // sums, pose and bones share.
            PoseSum& sum = playback_.sums[static_cast<std::size_t>(
                playback_.compiled
                    ->curveSlots[static_cast<std::size_t>(motion.firstCurveSlot) + c])];
            // The root curve is sampled with its extracted movement removed, since that movement
            // goes to the object instead and would otherwise show twice.
            const bool root = static_cast<int>(c) == motion.rootCurve;
            if (curve.hasPositions()) {
                const Vector3 position = root ? clip.pinnedRootPosition(motion.rootCurve, time)
                                              : curve.samplePosition(time);
                sum.position += position * share;
                // Each channel has its own weight because a clip may animate a bone's rotation and
                // leave its position out; the mean is then taken over the clips that have the
                // channel.
                sum.positionWeight += share;
            }
            if (curve.hasRotations()) {
                const Quaternion rotation = root ? clip.pinnedRootRotation(motion.rootCurve, time)
                                                 : curve.sampleRotation(time);
                Vector4 q{rotation.x, rotation.y, rotation.z, rotation.w};
                // A quaternion and its negative are the same rotation, but added together they
                // cancel out. Flipping to the side of the running sum keeps the weighted sum
                // meaningful.
                if (Vector4::dot(q, sum.rotation) < 0.0f) {
                    q = -q;
                }
                sum.rotation += q * share;
                sum.rotationWeight += share;
            }
            if (curve.hasScales()) {
                sum.scale += curve.sampleScale(time) * share;
                sum.scaleWeight += share;
            }
        }
        // The difference over this step, by times that count whole loops: a clip moving evenly by
        // 2 units per loop gives 2.1 - 1.9 = 0.2 from 0.95 to 1.05, with no jump back at the wrap.
        if (rootMotion && motion.rootCurve >= 0) {
            playback_.rootOffset += (clip.rootOffset(motion.rootCurve, play.time) -
                                     clip.rootOffset(motion.rootCurve, play.previous)) *
                                    share;
            playback_.rootTurn += (clip.rootTurn(motion.rootCurve, play.time) -
                                   clip.rootTurn(motion.rootCurve, play.previous)) *
                                  share;
        }
    }
}

void Animator::samplePose() {
    const std::size_t boneTotal = playback_.pose.size();
    // Starting from the rest pose means that a bone no layer touches in this pass returns to it
    // and does not keep last frame's value.
    std::copy(playback_.defaults.begin(), playback_.defaults.end(), playback_.pose.begin());
    playback_.rootOffset = Vector3::zero();
    playback_.rootTurn = 0.0f;
    for (int layer = 0; layer < layerCount(); ++layer) {
        const LayerPlay& played = playback_.layers[static_cast<std::size_t>(layer)];
        // The base layer counts in full; later layers are laid over the result in order, by their
        // weight.
        const float layerWeight = layer == 0 ? 1.0f : played.weight;
        if (layerWeight <= 0.0f || played.current.state < 0) {
            continue;
        }
        // Sums belong to one layer: its states are averaged together before the result is laid
        // over the pose so far.
        std::fill(playback_.sums.begin(), playback_.sums.end(), PoseSum{});
        // 0.1 s into a transition of 0.4 s gives 0.25, so the current state is added with 0.75 and
        // the next with 0.25.
        const float blend =
            played.transition >= 0
                ? (played.duration > 0.0f ? mathf::clamp01(played.elapsed / played.duration) : 1.0f)
                : 0.0f;
        // Root motion is taken from layer 0 alone.
        addState(layer, 0, played.current, 1.0f - blend, layer == 0);
        if (played.transition >= 0) {
            addState(layer, 1, played.next, blend, layer == 0);
        }
        const std::vector<std::uint8_t>& mask =
            playback_.compiled->layers[static_cast<std::size_t>(layer)].mask;
        for (std::size_t i = 0; i < boneTotal; ++i) {
            // A bone outside the layer's mask keeps what the earlier layers gave it.
            if (!mask[i]) {
                continue;
            }
            const PoseSum& sum = playback_.sums[i];
            BonePose& out = playback_.pose[i];
            if (sum.positionWeight > 0.0f) {
                // Dividing gives the mean of the clips that have this channel; their total weight
                // then says how far the bone follows it. If just the outgoing state at 0.75 moves
                // the bone, it goes three quarters of the way from the pose so far to that mean.
                const Vector3 value = sum.position / sum.positionWeight;
                const float amount = layerWeight * std::min(1.0f, sum.positionWeight);
                out.position = amount >= 1.0f ? value : Vector3::lerp(out.position, value, amount);
            }
            if (sum.rotationWeight > 0.0f) {
                // No division by the weight is needed, since normalising brings the sum back to
                // unit length.
                const Quaternion value = pose::normalize(
                    {sum.rotation.x, sum.rotation.y, sum.rotation.z, sum.rotation.w});
                const float amount = layerWeight * std::min(1.0f, sum.rotationWeight);
                out.rotation = amount >= 1.0f ? value : pose::slerp(out.rotation, value, amount);
            }
            if (sum.scaleWeight > 0.0f) {
                const Vector3 value = sum.scale / sum.scaleWeight;
                const float amount = layerWeight * std::min(1.0f, sum.scaleWeight);
                out.scale = amount >= 1.0f ? value : Vector3::lerp(out.scale, value, amount);
            }
        }
    }
    for (std::size_t i = 0; i < boneTotal; ++i) {
        SceneObject* bone = playback_.bones[i].get();
        // No object of that name was found when binding.
        if (!bone) {
            continue;
        }
        // A channel whose flag is off is left as it stands in the scene, so other code can move it
        // freely.
        const detail::CompiledBone& channels = playback_.compiled->bones[i];
        Transform& placement = bone->transform();
        if (channels.position) {
            placement.setLocalPosition(playback_.pose[i].position);
        }
        if (channels.rotation) {
            placement.setLocalRotation(playback_.pose[i].rotation);
        }
        if (channels.scale) {
            placement.setLocalScale(playback_.pose[i].scale);
        }
    }
}

void Animator::applyRootMotionStep() {
    // The offset is in the object's own space and is turned into a world movement before the
    // object is rotated by this step's turn.
    playback_.deltaPosition = transform().transformVector(playback_.rootOffset);
    playback_.deltaRotation = Quaternion::angleAxis(playback_.rootTurn, Vector3::up());
    bool received = false;
    for (std::size_t i = 0; i < object().componentCount(); ++i) {
        Component& component = object().component(i);
        // A disabled receiver does not count and leaves the built-in motion in force.
        if (!component.isActiveAndEnabled()) {
            continue;
        }
        if (auto* receiver = dynamic_cast<RootMotionReceiver*>(&component)) {
            // Receivers sit on the animator's own object, and each enabled one is called. They
            // take over the movement: nothing is applied for them, even with applyRootMotion_ set.
            receiver->onAnimatorMove(*this);
            received = true;
        }
    }
    // With no receiver and the setting off, the object stays in place, but the deltas and
    // velocity() still report the movement.
    if (!received && applyRootMotion_) {
        applyBuiltinRootMotion();
    }
}

void Animator::applyBuiltinRootMotion() {
    Transform& placement = transform();
    // Multiplying on the right turns the object about its own up axis, so a tilted object keeps
    // its tilt.
    placement.setPositionAndRotation(placement.position() + playback_.deltaPosition,
                                     placement.rotation() * playback_.deltaRotation);
}

}  // namespace engine
