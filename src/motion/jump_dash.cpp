/*
 * Carries jump and dash presses from the input events to the character's body and speed, and shows
 * the cooldown and steadies the height around a dash. The jumper and the dasher act only when the
 * ground checker reports ground, and the jumper also refuses while the dasher's flag is set. An
 * accepted dash raises two events: the cooldown one drives the view's emptying image, the dash one
 * starts the height correction. Each listener keeps in subscribedTo_ whom it subscribed to and
 * unsubscribes there on destruction.
 */
#include "motion/jump_dash.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

// Jump: clear the vertical speed, one impulse up, and ground checks report airborne for
// GROUND_IGNORE_TIME so the mover leaves the rising body alone. Dash: multiply the mover's
// speed, start the cooldown, end a dash still running (dividing its factor out), then run the
// new dash for its duration and divide the factor out at its end.

namespace ReviVar::Engines::RizaDed {

// Returns the first failure, so several bad numbers are reported one at a time. isfinite() is
// needed beside the comparisons because NaN compares false with everything and would pass `<= 0`
// alone.
engine::Result<void> DashConfig::validate() const {
    if (!std::isfinite(speedMultplayer) || speedMultplayer <= 0.0f) {
        return engine::Error{"\"speedMultplayer\" must be above 0"};
    }
    if (!std::isfinite(duration) || duration < 0.0f) {
        return engine::Error{"\"duration\" must be 0 or more seconds"};
    }
    if (!std::isfinite(couldown) || couldown <= 0.0f) {
        return engine::Error{"\"couldown\" must be above 0 seconds"};
    }
    return {};
}

// These names, odd spellings included, are the ones validate() quotes in its errors, so change
// both together.
void DashConfig::describe(engine::FieldSetBuilder<DashConfig>& type) {
    type.field("speedMultplayer", &DashConfig::speedMultplayer)
        .field("duration", &DashConfig::duration)
        .field("couldown", &DashConfig::couldown);
}

// The rigidbody is not listed because onCreated() looks it up itself.
void CharacterJumper::describe(engine::FieldSetBuilder<CharacterJumper>& type) {
    type.field("characterInputController", &CharacterJumper::characterInputController)
        .field("characterDasher", &CharacterJumper::characterDasher)
        .field("groundChecker", &CharacterJumper::groundChecker)
        .field("jumpForce", &CharacterJumper::jumpForce);
}

void CharacterJumper::onCreated() {
    rigidbody = getComponent<engine::Rigidbody>();
    CharacterInputController* holder = characterInputController.get();
    if (holder && holder->InputController()) {
        subscribedTo_ = holder;
        token_ = holder->InputController()->OnJump.subscribe(this, &CharacterJumper::SetJump);
    }
}

// Goes through subscribedTo_, not the public characterInputController, which may have been pointed
// elsewhere since; the token is only meaningful to the controller that issued it.
void CharacterJumper::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnJump.unsubscribe(token_);
        }
    }
}

// A release also reaches Jump(), but with the flag false, so it does nothing there.
void CharacterJumper::SetJump(bool isJump) {
    isJuming_ = isJump;
    Jump();
}

// The request flag is cleared whether or not the jump happened, so a press in the air or during a
// dash is dropped, not saved for the landing.
void CharacterJumper::Jump() {
    GroundChecker* ground = groundChecker.get();
    CharacterDasher* dasher = characterDasher.get();
    engine::Rigidbody* body = rigidbody.get();
    if (ground && ground->IsGrounded() && !(dasher && dasher->IsDashing()) && isJuming_ && body) {
        const engine::Vector3 v = body->velocity();
        // Without this a fall would eat into the impulse: at a vertical speed of -3 the body would
        // leave the ground 3 slower than from rest. The horizontal speed is kept.
        body->setVelocity({v.x, 0.0f, v.z});
        body->addForce({0.0f, jumpForce, 0.0f}, engine::ForceMode::Impulse);
        ground->IgnoreGround(GROUND_IGNORE_TIME);
    }
    isJuming_ = false;
}

void CharacterDasher::describe(engine::FieldSetBuilder<CharacterDasher>& type) {
    type.field("characterInputController", &CharacterDasher::characterInputController)
        .field("characterMover", &CharacterDasher::characterMover)
        .field("dashConfig", &CharacterDasher::dashConfig)
        .field("groundChecker", &CharacterDasher::groundChecker);
}

void CharacterDasher::onCreated() {
    CharacterInputController* holder = characterInputController.get();
    if (holder && holder->InputController()) {
        subscribedTo_ = holder;
        token_ = holder->InputController()->OnDash.subscribe(this, &CharacterDasher::TryDash);
    }
}

void CharacterDasher::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnDash.unsubscribe(token_);
        }
    }
}

