// Step 1 of a fixed step: bring Bullet in line with the scene.
//
// Structural changes go first (the flush). Then, for each body and collider: an object that moved
// to another scene is rebuilt in that scene's world, and a new layer refreshes its broadphase
// entry. Placements are not read unless the transform's change version differs from the one last
// seen, so objects that did not move cost a number compared. A changed one is compared link by
// link with the local values last handed to Bullet (its placement chain), which tells a real move
// from a change above the owning body or a value set again: a moved body is teleported, a static
// or trigger object set to its new pose, a child of a compound moved within its body; a change of
// scale or of the parents up to the owning body rebuilds the collider instead. The flush then
// picks up what this made dirty.
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics.hpp"

namespace engine::detail {

void PhysicsImpl::syncTransforms() {
    flush();
    syncPlacements();
    flush();
}

void PhysicsImpl::prepareQuery() {
    flush();
    if (Physics::autoSyncTransforms()) {
        syncPlacements();
        flush();
    }
}

void PhysicsImpl::syncPlacements() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyProxy& body = *bodies_[i];
        if (!body.inWorld) {
            continue;
        }
        SceneObject& object = body.rigidbody->object();
        if (object.scene() != body.world->key) {
            // Moved to another scene: the body and its colliders change worlds.
            body.dirty = true;
            structureDirty_ = true;
            for (ColliderProxy* proxy : body.solids) {
                markDirty(*proxy);
            }
            for (ColliderProxy* proxy : body.triggers) {
                markDirty(*proxy);
            }
            continue;
        }
        if (object.layer() != body.layer) {
            body.layer = object.layer();
            body.world->dynamics.refreshBroadphaseProxy(body.body.get());
            wake(*body.world);
        }
        // Only a transform whose version moved on is compared with what was last handed to Bullet.
        const std::uint64_t version = object.transform().changeVersion();
        if (version == body.seen) {
            continue;
        }
        body.seen = version;
        const std::uint8_t change = body.chain.compare(object, nullptr);
        if (change == PlacementChain::NONE) {
            continue;
        }
        if (change & PlacementChain::SCALED) {
            for (ColliderProxy* proxy : body.solids) {
                proxy->shapeDirty = true;
                markDirty(*proxy);
            }
            for (ColliderProxy* proxy : body.triggers) {
                proxy->shapeDirty = true;
                markDirty(*proxy);
            }
        }
        teleport(body, bodyPose(*body.rigidbody));
        body.chain.capture(object, nullptr);
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderProxy& proxy = *colliders_[i];
        if (proxy.mode == ColliderProxy::Mode::Detached) {
            continue;
        }
        SceneObject& object = proxy.collider->object();
        if (object.scene() != proxy.world->key) {
            markDirty(proxy);
            continue;
        }
        if (object.layer() != proxy.layer) {
            proxy.layer = object.layer();
            if (proxy.mode != ColliderProxy::Mode::Child) {
                proxy.world->dynamics.refreshBroadphaseProxy(proxy.object.get());
                wake(*proxy.world);
            }
        }
        const std::uint64_t version = object.transform().changeVersion();
        if (version == proxy.seen) {
            continue;
        }
        proxy.seen = version;
        const SceneObject* stop = proxy.owner ? &proxy.owner->rigidbody->object() : nullptr;
        const std::uint8_t change = proxy.chain.compare(object, stop);
        if (change == PlacementChain::NONE) {
            continue;
        }
        if (change & (PlacementChain::REPARENTED | PlacementChain::SCALED)) {
            proxy.shapeDirty = proxy.shapeDirty || (change & PlacementChain::SCALED) != 0;
            markDirty(proxy);
            continue;
        }
        proxy.chain.capture(object, stop);
        switch (proxy.mode) {
            case ColliderProxy::Mode::Static:
                proxy.object->setWorldTransform(colliderPose(*proxy.collider));
                proxy.world->dynamics.updateSingleAabb(proxy.object.get());
                wake(*proxy.world);
                break;
            case ColliderProxy::Mode::Trigger:
                if (proxy.owner) {
                    proxy.relative = relativeTo(*proxy.owner, *proxy.collider);
                    proxy.object->setWorldTransform(proxy.owner->body->getWorldTransform() *
                                                    proxy.relative);
                } else {
                    proxy.object->setWorldTransform(colliderPose(*proxy.collider));
                }
                proxy.world->dynamics.updateSingleAabb(proxy.object.get());
                break;
            case ColliderProxy::Mode::Child:
                if (proxy.owner->compound) {
                    proxy.relative = relativeTo(*proxy.owner, *proxy.collider);
                    proxy.owner->compound->updateChildTransform(proxy.childIndex, proxy.relative);
                    if (proxy.owner->inWorld) {
                        proxy.owner->world->dynamics.updateSingleAabb(proxy.owner->body.get());
                        proxy.owner->body->activate(true);
                    }
                } else {
                    markDirty(proxy);
                }
                break;
            case ColliderProxy::Mode::Detached:
                break;
        }
    }
}

}  // namespace engine::detail
