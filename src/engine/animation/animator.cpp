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
bool isFlag(Type type) {
    return type == Type::Bool || type == Type::Trigger;
}

constexpr float MIN_LENGTH = 1e-4f;
// Frame times add up with rounding: a blend or exit time this close counts as reached.
constexpr double TIME_TOLERANCE = 1e-5;

}  // namespace

void Animator::describe(FieldSetBuilder<Animator>& type) {
    type.property("controller", &Animator::setControllerRef)
        .property("avatar", &Animator::setAvatarRef)
        .field("applyRootMotion", &Animator::applyRootMotion_)
        .field("speed", &Animator::speed_);
}

Animator::Animator(const Animator& other)
    : Component(other),
      controller_(other.controller_),
      avatar_(other.avatar_),
      applyRootMotion_(other.applyRootMotion_),
      speed_(other.speed_) {
    prepare();
}

Animator::~Animator() {
    AnimationSystem::remove(*this);
}

void Animator::onEnabled() {
    AnimationSystem::add(*this);
}

void Animator::onDisabled() {
    AnimationSystem::remove(*this);
}

void Animator::setControllerRef(AssetRef<const AnimatorController> controller) {
    setController(controller.shared());
}

void Animator::setAvatarRef(AssetRef<const Avatar> avatar) {
    setAvatar(avatar.shared());
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    if (evaluating_) {
        controllerChanged_ = true;  // a behaviour asked: the layers it runs in must stay put
        return;
    }
    prepare();
}

void Animator::setAvatar(std::shared_ptr<const Avatar> avatar) {
    avatar_ = std::move(avatar);
    bonesBound_ = false;
}

void Animator::rebind() {
    bonesBound_ = false;
    if (!evaluating_ && compiled_) {
        bindBones();
    }
}

void Animator::prepare() {
    compiled_ = controller_ ? &controller_->compiled() : nullptr;
    values_.clear();
    dampVelocity_.clear();
    layers_.clear();
    behaviours_.clear();
    bonesBound_ = false;
    if (!compiled_) {
        return;
    }
    for (const AnimatorParameter& parameter : compiled_->parameters) {
        values_.push_back({parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool});
    }
    dampVelocity_.assign(values_.size(), 0.0f);
    layers_.resize(compiled_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].weight = compiled_->layers[i].source->weight;
    }
    for (const detail::BehaviourPrototype& prototype : compiled_->behaviours) {
        std::unique_ptr<StateBehaviour> copy =
            prototype.prototype ? prototype.prototype->clone() : nullptr;
        if (!copy) {
            Log::errorf(
                "animator: the state behaviour \"{}\" cannot be copied; make it with "
                "StateBehaviour::make or register its type",
                prototype.type);
        }
        behaviours_.push_back(std::move(copy));
    }
    blendWeights_.assign(
        layers_.size() * 2 * static_cast<std::size_t>(compiled_->maxMotionsPerState), 0.0f);
}

void Animator::bindBones() {
    bonesBound_ = true;
    const std::size_t count = compiled_ ? compiled_->bones.size() : 0;
    bones_.assign(count, Ref<SceneObject>());
    defaults_.assign(count, BonePose{});
    pose_.assign(count, BonePose{});
    sums_.assign(count, PoseSum{});
    if (count == 0) {
        return;
    }
    // The first object of each name, depth first, below this object.
    std::size_t unbound = count;
    for (std::size_t c = 0; c < object().childCount() && unbound > 0; ++c) {
        object().child(c).forEachInHierarchy([&](SceneObject& candidate) {
            if (unbound == 0) {
                return;
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (!bones_[i] && compiled_->bones[i].name == candidate.name()) {
                    bones_[i] = &candidate;
                    --unbound;
                    break;
                }
            }
        });
    }
    for (std::size_t i = 0; i < count; ++i) {
        BonePose& rest = defaults_[i];
        const AvatarBone* avatarBone = avatar_ ? avatar_->find(compiled_->bones[i].name) : nullptr;
        if (avatarBone) {
            rest = {avatarBone->position, avatarBone->rotation, avatarBone->scale};
        } else if (SceneObject* bone = bones_[i].get()) {
            const Transform& placement = bone->transform();
            rest = {placement.localPosition(), placement.localRotation(), placement.localScale()};
        }
    }
}

std::string_view Animator::boneName(std::size_t index) const {
    return compiled_ && index < compiled_->bones.size()
               ? std::string_view(compiled_->bones[index].name)
               : std::string_view();
}

// Parameters.

