#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_receiver.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace ReviVar::Engines::RizaDed {

// What a waypoint asks of the bot that walks into it.
class IPatrolled {
  public:
    virtual ~IPatrolled() = default;
    virtual void SetTarget(engine::SceneObject* target) = 0;
};

class Waypoint;

// A patrol waypoint: a trigger volume, off the "Default" layer so that it never blocks sight.
class Waypoint : public engine::Component, public engine::PhysicsReceiver {
  public:
    // Fires when a collider whose object patrols enters the trigger.
    engine::Event<IPatrolled*, Waypoint*> OnReachWaypoint;

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::FieldSetBuilder<Waypoint>& type);
};

// The scene's waypoints: a bot reaching one is sent to another of the list at random.
class WaypointsController : public engine::Component {
  public:
    std::vector<engine::Ref<Waypoint>> waypoints;

    void SetNextPoint(IPatrolled* bot, Waypoint* currentWaypoint);

    static void describe(engine::FieldSetBuilder<WaypointsController>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    struct Watch {
        engine::Ref<Waypoint> waypoint;
        engine::Subscription subscription = 0;
    };
    std::vector<Watch> watched_;
};

}  // namespace ReviVar::Engines::RizaDed

// What a hiding point asks of the bot that walks into it.
class IHideble {
  public:
    virtual ~IHideble() = default;
    virtual void Hide() = 0;
};

// A hiding point behind cover: a trigger volume, off the "Default" layer.
class HidePoint : public engine::Component, public engine::PhysicsReceiver {
  public:
    // Fires when a collider whose object hides enters the trigger, before that bot's Hide().
    engine::Event<HidePoint*> OnReachPoint;

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::FieldSetBuilder<HidePoint>& type);
};

// The scene's hiding points and the one most recently reached by any bot; hiding bots head for
// another one.
class HidePointController : public engine::Component {
  public:
    std::vector<engine::Ref<HidePoint>> hidePoints;

    HidePoint* CurrentPoint() const { return currentPoint_.get(); }
    // A point other than the current one; null, with an error, when the list is empty.
    HidePoint* GetRandomPos();
    void SaveLastPiont(HidePoint* lastHidepoint);

    static void describe(engine::FieldSetBuilder<HidePointController>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    struct Watch {
        engine::Ref<HidePoint> point;
        engine::Subscription subscription = 0;
    };
    std::vector<Watch> watched_;
    engine::Ref<HidePoint> currentPoint_;
    bool reported_ = false;
};
