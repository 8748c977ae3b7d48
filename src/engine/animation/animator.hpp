#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/animation/state_behaviour.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class Animator;

// Implemented by a component that takes an animator's root motion itself, on the animator's
// object: when any such component is active, the animator calls each of them after evaluating
// instead of moving the object.
class RootMotionReceiver {
  public:
    virtual ~RootMotionReceiver() = default;
    virtual void onAnimatorMove(Animator& animator) = 0;
};

// Plays an animator controller on the bones below its object: parameters set by the game drive
// the states of each layer, the states' clips pose the bones (found by name among the object's
// descendants), and the base layer's root motion moves the object. Evaluated once per frame
// before late updates, by AnimationSystem.
//
// Content fields: "controller" (an AnimatorController path), "avatar" (an Avatar path),
// "applyRootMotion", "speed".
class Animator : public Component {
  public:
    Animator() = default;
    ~Animator() override;

    // Controller and rig. A new controller starts over: default parameters, default states.
    const std::shared_ptr<const AnimatorController>& controller() const {
        return controller_.shared();
    }
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const Avatar>& avatar() const { return avatar_.shared(); }
    // Another rig: bones are bound again, states and parameters kept.
    void setAvatar(std::shared_ptr<const Avatar> avatar);
    // Finds the bones again (after the skeleton below the object changed) and takes their rest
    // poses from the avatar, or else from the bones as they stand now.
    void rebind();

    // Parameters by name. Unknown names and wrong types are reported as warnings and ignored;
    // getters then give 0 or false.
    bool hasParameter(std::string_view name) const;
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    // Moves towards the value as a critically damped spring over about dampTime seconds;
    // call once per frame with the frame time.
    void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
    int getInt(std::string_view name) const;
    void setInt(std::string_view name, int value);
    // Bools, and triggers (set until a transition consumes them or resetTrigger).
    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    // Layers and states.
    int layerCount() const { return static_cast<int>(playback_.layers.size()); }
    int layerIndex(std::string_view name) const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    // The state being blended in; invalid outside transitions.
    AnimatorStateInfo nextStateInfo(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    // Switches to a state at the next evaluation, without blending.
    void play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    // Root motion of the last evaluation: the object's movement in world space, and its turn.
    bool applyRootMotion() const { return applyRootMotion_; }
    void setApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
    Vector3 deltaPosition() const { return playback_.deltaPosition; }
    Quaternion deltaRotation() const { return playback_.deltaRotation; }
    // deltaPosition over the frame time (zero for a zero frame time).
    Vector3 velocity() const;
    // Moves the object by this frame's root motion, as the animator does when no receiver
    // takes it.
    void applyBuiltinRootMotion();

    // This animator's copies of its controller's state behaviours, in the controller's order.
    template <class T>
    T* getBehaviour() const;
    template <class T>
    std::vector<T*> getBehaviours() const;

    // The bones the controller animates, as bound (null for a name without an object).
    std::size_t boneCount() const { return playback_.bones.size(); }
    SceneObject* bone(std::size_t index) const { return playback_.bones[index].get(); }
    std::string_view boneName(std::size_t index) const;

    // One step of the state machines and the pose (AnimationSystem calls it every frame).
    void evaluate(float deltaTime);

    // A copy plays the same controller from its start, with default parameters and state
    // behaviours of its own.
    void remapReferences(const CloneMap& map) override;

    static void describe(FieldSetBuilder<Animator>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class AnimationSystem;

    struct ParameterValue {
        float number = 0.0f;
        int integer = 0;
        bool flag = false;
    };
    struct StatePlay {
        int state = -1;  // into the compiled states of all layers
        double time = 0.0;
        double previous = 0.0;
        bool fresh = false;  // entered during this evaluation: no update call yet
    };
    struct LayerPlay {
        StatePlay current;
        StatePlay next;
        int transition = -1;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float weight = 1.0f;
        bool entered = false;
        int pendingState = -1;
        float pendingTime = 0.0f;
    };
    struct BonePose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
    };
    struct PoseSum {
        Vector3 position;
        Vector4 rotation;
        Vector3 scale;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        float scaleWeight = 0.0f;
    };

    void setControllerRef(AssetRef<const AnimatorController> controller);
    const AssetRef<const AnimatorController>& controllerRef() const { return controller_; }
    void setAvatarRef(AssetRef<const Avatar> avatar);
    const AssetRef<const Avatar>& avatarRef() const { return avatar_; }
    void prepare();
    void bindBones();
    int findParameter(std::string_view name, bool (*accepts)(AnimatorParameterType),
                      const char* expected) const;

    void stepLayer(int layer, float deltaTime);
    void advance(int layer, int slot, StatePlay& play, float deltaTime);
    float stateSpeed(int state) const;
    void computeBlendWeights(int state, float* weights) const;
    int findTransition(int layer, const StatePlay& source, bool anyStateOnly) const;
    bool conditionsHold(int transition) const;
    bool exitTimeReached(int transition, const StatePlay& source) const;
    void startTransition(int layer, int transition);
    void completeTransition(int layer);
    // Slot 0 is the layer's current state, slot 1 the one it blends into.
    AnimatorStateInfo infoFor(int layer, int slot) const;
    enum class Notification : std::uint8_t { Enter, Update, Exit };
    void notify(int layer, Notification kind, int slot);

    void samplePose();
    void addState(int layer, int slot, const StatePlay& play, float weight, bool rootMotion);
    float* weightsOf(int layer, int slot);
    const float* weightsOf(int layer, int slot) const;
    void applyRootMotionStep();

    // Authored.
    AssetRef<const AnimatorController> controller_;
    AssetRef<const Avatar> avatar_;
    bool applyRootMotion_ = false;
    float speed_ = 1.0f;

    // Played: a copy starts it afresh once its hierarchy exists (see remapReferences).
    struct Playback {
        const detail::CompiledController* compiled = nullptr;
        std::vector<ParameterValue> values;
        std::vector<float> dampVelocity;
        std::vector<LayerPlay> layers;
        std::vector<std::unique_ptr<StateBehaviour>> behaviours;
        std::vector<float> blendWeights;  // per layer, current and next state
        std::vector<Ref<SceneObject>> bones;
        std::vector<BonePose> defaults;
        std::vector<BonePose> pose;
        std::vector<PoseSum> sums;
        bool bonesBound = false;
        bool evaluating = false;
        bool controllerChanged = false;
        Vector3 rootOffset;
        float rootTurn = 0.0f;
        Vector3 deltaPosition;
        Quaternion deltaRotation;
        float lastDeltaTime = 0.0f;
        int systemSlot = -1;
    };
    Playback playback_;
};

template <class T>
T* Animator::getBehaviour() const {
    for (const auto& behaviour : playback_.behaviours) {
        if (auto* typed = dynamic_cast<T*>(behaviour.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Animator::getBehaviours() const {
    std::vector<T*> found;
    for (const auto& behaviour : playback_.behaviours) {
        if (auto* typed = dynamic_cast<T*>(behaviour.get())) {
            found.push_back(typed);
        }
    }
    return found;
}

}  // namespace engine
