#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "engine/math/vector.hpp"

namespace engine {
class SceneObject;
}  // namespace engine

namespace ReviVar::Engines::RizaDed {

// Where a cast aims: a world point, produced when the projectile is released.
class Target {
  public:
    virtual ~Target() = default;

    engine::Ref<engine::SceneObject> Enemy;

    virtual engine::Vector3 GetTarget() const = 0;
    virtual engine::Vector2 GetInputPosition() const = 0;
    // Why no point can be made now (nothing to see it through, nothing to aim at, a point that
    // is not finite); checked before a cast pays anything.
    virtual engine::Result<void> CanAim() const;
};

// A bot aims at its enemy's body, a metre above its feet.
class BotTarget : public Target {
  public:
    explicit BotTarget(engine::SceneObject& enemy);

    engine::Vector3 targetOffset{0.0f, 1.0f, 0.0f};

    engine::Vector3 GetTarget() const override;
    engine::Vector2 GetInputPosition() const override { return {0.5f, 0.5f}; }
    engine::Result<void> CanAim() const override;
};

// The player aims through a viewport point of the main camera: at the first thing the ray hits,
// or 1000 units along it.
class PlayerTarget : public Target {
  public:
    static constexpr float MAX_DISTANCE = 1000.0f;

    explicit PlayerTarget(engine::Vector2 viewportPoint) : input(viewportPoint) {}

    engine::Vector2 input;

    engine::Vector3 GetTarget() const override;
    engine::Vector2 GetInputPosition() const override { return input; }
    engine::Result<void> CanAim() const override;
};

}  // namespace ReviVar::Engines::RizaDed
