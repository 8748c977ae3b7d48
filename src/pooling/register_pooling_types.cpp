/*
 * Enters the pooling types in the global type registry, the two data classes as assets and the
 * others as components.
 */
#include "pooling/register_pooling_types.hpp"

#include "engine/content/type_registry.hpp"
#include "pooling/pool_manager.hpp"
#include "pooling/pool_object.hpp"
#include "pooling/pool_test_setup.hpp"
#include "pooling/simple_pooling.hpp"

void registerPoolingTypes() {
    using namespace ManagerPooling;
    using namespace ReviVar::Extensions;
    auto& registry = engine::TypeRegistry::global();
    // Assets are shared descriptions that components reach through an AssetRef, as
    // PoolInitializator::poolObjects and MouseSpawner::data do. The strings are the names content
    // refers to, so changing one breaks content that uses it.
    registry.addAsset<PoolObject>("PoolObject");
    registry.addAsset<DataForPool>("DataForPool");
    registry.addComponent<PoolManager>("PoolManager");
    registry.addComponent<PoolInitializator>("PoolInitializator");
    registry.addComponent<PoolReturner>("PoolReturner");
    registry.addComponent<SimplePooling>("SimplePooling");
    registry.addComponent<MouseSpawner>("MouseSpawner");
    registry.addComponent<SimpleSpawner>("SimpleSpawner");
    registry.addComponent<MoveObject>("MoveObject");
    registry.addComponent<MoveCapsule>("MoveCapsule");
}
