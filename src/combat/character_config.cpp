/*
 * Finds the skinned mesh renderers inside a character's two skin templates and registers the
 * character's content fields. Skin and Hands share one lookup, which searches the template's
 * prototype without creating an object.
 */
#include "combat/character_config.hpp"

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace {
// A skin template's renderer, on its root or below it.
const engine::SkinnedMeshRenderer* rendererOf(const engine::TemplateRef& skin) {
    // An unset template yields null, so callers must test the result.
    if (!skin) {
        return nullptr;
    }
    // The prototype never runs; searching it changes nothing.
    auto& prototype = const_cast<engine::SceneObject&>(skin->prototype());
    // The search returns the first renderer found, so a skin should carry just one.
    return prototype.getComponentInChildren<engine::SkinnedMeshRenderer>(true);
}
}  // namespace

const engine::SkinnedMeshRenderer* CharacterConfig::Skin() const {
    return rendererOf(skin);
}

const engine::SkinnedMeshRenderer* CharacterConfig::Hands() const {
    return rendererOf(skinHands);
}

void CharacterConfig::describe(engine::FieldSetBuilder<CharacterConfig>& type) {
    type.field("skin", &CharacterConfig::skin)
        .field("skinHands", &CharacterConfig::skinHands)
        .field("spellConfigs", &CharacterConfig::spellConfigs)
        .field("avatar", &CharacterConfig::avatar)
        .field("characterPrefab", &CharacterConfig::characterPrefab);
}
