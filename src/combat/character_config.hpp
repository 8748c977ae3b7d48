#pragma once

#include <memory>
#include <vector>

#include "combat/spell_config.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"

namespace engine {
class SkinnedMeshRenderer;
}  // namespace engine

// One playable or bot character. The two skins are templates carrying a skinned mesh renderer
// bound to their own copy of the character's skeleton; a character re-binds it to its own bones.
class CharacterConfig {
  public:
    engine::TemplateRef skin;       // full body, worn by bots
    engine::TemplateRef skinHands;  // first-person hands, worn by the player
    std::vector<engine::AssetRef<const ReviVar::Engines::RizaDed::SpellConfig>> spellConfigs;
    engine::AssetRef<const engine::Avatar> avatar;
    engine::TemplateRef characterPrefab;

    // The name of a skin's band in the team's colour, beside its look's mesh.
    static constexpr const char* TEAM_BAND = "TeamBand";

    // The skinned mesh renderers of the two skin templates, or null.
    const engine::SkinnedMeshRenderer* Skin() const;
    const engine::SkinnedMeshRenderer* Hands() const;
    // Their team bands (the renderers on objects named TEAM_BAND), or null.
    const engine::SkinnedMeshRenderer* SkinBand() const;
    const engine::SkinnedMeshRenderer* HandsBand() const;
    // As authored; the running game takes the spells from the character's spell selector.
    const std::vector<engine::AssetRef<const ReviVar::Engines::RizaDed::SpellConfig>>& Spells()
        const {
        return spellConfigs;
    }
    const std::shared_ptr<const engine::Avatar>& Avatar() const { return avatar.shared(); }
    const engine::TemplateRef& Prefab() const { return characterPrefab; }

    static void describe(engine::FieldSetBuilder<CharacterConfig>& type);
};
