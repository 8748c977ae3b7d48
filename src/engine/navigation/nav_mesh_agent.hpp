#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"
#include "engine/navigation/navigation_system.hpp"

namespace engine {

namespace detail {
class NavWorld;
}

// Walks its object over its scene's navigation mesh, as one agent of the scene's Detour crowd:
// agents steer around each other and never leave the mesh. It joins the crowd at the start of the
// next frame after it is enabled (or at once, when one of its queries needs it), at the mesh point
// nearest to its object.
class NavMeshAgent : public Component {
  public:
    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    // Metres per second, metres per second squared, degrees per second.
    float speed() const { return speed_; }
    void setSpeed(float speed);
    float acceleration() const { return acceleration_; }
    void setAcceleration(float acceleration);
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    // The agent's size for avoiding others (the mesh itself is made for its scene's settings).
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    // The agent stops once its remaining distance is within this.
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float distance) { stoppingDistance_ = distance; }

    // Heads for the mesh point nearest to `target`; the path is planned during the next update,
    // towards the nearest reachable point when the target cannot be reached. False, and the old
    // destination kept, when no mesh point is near the target or the agent is not on a mesh.
    bool setDestination(Vector3 target);
    // The snapped destination.
    Vector3 destination() const { return travel_.destination; }
    // Forgets the destination; the agent slows to a halt.
    void resetPath();

    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    // The corners of the current path from the agent's position to its end.
    std::vector<Vector3> pathCorners() const;
    // Along the path while one is pending (straight to the destination then); 0 without one.
    float remainingDistance() const;
    // The velocity the agent wants now: along its path at its speed, slowing near the end; zero
    // when stopped or arrived.
    Vector3 desiredVelocity() const;
    Vector3 velocity() const;

    // A stopped agent keeps its destination and path but slows to a halt and stays there.
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool stopped);
    // Whether the agent moves its object's position and turns it towards its velocity.
    bool updatePosition() const { return updatePosition_; }
    void setUpdatePosition(bool update) { updatePosition_ = update; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool update) { updateRotation_ = update; }

    // Moves the agent at once to the mesh point nearest to `position` and drops its path; false
    // when none is near.
    bool warp(Vector3 position);
    // The agent's simulated position (its object's too, when it updates the position).
    Vector3 nextPosition() const;
    bool isOnNavMesh() const;

    static void describe(FieldSetBuilder<NavMeshAgent>& type);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class NavigationSystem;
    friend class detail::NavWorld;

    // Joins the crowd of its scene when it has not yet.
    bool attach() const;

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;
    bool isStopped_ = false;
    bool updatePosition_ = true;
    bool updateRotation_ = true;

    // Where the agent is going and its place in a crowd: a copy joins the crowd on its own,
    // without the original's path.
    struct Travel {
        bool hasDestination = false;
        Vector3 destination;
        unsigned int destinationRef = 0;  // Detour polygon of the destination
        // Set by the world the agent is in; it clears them when it goes.
        detail::NavWorld* world = nullptr;
        int crowdIndex = -1;
        // Moving along the path (false when stopped or arrived: the crowd holds the agent still).
        bool following = false;
        bool arrived = false;
        Vector3 pathEnd;
        Vector3 lastWritten;
        // The rotation the crowd last gave the object and whether it faced the motion then: a
        // walker keeps that rotation until its motion turns or someone else turns it.
        Quaternion lastTurned;
        bool facing = false;
        Vector3 facedDirection;
    };
    Travel travel_;
};

}  // namespace engine