int Animator::findParameter(std::string_view name, bool (*accepts)(AnimatorParameterType),
                            const char* expected) const {
    const int index = compiled_ ? compiled_->parameter(name) : -1;
    if (index < 0) {
        Log::warning(fmt::format("animator on \"{}\": no parameter \"{}\"", object().name(), name));
        return -1;
    }
    if (!accepts(compiled_->parameters[static_cast<std::size_t>(index)].type)) {
        Log::warning(fmt::format("animator on \"{}\": the parameter \"{}\" is not {}",
                                 object().name(), name, expected));
        return -1;
    }
    return index;
}

bool Animator::hasParameter(std::string_view name) const {
    return compiled_ && compiled_->parameter(name) >= 0;
}

float Animator::getFloat(std::string_view name) const {
    const int index = findParameter(name, &isFloat, "a float");
    return index < 0 ? 0.0f : values_[static_cast<std::size_t>(index)].number;
}

void Animator::setFloat(std::string_view name, float value) {
    const int index = findParameter(name, &isFloat, "a float");
    if (index >= 0) {
        values_[static_cast<std::size_t>(index)].number = value;
        dampVelocity_[static_cast<std::size_t>(index)] = 0.0f;
    }
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int index = findParameter(name, &isFloat, "a float");
    if (index >= 0) {
        const auto i = static_cast<std::size_t>(index);
        values_[i].number =
            mathf::smoothDamp(values_[i].number, value, dampVelocity_[i], dampTime, deltaTime);
    }
}

int Animator::getInt(std::string_view name) const {
    const int index = findParameter(name, &isInt, "an int");
    return index < 0 ? 0 : values_[static_cast<std::size_t>(index)].integer;
}

void Animator::setInt(std::string_view name, int value) {
    const int index = findParameter(name, &isInt, "an int");
    if (index >= 0) {
        values_[static_cast<std::size_t>(index)].integer = value;
    }
}

bool Animator::getBool(std::string_view name) const {
    const int index = findParameter(name, &isFlag, "a bool or trigger");
    return index >= 0 && values_[static_cast<std::size_t>(index)].flag;
}

void Animator::setBool(std::string_view name, bool value) {
    const int index = findParameter(name, &isBool, "a bool");
    if (index >= 0) {
        values_[static_cast<std::size_t>(index)].flag = value;
    }
}

void Animator::setTrigger(std::string_view name) {
    const int index = findParameter(name, &isTrigger, "a trigger");
    if (index >= 0) {
        values_[static_cast<std::size_t>(index)].flag = true;
    }
}

void Animator::resetTrigger(std::string_view name) {
    const int index = findParameter(name, &isTrigger, "a trigger");
    if (index >= 0) {
        values_[static_cast<std::size_t>(index)].flag = false;
    }
}

// Layers and states.

int Animator::layerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (compiled_->layers[i].source->name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float Animator::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].weight
                                              : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) {
        layers_[static_cast<std::size_t>(layer)].weight = mathf::clamp01(weight);
    }
}

AnimatorStateInfo Animator::infoFor(int layer, int slot) const {
    AnimatorStateInfo info;
    info.layer = layer;
    const LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
    const StatePlay& play = slot == 0 ? played.current : played.next;
    if (play.state < 0) {
        return info;
    }
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(play.state)];
    const detail::CompiledLayer& owner = compiled_->layers[static_cast<std::size_t>(layer)];
    info.name = state.source->name;
    info.state = play.state - owner.firstState;
    info.normalizedTime = static_cast<float>(play.time);
    info.speed = stateSpeed(play.state);
    info.loop = state.loop;
    info.length = state.motionCount > 0 ? 0.0f : 1.0f;
    const float* weights = weightsOf(layer, slot);
    for (int m = 0; m < state.motionCount; ++m) {
        const auto& motion = compiled_->motions[static_cast<std::size_t>(state.firstMotion + m)];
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
    if (!isInTransition(layer)) {
        AnimatorStateInfo none;
        none.layer = layer;
        return none;
    }
    return infoFor(layer, 1);
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() &&
           layers_[static_cast<std::size_t>(layer)].transition >= 0;
}

void Animator::play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= layerCount()) {
        Log::warning(fmt::format("animator on \"{}\": no layer {}", object().name(), layer));
        return;
    }
    const detail::CompiledLayer& owner = compiled_->layers[static_cast<std::size_t>(layer)];
    for (int s = 0; s < owner.stateCount; ++s) {
        if (compiled_->states[static_cast<std::size_t>(owner.firstState + s)].source->name ==
            stateName) {
            LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
            played.pendingState = owner.firstState + s;
            played.pendingTime = normalizedTime;
            return;
        }
    }
    Log::warning(fmt::format("animator on \"{}\": no state \"{}\" in layer {}", object().name(),
                             stateName, layer));
}

