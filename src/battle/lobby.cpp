/*
 * Keeps the list of characters and answers enemy queries by comparing object layers, skipping
 * references that no longer resolve.
 */
#include "battle/lobby.hpp"

#include "engine/content/type_registry.hpp"

void Lobby::describe(engine::FieldSetBuilder<Lobby>& type) {
    type.field("characters", &Lobby::characters);
}

void Lobby::AddCharacter(Character& character) {
    // No check for duplicates: a character added twice is listed twice and appears twice in
    // GetEnemies.
    characters.emplace_back(&character);
}

std::vector<Lobby::Character*> Lobby::GetEnemies(int layer) const {
    std::vector<Character*> enemies;
    for (const auto& reference : characters) {
        Character* character = reference.get();
        if (character && character->object().layer() != layer) {
            enemies.push_back(character);
        }
    }
    return enemies;
}

Lobby::Character* Lobby::GetNearestEnemy(engine::Vector3 characterPos, int layer) const {
    Character* nearest = nullptr;
    float nearestDistance = 0.0f;
    // Every launch asks this, so it walks the registry without building a list.
    for (const auto& reference : characters) {
        Character* enemy = reference.get();
        if (!enemy || enemy->object().layer() == layer) {
            continue;
        }
        const float distance =
            engine::Vector3::distance(characterPos, enemy->transform().position());
        // The first enemy is taken whatever its distance; later ones must be strictly nearer.
        // Distances 5, 3, 3 therefore give the second enemy.
        if (!nearest || distance < nearestDistance) {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    return nearest;
}
