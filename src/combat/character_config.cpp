/*
 * Finds the renderers inside a character's two skin templates and declares its authored fields.
 * The four getters share one search, which tells the band from the look's mesh by the name of the
 * object carrying the renderer.
 */
#include "combat/character_config.hpp"

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace {
// A skin template's first renderer, on its root or below it, that is its team band or is not.
const engine::SkinnedMeshRenderer* rendererOf(const engine::TemplateRef& skin, bool band) {
    if (!skin) {
        return nullptr;
    }
    // The prototype never runs; searching it changes nothing.
    auto& prototype = const_cast<engine::SceneObject&>(skin->prototype());
    for (engine::SkinnedMeshRenderer* renderer :
         prototype.getComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        // Comparing the two bools serves both searches: in a skin holding "Body" and then
        // "TeamBand", band false returns the first and band true the second.
        if ((renderer->object().name() == CharacterConfig::TEAM_BAND) == band) {
            return renderer;
        }
    }
    // A skin without a band is allowed: Character::BakeBand returns on null.
    return nullptr;
}
}  // namespace

const engine::SkinnedMeshRenderer* CharacterConfig::Skin() const {
    return rendererOf(skin, false);
}

const engine::SkinnedMeshRenderer* CharacterConfig::Hands() const {
    return rendererOf(skinHands, false);
}

const engine::SkinnedMeshRenderer* CharacterConfig::SkinBand() const {
    return rendererOf(skin, true);
}

const engine::SkinnedMeshRenderer* CharacterConfig::HandsBand() const {
    return rendererOf(skinHands, true);
}

void CharacterConfig::describe(engine::FieldSetBuilder<CharacterConfig>& type) {
    type.field("skin", &CharacterConfig::skin)
        .field("skinHands", &CharacterConfig::skinHands)
        .field("spellConfigs", &CharacterConfig::spellConfigs)
        .field("avatar", &CharacterConfig::avatar)
        .field("characterPrefab", &CharacterConfig::characterPrefab);
}