Vector3 Animator::velocity() const {
    return lastDeltaTime_ > 0.0f ? deltaPosition_ / lastDeltaTime_ : Vector3::zero();
}

// Evaluation.

void Animator::evaluate(float deltaTime) {
    if (!compiled_) {
        deltaPosition_ = Vector3::zero();
        deltaRotation_ = Quaternion::identity();
        return;
    }
    if (!bonesBound_) {
        bindBones();
    }
    // A behaviour may swap the controller; the one being played lives until the pass is over.
    const std::shared_ptr<const AnimatorController> playing = controller_;
    evaluating_ = true;
    const float step = deltaTime * speed_;
    lastDeltaTime_ = deltaTime;
    for (int layer = 0; layer < layerCount(); ++layer) {
        stepLayer(layer, step);
    }
    samplePose();
    evaluating_ = false;
    applyRootMotionStep();
    if (controllerChanged_) {
        controllerChanged_ = false;
        prepare();
    } else if (!bonesBound_) {
        bindBones();  // asked for during the evaluation
    }
}

float* Animator::weightsOf(int layer, int slot) {
    const auto stride = static_cast<std::size_t>(compiled_->maxMotionsPerState);
    const auto row = static_cast<std::size_t>(layer) * 2 + static_cast<std::size_t>(slot);
    return blendWeights_.data() + row * stride;
}

const float* Animator::weightsOf(int layer, int slot) const {
    return const_cast<Animator*>(this)->weightsOf(layer, slot);
}

float Animator::stateSpeed(int state) const {
    const detail::CompiledState& compiled = compiled_->states[static_cast<std::size_t>(state)];
    const float multiplier = compiled.speedParameter >= 0
                                 ? values_[static_cast<std::size_t>(compiled.speedParameter)].number
                                 : 1.0f;
    return compiled.source->speed * multiplier;
}

// Gradient-band interpolation: each motion's weight falls off linearly towards every other
// motion's position; the weights are then normalised.
void Animator::computeBlendWeights(int stateIndex, float* weights) const {
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(stateIndex)];
    const int count = state.motionCount;
    if (count == 0) {
        return;
    }
    if (count == 1 || state.blendX < 0) {
        std::fill(weights, weights + count, 0.0f);
        weights[0] = 1.0f;
        return;
    }
    const Vector2 point{
        values_[static_cast<std::size_t>(state.blendX)].number,
        state.blendY >= 0 ? values_[static_cast<std::size_t>(state.blendY)].number : 0.0f};
    const auto positionOf = [&](int m) {
        return compiled_->motions[static_cast<std::size_t>(state.firstMotion + m)].position;
    };
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector2 from = positionOf(i);
        float weight = 1.0f;
        for (int j = 0; j < count && weight > 0.0f; ++j) {
            const Vector2 edge = positionOf(j) - from;
            const float lengthSquared = Vector2::dot(edge, edge);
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
    play.fresh = false;
    float* weights = weightsOf(layer, slot);
    computeBlendWeights(play.state, weights);
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(play.state)];
    float length = 0.0f;
    for (int m = 0; m < state.motionCount; ++m) {
        length += weights[m] *
                  compiled_->motions[static_cast<std::size_t>(state.firstMotion + m)].clip->length;
    }
    if (state.motionCount == 0) {
        length = 1.0f;
    }
    play.previous = play.time;
    const double step = static_cast<double>(deltaTime * stateSpeed(play.state)) /
                        static_cast<double>(std::max(length, MIN_LENGTH));
    // A speed parameter set to something absurd holds the state rather than carry its time
    // beyond the numbers, where every later lookup would be lost.
    if (std::isfinite(play.time + step)) {
        play.time += step;
    }
}

