#pragma once

#include "engine/content/field_set_fwd.hpp"

// The rates at which a round pays coins.
class RewardConfig {
  public:
    float time = 1.0f;          // per second of round length
    float savedHP = 2.0f;       // per point of the player's remaining health
    float damageGiving = 2.0f;  // per point of health missing from each enemy

    float Time() const { return time; }
    float SavedHP() const { return savedHP; }
    float Damage() const { return damageGiving; }

    static void describe(engine::FieldSetBuilder<RewardConfig>& type);
};
