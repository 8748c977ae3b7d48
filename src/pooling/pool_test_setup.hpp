#pragma once

#include <string>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "pooling/simple_pooling.hpp"

// A test bench for the pools: holding a mouse button fills the scene with pooled objects that
// drift along x and hand themselves back after a while.
namespace ReviVar::Extensions {

class DataForPool {
  public:
    std::string idGroup;
    engine::TemplateRef prefab;
    int numPreparedObjects = 10;
    float speed = 1.0f;
    float timerToDisable = 2.0f;  // real seconds

    const std::string& IdGroup() const { return idGroup; }
    const engine::TemplateRef& Prefab() const { return prefab; }
    int NumPreparedObjects() const { return numPreparedObjects; }
    float Speed() const { return speed; }
    float TimerToDisable() const { return timerToDisable; }

    static void describe(engine::FieldSetBuilder<DataForPool>& type);
};

// Installs the data's pool when it starts; spawns one object per physics step while the mouse
// button is held.
class MouseSpawner : public engine::Component {
  public:
    MouseSpawner() = default;

    engine::AssetRef<const DataForPool> data;
    int numMouseButton = 0;

    static void describe(engine::FieldSetBuilder<MouseSpawner>& type);

  protected:
    void onStart() override;
    void fixedUpdate() override;
};

// The same with the first simple pool of the loaded scenes, on the primary button.
class SimpleSpawner : public engine::Component {
  public:
    SimpleSpawner() = default;

    int numPreparedObjects = 10;
    engine::Ref<ManagerPooling::SimplePooling> poolSystem;  // found at start

    static void describe(engine::FieldSetBuilder<SimpleSpawner>& type);

  protected:
    void onStart() override;
    void fixedUpdate() override;
};

// On activation stands under the pointer 7 units in front of the main camera; pushed along x
// every physics step; hands itself back after the data's time (real seconds).
class MoveObject : public engine::Component {
  public:
    MoveObject() = default;

    engine::AssetRef<const DataForPool> data;

    static void describe(engine::FieldSetBuilder<MoveObject>& type);

  protected:
    void onEnabled() override;
    void fixedUpdate() override;
    void update() override;
    // Back to its pool (or simply off).
    virtual void HandBack();

    double handBackAt_ = 0.0;
};

// The same for the simple pool: deactivating itself frees it.
class MoveCapsule : public MoveObject {
  public:
    MoveCapsule() = default;

    static void describe(engine::FieldSetBuilder<MoveCapsule>& type);

  protected:
    void HandBack() override;
};

}  // namespace ReviVar::Extensions