bool Animator::conditionsHold(int transition) const {
    const detail::CompiledTransition& compiled =
        compiled_->transitions[static_cast<std::size_t>(transition)];
    for (int c = 0; c < compiled.conditionCount; ++c) {
        const detail::CompiledCondition& condition =
            compiled_->conditions[static_cast<std::size_t>(compiled.firstCondition + c)];
        const auto p = static_cast<std::size_t>(condition.parameter);
        const ParameterValue& value = values_[p];
        const bool isInteger = compiled_->parameters[p].type == Type::Int;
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
        compiled_->transitions[static_cast<std::size_t>(transition)];
    if (!compiled.hasExitTime) {
        return true;
    }
    const double exit = compiled.exitTime;
    const bool loops = compiled_->states[static_cast<std::size_t>(source.state)].loop;
    const double now = source.time + TIME_TOLERANCE;
    const double before = source.previous + TIME_TOLERANCE;
    if (!loops || exit >= 1.0) {
        return now >= exit;
    }
    return std::floor(now - exit) > std::floor(before - exit);
}

int Animator::findTransition(int layer, const StatePlay& source, bool anyStateOnly) const {
    const detail::CompiledLayer& owner = compiled_->layers[static_cast<std::size_t>(layer)];
    for (int t = 0; t < owner.anyTransitionCount; ++t) {
        const int index = owner.firstAnyTransition + t;
        const detail::CompiledTransition& transition =
            compiled_->transitions[static_cast<std::size_t>(index)];
        if (!transition.canTransitionToSelf &&
            owner.firstState + transition.target == source.state) {
            continue;
        }
        if (conditionsHold(index) && exitTimeReached(index, source)) {
            return index;
        }
    }
    if (anyStateOnly) {
        return -1;
    }
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(source.state)];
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
        compiled_->transitions[static_cast<std::size_t>(transition)];
    // The triggers that let it through are used up.
    for (int c = 0; c < compiled.conditionCount; ++c) {
        const auto p = static_cast<std::size_t>(
            compiled_->conditions[static_cast<std::size_t>(compiled.firstCondition + c)].parameter);
        if (compiled_->parameters[p].type == Type::Trigger) {
            values_[p].flag = false;
        }
    }
    LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
    const detail::CompiledLayer& owner = compiled_->layers[static_cast<std::size_t>(layer)];
    played.next = {owner.firstState + compiled.target, compiled.offset, compiled.offset, true};
    played.transition = transition;
    played.elapsed = 0.0f;
    played.duration = compiled.duration;
    computeBlendWeights(played.next.state, weightsOf(layer, 1));
    notify(layer, Notification::Enter, 1);
    if (played.duration <= 0.0f) {
        completeTransition(layer);
    }
}

void Animator::completeTransition(int layer) {
    notify(layer, Notification::Exit, 0);
    LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
    played.current = played.next;
    played.next = {};
    played.transition = -1;
    std::copy_n(weightsOf(layer, 1), compiled_->maxMotionsPerState, weightsOf(layer, 0));
}

