#pragma once

#include <memory>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"

namespace ReviVar::Engines::RizaDed {

class ManaConfig {
  public:
    float maxValue = 100.0f;
    float resetTime = 1.0f;   // game seconds after the last spend before refilling starts
    float resetSpeed = 1.0f;  // mana per game second while refilling

    float Max() const { return maxValue; }
    float ResetTime() const { return resetTime; }
    float ResetSpeed() const { return resetSpeed; }

    static void describe(engine::FieldSetBuilder<ManaConfig>& type);
};

// A mana pool. Tracked, so views can hold it weakly.
class Mana : public engine::Tracked {
  public:
    explicit Mana(const ManaConfig& config);

    // Fires after every accepted AddMana or UseMana, even when clamping left the value as it was.
    engine::Event<> OnValueChanged;

    float ResetTime() const { return resetTime_; }
    float ResetSpeed() const { return resetSpeed_; }
    float CurrentValue() const { return currentValue_; }
    float MaxValue() const { return maxValue_; }
    bool IsFull() const { return currentValue_ == maxValue_; }

    // Both refuse amounts that are not positive, without an event, and clamp to 0..MaxValue.
    void AddMana(float addingValue);
    void UseMana(float usingValue);

  private:
    float resetTime_;
    float resetSpeed_;
    float currentValue_;
    float maxValue_;
};

// Pays for casts and refills the pool: a pause of ResetTime after every spend, then ResetSpeed
// per second until full. Both run on game time.
class ManaController : public engine::Component {
  public:
    enum class ManaState {
        Full,       // nothing runs
        Waiting,    // the pause after a spend
        Refilling,  // until full
    };

    engine::AssetRef<const ManaConfig> config;

    // Null until the component has been created.
    ::ReviVar::Engines::RizaDed::Mana* Mana() const { return mana_.get(); }

    // False, changing nothing, when the cost exceeds the current mana. Otherwise pays it and
    // restarts the pause before refilling.
    bool TryUseMana(float used);

    ManaState State() const;

    static void describe(engine::FieldSetBuilder<ManaController>& type);

  protected:
    void onCreated() override;

  private:
    engine::Sequence Cooldown();
    engine::Sequence Reset();

    // A copy gets its own pool when it is created, and no running sequences.
    std::unique_ptr<::ReviVar::Engines::RizaDed::Mana> mana_;
    engine::SequenceHandle cooldown_;
    engine::SequenceHandle reset_;
};

}  // namespace ReviVar::Engines::RizaDed
