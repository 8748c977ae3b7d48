/*
 * Registers the fields of a spell's numbers, its pooled visuals and the config that refers to
 * both, so that content can fill them by name. The config holds the other two as asset references,
 * so several configs may share one set of numbers. The strings are the keys content must use,
 * spelled as they stand: changing one cuts off content written with it.
 */
#include "combat/spell_config.hpp"

#include "engine/content/type_registry.hpp"

namespace ReviVar::Engines::RizaDed {

void SpellData::describe(engine::FieldSetBuilder<SpellData>& type) {
    type.field("castTime", &SpellData::castTime)
        .field("couldown", &SpellData::couldown)
        .field("force", &SpellData::force)
        .field("baseDamage", &SpellData::baseDamage)
        .field("animation", &SpellData::animation)
        .field("useGravity", &SpellData::useGravity)
        .field("aimDistance", &SpellData::aimDistance)
        .field("aimSpeed", &SpellData::aimSpeed)
        .field("manaCost", &SpellData::manaCost)
        .field("spellSound", &SpellData::spellSound)
        .field("explosionRaduis", &SpellData::explosionRaduis);
}

void SpellView::describe(engine::FieldSetBuilder<SpellView>& type) {
    type.field("spell", &SpellView::spell)
        .field("explosionEffect", &SpellView::explosionEffect)
        .field("idleParticle", &SpellView::idleParticle)
        .field("spellCastEffect", &SpellView::spellCastEffect);
}

void SpellConfig::describe(engine::FieldSetBuilder<SpellConfig>& type) {
    type.field("id", &SpellConfig::id)
        .field("data", &SpellConfig::data)
        .field("view", &SpellConfig::view);
}

}  // namespace ReviVar::Engines::RizaDed
