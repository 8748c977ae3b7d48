#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/state_behaviour.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/result.hpp"
#include "engine/math/vector.hpp"

namespace engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };

// A named value the game sets and transitions test. {"name", "type": "float" | "int" | "bool" |
// "trigger", "default": value}
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode : std::uint8_t { Greater, Less, Equals, NotEqual, If, IfNot };

// greater / less: float or int against the threshold; equals / notEqual: int against the
// threshold; if / ifNot: a bool, or a trigger that is set.
struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    static void describe(FieldSetBuilder<AnimatorCondition>& type);
};

// A way from one state to another: taken when all conditions hold and, with an exit time, once the
// source's normalised time has reached exitTime (on each loop for exit times below 1). The two
// states blend over `duration` seconds; the target starts at normalised time `offset`. Triggers in
// the conditions are consumed when the transition is taken.
struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.1f;
    float offset = 0.0f;
    // Only for transitions from any state: whether it may restart the state it leads to.
    bool canTransitionToSelf = false;

    static void describe(FieldSetBuilder<AnimatorTransition>& type);
};

// One clip of a blend, placed at a point of the blend's parameter plane.
struct BlendMotion {
    AssetRef<const AnimationClip> clip;
    Vector2 position;

    static void describe(FieldSetBuilder<BlendMotion>& type);
};

// Clips blended by where the float parameters x and y (y optional, for a line) lie among their
// positions (gradient-band interpolation). All clips share the state's normalised time.
struct BlendTree {
    std::string x;
    std::string y;
    std::vector<BlendMotion> motions;

    static void describe(FieldSetBuilder<BlendTree>& type);
};

// A behaviour entry of a state or group: {"type": "Attack", "fields": {...}}. The controller keeps
// the prototype it read; each animator plays with its own copy.
struct StateBehaviourEntry {
    std::string type;
    std::shared_ptr<const StateBehaviour> prototype;
};

// A state plays one clip or one blend (or nothing) at speed × the speed parameter's value.
struct AnimatorState {
    std::string name;
    AssetRef<const AnimationClip> clip;
    BlendTree blend;
    float speed = 1.0f;
    std::string speedParameter;
    std::string group;  // the layer's group whose behaviours also run for this state
    std::string tag;
    std::vector<StateBehaviourEntry> behaviours;
    std::vector<AnimatorTransition> transitions;

    static void describe(FieldSetBuilder<AnimatorState>& type);
};

// Behaviours shared by several states: one copy per animator, called for each member state.
struct AnimatorStateGroup {
    std::string name;
    std::vector<StateBehaviourEntry> behaviours;

    static void describe(FieldSetBuilder<AnimatorStateGroup>& type);
};

// A state machine. Layers after the first override the ones before on the bones of their mask
// (all bones when the mask is empty), by their weight.
struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    std::vector<std::string> mask;
    std::string defaultState;  // the first state when empty
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateGroup> groups;
    std::vector<AnimatorTransition> anyState;

    static void describe(FieldSetBuilder<AnimatorLayer>& type);
};

namespace detail {
struct CompiledController;
}

// Animator controller asset ("type": "AnimatorController"): parameters and layers of states.
// The description is plain data; loading resolves names into indices once (and refuses a file
// whose names do not resolve); a controller built in code resolves when first played, reporting
// bad names as errors then. Edit a controller before it is played.
class AnimatorController {
  public:
    AnimatorController() = default;
    // Shared, never copied: its resolved form is made once, for what it holds.
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorParameter* findParameter(std::string_view name) const;
    const AnimatorLayer* findLayer(std::string_view name) const;
    const AnimatorState* findState(std::string_view name, int layer = 0) const;

    // The resolved form animators play.
    const detail::CompiledController& compiled() const;
    // Problems found while resolving, each also logged once as an error.
    const std::vector<std::string>& errors() const;
    // Resolves every name now; an Error lists what does not resolve (a missing default state,
    // a transition to a state that does not exist, a condition on an unknown parameter). The
    // loader refuses such a controller whole rather than play it with parts dropped.
    Result<void> validate() const;

    static void describe(FieldSetBuilder<AnimatorController>& type);

  private:
    // Made on first use, or by validate.
    mutable std::shared_ptr<const detail::CompiledController> compiled_;
};

namespace detail {

struct CompiledCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct CompiledTransition {
    int target = -1;
    int firstCondition = 0;
    int conditionCount = 0;
    bool hasExitTime = false;
    bool canTransitionToSelf = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    float offset = 0.0f;
};

struct CompiledMotion {
    const AnimationClip* clip = nullptr;
    Vector2 position;
    int firstCurveSlot = 0;  // into curveSlots: the bone slot of each of the clip's curves
    int rootCurve = -1;
};

struct CompiledState {
    const AnimatorState* source = nullptr;
    int firstMotion = 0;
    int motionCount = 0;
    int blendX = -1;
    int blendY = -1;
    int speedParameter = -1;
    int firstTransition = 0;
    int transitionCount = 0;
    int firstBehaviour = 0;  // into stateBehaviours: behaviour instance indices
    int behaviourCount = 0;
    bool loop = false;
};

struct CompiledLayer {
    const AnimatorLayer* source = nullptr;
    int firstState = 0;
    int stateCount = 0;
    int defaultState = 0;  // index within the layer, -1 for a layer without states
    int firstAnyTransition = 0;
    int anyTransitionCount = 0;
    std::vector<std::uint8_t> mask;  // per bone slot
};

struct CompiledBone {
    std::string name;
    bool position = false;
    bool rotation = false;
    bool scale = false;
};

struct BehaviourPrototype {
    const StateBehaviour* prototype = nullptr;
    std::string type;
};

struct CompiledController {
    std::vector<AnimatorParameter> parameters;
    std::vector<std::pair<std::string_view, int>> parameterIndex;  // sorted by name
    std::vector<CompiledLayer> layers;
    std::vector<CompiledState> states;  // all layers, layer by layer
    std::vector<CompiledTransition> transitions;
    std::vector<CompiledCondition> conditions;
    std::vector<CompiledMotion> motions;
    std::vector<int> curveSlots;
    std::vector<CompiledBone> bones;
    std::vector<BehaviourPrototype> behaviours;  // one instance each per animator
    std::vector<int> stateBehaviours;
    int maxMotionsPerState = 0;
    std::vector<std::string> errors;

    int parameter(std::string_view name) const;
};

}  // namespace detail

}  // namespace engine
