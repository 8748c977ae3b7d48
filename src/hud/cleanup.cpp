#include "hud/cleanup.hpp"

// The time is fixed when the object is created; each frame compares the game clock with it, so
// an object deactivated meanwhile goes at its first frame back once the time has passed.

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace ReviVar::Engines::RizaDed {

void Cleanup::describe(engine::FieldSetBuilder<Cleanup>& type) {
    type.field("TimeBeforeCleanup", &Cleanup::TimeBeforeCleanup);
}

void Cleanup::onCreated() {
    cleanupAt_ = engine::Time::time() + TimeBeforeCleanup;
}

void Cleanup::update() {
    if (engine::Time::time() >= cleanupAt_) {
        engine::Runtime::current().destroy(object());
    }
}

}  // namespace ReviVar::Engines::RizaDed
