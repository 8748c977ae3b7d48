#pragma once

#include <string>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/result.hpp"

namespace ManagerPooling {

// One pooled kind as content describes it: which template, under which id, how many copies.
class PoolObject {
  public:
    // Every copy is made when the scene starts, so a mistyped count would stall it.
    static constexpr int MAX_PREPARED_OBJECTS = 1024;

    engine::TemplateRef poolingObject;
    int numPreparedObjects = 1;
    std::string idGroup;

    const engine::TemplateRef& PoolingObject() const { return poolingObject; }
    int NumPeparedObject() const { return numPreparedObjects; }
    const std::string& IdGroup() const { return idGroup; }

    static void describe(engine::FieldSetBuilder<PoolObject>& type);
    // A count of 0..MAX_PREPARED_OBJECTS. A missing template is reported when the pool is
    // installed.
    engine::Result<void> validate() const;
};

// Prepares the pools of its scene when it is created: the pools of earlier scenes are forgotten,
// then each entry is installed in list order. The first copy of each pool stays out, inactive,
// so a pool prepared with N copies has N - 1 free. An id installed twice stops the list there.
class PoolInitializator : public engine::Component {
  public:
    PoolInitializator() = default;

    std::vector<engine::AssetRef<const PoolObject>> poolObjects;

    static void describe(engine::FieldSetBuilder<PoolInitializator>& type);

  protected:
    void onCreated() override;
};

}  // namespace ManagerPooling

namespace ReviVar::Extensions {

// Returns its own object to its pool TimeBeforeCleanup seconds of game time after each
// activation; deactivation abandons the wait. Checked each frame rather than by a timed
// sequence, so that pooled effects allocate nothing when they come and go.
class PoolReturner : public engine::Component {
  public:
    PoolReturner() = default;

    float TimeBeforeCleanup = 1.0f;
    std::string poolId;

    static void describe(engine::FieldSetBuilder<PoolReturner>& type);

  protected:
    void onEnabled() override;
    void update() override;

  private:
    double returnAt_ = 0.0;
};

}  // namespace ReviVar::Extensions
