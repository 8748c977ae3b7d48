#pragma once

#include "battle/battle_controller.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/text.hpp"

namespace ReviVar::Engines::RizaDed {

// The HUD's round clock: the countdown's 3, 2, 1 (and a moment of its closing word), the minutes
// and seconds left of the round, and what the clock did: sudden death, time up, a draw. The words
// are labels of their own, localised when first shown; the view shows and hides them and writes
// the numbers, each only when it changes.
class RoundClockView : public engine::Component {
  public:
    // Real seconds the closing word of the countdown stays.
    static constexpr float FIGHT_SHOWN = 1.0f;
    // Seconds left from which the clock takes lowTimeColor.
    static constexpr float LOW_TIME = 10.0f;

    RoundClockView() = default;

    engine::Ref<engine::Text> clockText;
    engine::Color lowTimeColor{1.0f, 0.35f, 0.3f, 1.0f};
    engine::Ref<engine::SceneObject> countdown;  // shown while it runs
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::SceneObject> fightLabel;
    engine::Ref<engine::SceneObject> suddenDeathLabel;
    engine::Ref<engine::SceneObject> timeUpLabel;
    engine::Ref<engine::SceneObject> drawLabel;

    // "1:30": whole seconds rounded up, so the clock reads 0:00 only once time is up.
    static void FormatClock(float seconds, char (&text)[8]);

    static void describe(engine::FieldSetBuilder<RoundClockView>& type);

  protected:
    void onStart() override;
    void update() override;

  private:
    void Refresh();

    struct Shown {
        int clock = -1;
        int countdown = -1;
        bool low = false;
        double fightFor = 0.0;  // real seconds the closing word has been up
    };
    engine::Ref<::BattleController> battleController_;
    engine::Color clockColor_;
    Shown shown_;
};

}  // namespace ReviVar::Engines::RizaDed