// A press during the cooldown, in the air or without a mover or config is dropped before any state
// changes. The last input is sent to the mover again after the factor is applied, so a direction
// already held is moved again without a new input event.
void CharacterDasher::TryDash() {
    GroundChecker* ground = groundChecker.get();
    CharacterMover* mover = characterMover.get();
    const DashConfig* config = dashConfig.get();
    if (!ground || !ground->IsGrounded() || cooldown.running() || !mover || !config) {
        return;
    }
    const float m = config->SpeedMultiplayer();
    mover->MultiplySpeed(m);
    mover->Move(mover->LastInput());
    isDashing_ = true;
    mover->SetCanMove(true);
    cooldown = startSequence(Cooldown(config->Cooldown()));
    // Reached only when a dash outlasts its cooldown: with a duration of 2 s and a cooldown of 1
    // s, a press at 1.5 s finds the cooldown over and the dash still running.
    if (dashinCoroutine.running()) {
        // The running dash ends here, without its end step: factors never stack.
        dashinCoroutine.stop();
        mover->MultiplySpeed(1.0f / dashFactor_);
    }
    // Set only after the block above, which still needs the previous dash's factor to divide it
    // out.
    dashFactor_ = m;
    dashinCoroutine = startSequence(Dashing(config->Duraton(), m));
}

// Nothing follows the wait because the running sequence is itself the cooldown state: TryDash()
// and CoolingDown() just ask the handle whether it is running.
engine::Sequence CharacterDasher::Cooldown(float time) {
    OnStartCooldown.raise(time);
    co_await engine::waitSeconds(time);
}

// The factor comes as a parameter so that the end divides out exactly what TryDash() multiplied
// in, even if the config changes meanwhile: 3 going in means 1/3 coming out.
engine::Sequence CharacterDasher::Dashing(float time, float factor) {
    OnDash.raise(time);
    co_await engine::waitSeconds(time);
    // The mover is looked up again because it may have gone during the wait. The flag is cleared
    // in both branches, since the jumper refuses to jump while it is set.
    if (CharacterMover* mover = characterMover.get()) {
        mover->MultiplySpeed(1.0f / factor);
        mover->Move(mover->LastInput());
        isDashing_ = false;
        mover->SetCanMove(true);
    } else {
        isDashing_ = false;
    }
}

void DashView::describe(engine::FieldSetBuilder<DashView>& type) {
    type.field("cooldown", &DashView::cooldown).field("dash", &DashView::dash);
}

// With no dasher authored or found, nothing is subscribed and the image stays at the empty state
// onStart() gives it unless ViewCooldown() is called directly.
void DashView::onCreated() {
    if (!dash && engine::Runtime::exists()) {
        dash = engine::Runtime::current().findObjectOfType<CharacterDasher>();
    }
    if (CharacterDasher* dasher = dash.get()) {
        subscribedTo_ = dasher;
        token_ = dasher->OnStartCooldown.subscribe(this, &DashView::ViewCooldown);
    }
}

void DashView::onStart() {
    if (engine::Image* image = cooldown.get()) {
        image->setFillAmount(0.0f);
    }
}

void DashView::onDestroyed() {
    if (CharacterDasher* dasher = subscribedTo_.get()) {
        dasher->OnStartCooldown.unsubscribe(token_);
    }
}

// The old sequence must stop first: two running at once would both subtract from the same image
// and empty it too fast.
void DashView::ViewCooldown(float cooldownTime) {
    showingCooldown.stop();
    showingCooldown = startSequence(Fill(cooldownTime));
}

// The image's own fill amount is the only progress kept. Each frame takes off its share of the
// cooldown: 0.02 s of a 2 s cooldown is 0.01, so about 100 frames empty it.
engine::Sequence DashView::Fill(float cooldownTime) {
    engine::Image* image = cooldown.get();
    if (!image) {
        co_return;
    }
    image->setFillAmount(1.0f);
    while (true) {
        image = cooldown.get();
        // The exact comparison with 0 works because the max() below clamps the last step to 0. The
        // image is fetched again each frame as it may have gone during the wait.
        if (!image || image->fillAmount() == 0.0f) {
            co_return;
        }
        // A cooldown of 0 or less empties the image in one step instead of dividing by it.
        const float step = cooldownTime > 0.0f ? engine::Time::deltaTime() / cooldownTime : 1.0f;
        image->setFillAmount(std::max(0.0f, image->fillAmount() - step));
        co_await engine::nextFrame();
    }
}

}  // namespace ReviVar::Engines::RizaDed

void DashCrutch::describe(engine::FieldSetBuilder<DashCrutch>& type) {
    type.field("characterDasher", &DashCrutch::characterDasher);
}

void DashCrutch::onCreated() {
    if (auto* dasher = characterDasher.get()) {
        subscribedTo_ = dasher;
        token_ = dasher->OnDash.subscribe(this, &DashCrutch::Crutch);
    }
}

void DashCrutch::onDestroyed() {
    if (auto* dasher = subscribedTo_.get()) {
        dasher->OnDash.unsubscribe(token_);
    }
}

// Restarting makes a new dash measure from its own starting height, with no earlier correction
// pulling towards an old one.
void DashCrutch::Crutch(float dashTime) {
    correctCoroutine.stop();
    correctCoroutine = startSequence(Correct(dashTime));
}

// Within the limit the height is left alone; beyond it the object goes back to the starting
// height, not to the edge of the limit. From 2.0, a height of 2.4 stays, while 2.6 is set to 2.0.
// A dash time of 0 corrects nothing.
engine::Sequence DashCrutch::Correct(float dashTime) {
    engine::Transform& transform = object().transform();
    const float h0 = transform.position().y;
    float elapsed = 0.0f;
    while (elapsed < dashTime) {
        const engine::Vector3 at = transform.position();
        if (std::abs(at.y - h0) > MAX_Y_DELTA) {
            transform.setPosition({at.x, h0, at.z});
        }
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
}
