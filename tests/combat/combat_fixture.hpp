#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "game/game_setup.hpp"

namespace arena::testing {

using ReviVar::Engines::RizaDed::SpellConfig;
using ReviVar::Engines::RizaDed::SpellData;
using ReviVar::Engines::RizaDed::SpellSelector;
using ReviVar::Engines::RizaDed::SpellView;

// Spells made in code, over the game's own content (animators, rigs).
class CombatTest : public engine::testing::EngineTest {
  protected:
    CombatTest() {
        setUpGame();
        resources_.emplace(*runtime, ARENA_CONTENT_DIR);
    }
    void TearDown() override {
        resources_.reset();
        EngineTest::TearDown();
    }

    engine::AssetRef<const SpellConfig> makeSpell(const std::string& id, SpellData data = {},
                                                  engine::TemplateRef projectile = {}) {
        auto view = std::make_shared<SpellView>();
        if (projectile) {
            auto pooled = std::make_shared<ManagerPooling::PoolObject>();
            pooled->poolingObject = std::move(projectile);
            pooled->idGroup = id + "Projectile";
            view->spell = {"Pools/" + id, pooled};
        }
        auto config = std::make_shared<SpellConfig>();
        config->id = id;
        config->data = {"Spells/" + id + "Data", std::make_shared<SpellData>(std::move(data))};
        config->view = {"Spells/" + id + "View", view};
        return {"Spells/" + id, config};
    }

    SpellSelector& makeSelector(std::vector<engine::AssetRef<const SpellConfig>> spells,
                                std::vector<const SpellView*>* selected = nullptr) {
        engine::SceneObject& object = scene().createObject("Caster");
        auto& selector = object.addComponent<SpellSelector>();
        selector.spells = std::move(spells);
        if (selected) {
            selector.OnSpellSelected.subscribe(
                [selected](const SpellView* view) { selected->push_back(view); });
        }
        return selector;
    }

    std::optional<engine::Resources> resources_;
};

}  // namespace arena::testing