void Animator::stepLayer(int layer, float deltaTime) {
    LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
    const detail::CompiledLayer& owner = compiled_->layers[static_cast<std::size_t>(layer)];
    if (owner.defaultState < 0) {
        return;
    }
    if (played.pendingState >= 0) {
        const int target = played.pendingState;
        const double time = played.pendingTime;
        played.pendingState = -1;
        if (played.entered) {
            notify(layer, Notification::Exit, 0);
            if (played.transition >= 0) {
                notify(layer, Notification::Exit, 1);
            }
        }
        played.current = {target, time, time, true};
        played.next = {};
        played.transition = -1;
        played.entered = true;
        computeBlendWeights(played.current.state, weightsOf(layer, 0));
        notify(layer, Notification::Enter, 0);
        return;
    }
    if (!played.entered) {
        played.entered = true;
        played.current = {owner.firstState + owner.defaultState, 0.0, 0.0, true};
        computeBlendWeights(played.current.state, weightsOf(layer, 0));
        notify(layer, Notification::Enter, 0);
        return;
    }

    advance(layer, 0, played.current, deltaTime);
    if (played.transition >= 0) {
        advance(layer, 1, played.next, deltaTime);
        played.elapsed += deltaTime;
        // Only transitions from any state interrupt a blend; it completes first.
        const int interruption = findTransition(layer, played.next, true);
        if (interruption >= 0) {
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
    if (played.current.state >= 0 && !played.current.fresh) {
        notify(layer, Notification::Update, 0);
    }
    if (played.transition >= 0 && !played.next.fresh) {
        notify(layer, Notification::Update, 1);
    }
}

void Animator::notify(int layer, Notification kind, int slot) {
    const LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
    const int stateIndex = slot == 0 ? played.current.state : played.next.state;
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(stateIndex)];
    if (state.behaviourCount == 0) {
        return;
    }
    const AnimatorStateInfo info = infoFor(layer, slot);
    for (int b = 0; b < state.behaviourCount; ++b) {
        const auto entry = static_cast<std::size_t>(state.firstBehaviour + b);
        StateBehaviour* behaviour =
            behaviours_[static_cast<std::size_t>(compiled_->stateBehaviours[entry])].get();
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
    if (play.state < 0 || weight <= 0.0f) {
        return;
    }
    const detail::CompiledState& state = compiled_->states[static_cast<std::size_t>(play.state)];
    const float* weights = weightsOf(layer, slot);
    for (int m = 0; m < state.motionCount; ++m) {
        const float share = weight * weights[m];
        if (share <= 0.0f) {
            continue;
        }
        const detail::CompiledMotion& motion =
            compiled_->motions[static_cast<std::size_t>(state.firstMotion + m)];
        const AnimationClip& clip = *motion.clip;
        const float time = clip.clipTime(play.time);
        for (std::size_t c = 0; c < clip.curves.size(); ++c) {
            const BoneCurve& curve = clip.curves[c];
            PoseSum& sum = sums_[static_cast<std::size_t>(
                compiled_->curveSlots[static_cast<std::size_t>(motion.firstCurveSlot) + c])];
            const bool root = static_cast<int>(c) == motion.rootCurve;
            if (curve.hasPositions()) {
                const Vector3 position = root ? clip.pinnedRootPosition(motion.rootCurve, time)
                                              : curve.samplePosition(time);
                sum.position += position * share;
                sum.positionWeight += share;
            }
            if (curve.hasRotations()) {
                const Quaternion rotation = root ? clip.pinnedRootRotation(motion.rootCurve, time)
                                                 : curve.sampleRotation(time);
                Vector4 q{rotation.x, rotation.y, rotation.z, rotation.w};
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
        if (rootMotion && motion.rootCurve >= 0) {
            rootOffset_ += (clip.rootOffset(motion.rootCurve, play.time) -
                            clip.rootOffset(motion.rootCurve, play.previous)) *
                           share;
            rootTurn_ += (clip.rootTurn(motion.rootCurve, play.time) -
                          clip.rootTurn(motion.rootCurve, play.previous)) *
                         share;
        }
    }
}

void Animator::samplePose() {
    const std::size_t boneTotal = pose_.size();
    std::copy(defaults_.begin(), defaults_.end(), pose_.begin());
    rootOffset_ = Vector3::zero();
    rootTurn_ = 0.0f;
    for (int layer = 0; layer < layerCount(); ++layer) {
        const LayerPlay& played = layers_[static_cast<std::size_t>(layer)];
        const float layerWeight = layer == 0 ? 1.0f : played.weight;
        if (layerWeight <= 0.0f || played.current.state < 0) {
            continue;
        }
        std::fill(sums_.begin(), sums_.end(), PoseSum{});
        const float blend =
            played.transition >= 0
                ? (played.duration > 0.0f ? mathf::clamp01(played.elapsed / played.duration) : 1.0f)
                : 0.0f;
        addState(layer, 0, played.current, 1.0f - blend, layer == 0);
        if (played.transition >= 0) {
            addState(layer, 1, played.next, blend, layer == 0);
        }
        const std::vector<std::uint8_t>& mask =
            compiled_->layers[static_cast<std::size_t>(layer)].mask;
        for (std::size_t i = 0; i < boneTotal; ++i) {
            if (!mask[i]) {
                continue;
            }
            const PoseSum& sum = sums_[i];
            BonePose& out = pose_[i];
            if (sum.positionWeight > 0.0f) {
                const Vector3 value = sum.position / sum.positionWeight;
                const float amount = layerWeight * std::min(1.0f, sum.positionWeight);
                out.position = amount >= 1.0f ? value : Vector3::lerp(out.position, value, amount);
            }
            if (sum.rotationWeight > 0.0f) {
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
        SceneObject* bone = bones_[i].get();
        if (!bone) {
            continue;
        }
        const detail::CompiledBone& channels = compiled_->bones[i];
        Transform& placement = bone->transform();
        if (channels.position) {
            placement.setLocalPosition(pose_[i].position);
        }
        if (channels.rotation) {
            placement.setLocalRotation(pose_[i].rotation);
        }
        if (channels.scale) {
            placement.setLocalScale(pose_[i].scale);
        }
    }
}

void Animator::applyRootMotionStep() {
    deltaPosition_ = transform().transformVector(rootOffset_);
    deltaRotation_ = Quaternion::angleAxis(rootTurn_, Vector3::up());
    bool received = false;
    for (std::size_t i = 0; i < object().componentCount(); ++i) {
        Component& component = object().component(i);
        if (!component.isActiveAndEnabled()) {
            continue;
        }
        if (auto* receiver = dynamic_cast<RootMotionReceiver*>(&component)) {
            receiver->onAnimatorMove(*this);
            received = true;
        }
    }
    if (!received && applyRootMotion_) {
        applyBuiltinRootMotion();
    }
}

void Animator::applyBuiltinRootMotion() {
    Transform& placement = transform();
    placement.setPositionAndRotation(placement.position() + deltaPosition_,
                                     placement.rotation() * deltaRotation_);
}

}  // namespace engine
