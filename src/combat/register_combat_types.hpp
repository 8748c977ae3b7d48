#pragma once

// Makes the combat components and assets authorable in content files.
void registerCombatTypes();
