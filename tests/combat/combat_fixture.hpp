/*
 * Builds spells, projectiles and casting characters in code for combat tests, on top of the
 * general game fixture. A case usually takes a set of spell numbers, optionally makes a projectile
 * template, wraps both into a spell asset and gives that to a full caster or to a bare selector.
 * Projectile templates are cut from prototype objects in a scene of their own, made on first use
 * and reused for the rest of the test. Projectile and spell have to be made with the same id,
 * because each derives its pool's name from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game/game_fixture.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "combat/spell.hpp"
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/content/object_template.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "pooling/pool_object.hpp"

namespace arena::testing {

using ReviVar::Engines::RizaDed::CharacterAttackController;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::ManaConfig;
using ReviVar::Engines::RizaDed::ManaController;
using ReviVar::Engines::RizaDed::Spell;
using ReviVar::Engines::RizaDed::SpellAutoAim;
using ReviVar::Engines::RizaDed::SpellConfig;
using ReviVar::Engines::RizaDed::SpellData;
using ReviVar::Engines::RizaDed::SpellSelector;
using ReviVar::Engines::RizaDed::SpellView;

// Spells made in code, over the game's own content (animators, rigs).
class CombatTest : public GameTest {
  protected:
    // A spell whose numbers the cases below vary; its animation is one the hands play.
    static SpellData castable(float castTime = 0.5f, float manaCost = 20.0f) {
        // Fields not set here keep SpellData's own defaults. At the default cost of 20, the 100
        // mana makeCaster gives by default covers five casts.
        SpellData data;
        data.castTime = castTime;
        data.manaCost = manaCost;
        data.animation = "CastFire";
        data.explosionRaduis = 2.0f;
        data.force = 500.0f;
        data.aimDistance = 0.0f;
        return data;
    }

    // A projectile: a small unguided sphere that comes back after `lifetime` game seconds.
    engine::TemplateRef makeProjectile(const std::string& id, float lifetime = 2.0f) {
        engine::SceneObject& root = prototypes().createObject(id);
        auto& body = root.addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        root.addComponent<engine::SphereCollider>().setRadius(0.1f);
        root.addComponent<Spell>();
        root.addComponent<SpellAutoAim>().aimOffset = {0.0f, 1.0f, 0.0f};
        auto& returner = root.addComponent<ReviVar::Extensions::PoolReturner>();
        returner.TimeBeforeCleanup = lifetime;
        // Has to equal the idGroup makeSpell gives the pool. The id "Bolt" yields "BoltProjectile"
        // in both places; with different ids the projectile would name a pool other than its own.
        returner.poolId = id + "Projectile";
        return {"Templates/" + id, std::make_shared<engine::ObjectTemplate>(id, root)};
    }

    // A character that casts: health, mana, the first-person hands' animator, a cast point in
    // front of its chest, its one collider. Facing +Z.
    CharacterAttackController& makeCaster(const std::string& name, engine::Vector3 position,
                                          std::vector<engine::AssetRef<const SpellConfig>> spells,
                                          float mana = 100.0f, bool withMana = true) {
        engine::SceneObject& object = scene().createObject(name);
        // Held inactive until the references below are set, so the components do not start on a
        // half-built caster.
        object.setActive(false);
        object.setLayer(10);
        object.transform().setPosition(position);
        object.addComponent<engine::CapsuleCollider>().setCenter({0.0f, 0.9f, 0.0f});
        object.addComponent<HealthController>();
        // Stays null when the case asks for no mana, and that null is what the attack controller
        // is given below.
        ManaController* manaController = nullptr;
        if (withMana) {
            // A config per caster, so that one case's mana amount does not affect another caster.
            auto config = std::make_shared<ManaConfig>();
            config->maxValue = mana;
            config->resetTime = 1000.0f;  // no refill during a case
            manaController = &object.addComponent<ManaController>();
            manaController->config = {"Configs/Mana", config};
        }
        object.addComponent<SpellSelector>().spells = std::move(spells);
        auto& attack = object.addComponent<CharacterAttackController>();
        engine::SceneObject& model = scene().createObject("Model", &object);
        auto& animator = model.addComponent<engine::Animator>();
        animator.setController(
            resources->loadConfig<engine::AnimatorController>("Animators/Hands"));
        engine::SceneObject& hand = scene().createObject("CastPoint", &object);
        // In the caster's local space: 0.25 to the side, 1.4 up and 0.75 ahead, so it moves and
        // turns with the caster.
        hand.transform().setLocalPosition({0.25f, 1.4f, 0.75f});
        // The animator sits on the child model and the cast point on another child, so the
        // controller is handed both directly.
        attack.characterAminator = &animator;
        attack.castPosotion = &hand;
        attack.manaController = manaController;
        object.setActive(true);
        return attack;
    }

    // Created on first call, so tests without projectiles never get the extra scene. Later calls
    // return the same one.
    engine::Scene& prototypes() {
        if (!prototypes_) {
            prototypes_ = &runtime->createScene("Prototypes", -1, false);
        }
        return *prototypes_;
    }

    // Non-owning; null until prototypes() is first called.
    engine::Scene* prototypes_ = nullptr;

    // Wraps the numbers in a complete spell asset. A template left empty leaves its view field
    // unset, which gives a case a spell without a projectile or without a cast flash.
    engine::AssetRef<const SpellConfig> makeSpell(const std::string& id, SpellData data = {},
                                                  engine::TemplateRef projectile = {},
                                                  engine::TemplateRef castFlash = {}) {
        auto view = std::make_shared<SpellView>();
        if (projectile) {
            auto pooled = std::make_shared<ManagerPooling::PoolObject>();
            pooled->poolingObject = std::move(projectile);
            // The same text makeProjectile writes into the returner; change the two together.
            pooled->idGroup = id + "Projectile";
            pooled->numPreparedObjects = 1;
            view->spell = {"Pools/" + id, pooled};
        }
        if (castFlash) {
            auto pooled = std::make_shared<ManagerPooling::PoolObject>();
            pooled->poolingObject = std::move(castFlash);
            pooled->idGroup = id + "CastFlash";
            view->spellCastEffect = {"Pools/" + id + "CastFlash", pooled};
        }
        auto config = std::make_shared<SpellConfig>();
        config->id = id;
        config->data = {"Spells/" + id + "Data", std::make_shared<SpellData>(std::move(data))};
        config->view = {"Spells/" + id + "View", view};
        return {"Spells/" + id, config};
    }

    // A selector on its own, without health, mana or attack. The spells are assigned right after
    // the component is added, before the caller can run a frame.
    SpellSelector& makeSelector(std::vector<engine::AssetRef<const SpellConfig>> spells,
                                std::vector<const SpellView*>* selected = nullptr) {
        engine::SceneObject& object = scene().createObject("Caster");
        auto& selector = object.addComponent<SpellSelector>();
        selector.spells = std::move(spells);
        if (selected) {
            // The handler keeps the raw pointer, so the vector must outlive every selection the
            // selector announces. It subscribes before any frame runs, so a selection made on the
            // first frame is recorded too.
            selector.OnSpellSelected.subscribe(
                [selected](const SpellView* view) { selected->push_back(view); });
        }
        return selector;
    }
};

}  // namespace arena::testing
