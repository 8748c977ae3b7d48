/*
 * Turns pool entries authored as content into live pools and sends timed objects back to them. The
 * initializator hands each entry's template, count and id to PoolManager, which holds the pools.
 * The returner works from the other end: activation sets a deadline, and the per-frame update
 * hands its object back once that has passed.
 */
#include "pooling/pool_object.hpp"

#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "pooling/pool_manager.hpp"

namespace ManagerPooling {

void PoolObject::describe(engine::FieldSetBuilder<PoolObject>& type) {
    type.field("poolingObject", &PoolObject::poolingObject)
        .field("numPreparedObjects", &PoolObject::numPreparedObjects)
        .field("idGroup", &PoolObject::idGroup);
}

engine::Result<void> PoolObject::validate() const {
    // Both bounds are accepted: 0 and 1024 pass, while -1 and 1025 give an error quoting the
    // number found.
    if (numPreparedObjects < 0 || numPreparedObjects > MAX_PREPARED_OBJECTS) {
        return engine::Error{"\"numPreparedObjects\" must lie in 0.." +
                             std::to_string(MAX_PREPARED_OBJECTS) + ", found " +
                             std::to_string(numPreparedObjects)};
    }
    return {};
}

void PoolInitializator::describe(engine::FieldSetBuilder<PoolInitializator>& type) {
    type.field("poolObjects", &PoolInitializator::poolObjects);
}

void PoolInitializator::onCreated() {
    // Must come before the loop: PoolInstaller refuses an id still registered, so reusing an
    // earlier scene's id would end the list there.
    PoolManager::ClearPools();
    for (const auto& entry : poolObjects) {
        if (!entry) {
            continue;
        }
        auto installed = PoolManager::PoolInstaller(entry->poolingObject, entry->numPreparedObjects,
                                                    entry->idGroup);
        if (!installed) {
            engine::Log::error("the pools of \"" + object().name() + "\" stop at \"" +
                               entry.path() + "\": " + installed.error());
            return;
        }
    }
}

}  // namespace ManagerPooling

namespace ReviVar::Extensions {

void PoolReturner::describe(engine::FieldSetBuilder<PoolReturner>& type) {
    type.field("TimeBeforeCleanup", &PoolReturner::TimeBeforeCleanup)
        .field("poolId", &PoolReturner::poolId);
}

void PoolReturner::onEnabled() {
    // Set afresh on each activation because pooled objects are reused: enabled at 30 s with a
    // delay of 1 s, the object is due at 31 s.
    returnAt_ = engine::Time::time() + TimeBeforeCleanup;
}

void PoolReturner::update() {
    // Game time stands still while the time scale is 0, and the wait with it.
    if (engine::Time::time() >= returnAt_) {
        ManagerPooling::PoolManager::BackToPool(object(), poolId);
    }
}

}  // namespace ReviVar::Extensions
