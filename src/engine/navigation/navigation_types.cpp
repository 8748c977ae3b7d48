/*
 * Converts the mesh build settings between their stored fields and the plain struct the builder
 * takes, and names the fields and components for the type registry. Layers are stored as a list of
 * numbers but handed over as a bit mask.
 */
#include "engine/navigation/navigation_types.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/nav_mesh_settings.hpp"

namespace engine {

NavMeshBuildSettings NavMeshSettings::settings() const {
    NavMeshBuildSettings settings;
    settings.agentRadius = agentRadius_;
    settings.agentHeight = agentHeight_;
    settings.maxClimb = maxClimb_;
    settings.maxSlope = maxSlope_;
    settings.cellSize = cellSize_;
    settings.cellHeight = cellHeight_;
    // An empty list keeps the struct's default mask of every layer. Otherwise each number sets its
    // bit, so {0, 3} gives 0x9. Numbers outside 0 to 31 are skipped, as shifting a 32-bit value by
    // them is undefined.
    if (!geometryLayers_.empty()) {
        settings.geometryLayers = 0;
        for (int layer : geometryLayers_) {
            if (layer >= 0 && layer < 32) {
                settings.geometryLayers |= 1u << layer;
            }
        }
    }
    return settings;
}

void NavMeshSettings::setSettings(const NavMeshBuildSettings& settings) {
    agentRadius_ = settings.agentRadius;
    agentHeight_ = settings.agentHeight;
    maxClimb_ = settings.maxClimb;
    maxSlope_ = settings.maxSlope;
    cellSize_ = settings.cellSize;
    cellHeight_ = settings.cellHeight;
    geometryLayers_.clear();
    // The full mask is stored as an empty list, which settings() reads as every layer; a mask of
    // 0x9 becomes {0, 3}.
    if (settings.geometryLayers != 0xffffffffu) {
        for (int layer = 0; layer < 32; ++layer) {
            if ((settings.geometryLayers & (1u << layer)) != 0) {
                geometryLayers_.push_back(layer);
            }
        }
    }
}

void NavMeshSettings::describe(FieldSetBuilder<NavMeshSettings>& type) {
    type.field("agentRadius", &NavMeshSettings::agentRadius_)
        .field("agentHeight", &NavMeshSettings::agentHeight_)
        .field("maxClimb", &NavMeshSettings::maxClimb_)
        .field("maxSlope", &NavMeshSettings::maxSlope_)
        .field("cellSize", &NavMeshSettings::cellSize_)
        .field("cellHeight", &NavMeshSettings::cellHeight_)
        .field("geometryLayers", &NavMeshSettings::geometryLayers_);
}

// Binds the members themselves, so values set through these fields do not pass through the
// setters. The travel state is not listed: destination and crowd place belong to the running
// agent.
void NavMeshAgent::describe(FieldSetBuilder<NavMeshAgent>& type) {
    type.field("speed", &NavMeshAgent::speed_)
        .field("acceleration", &NavMeshAgent::acceleration_)
        .field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .field("radius", &NavMeshAgent::radius_)
        .field("height", &NavMeshAgent::height_)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .field("isStopped", &NavMeshAgent::isStopped_)
        .field("updatePosition", &NavMeshAgent::updatePosition_)
        .field("updateRotation", &NavMeshAgent::updateRotation_);
}

void registerNavigationTypes() {
    TypeRegistry::global().addComponent<NavMeshSettings>("NavMeshSettings");
    TypeRegistry::global().addComponent<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
