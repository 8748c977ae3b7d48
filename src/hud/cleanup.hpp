#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

namespace ReviVar::Engines::RizaDed {

// Destroys its own object TimeBeforeCleanup seconds of game time after it was created: for
// one-off effect objects that no pool takes back.
class Cleanup : public engine::Component {
  public:
    Cleanup() = default;

    float TimeBeforeCleanup = 2.0f;

    static void describe(engine::FieldSetBuilder<Cleanup>& type);

  protected:
    void onCreated() override;
    void update() override;

  private:
    double cleanupAt_ = 0.0;
};

}  // namespace ReviVar::Engines::RizaDed
