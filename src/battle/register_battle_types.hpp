#pragma once

// Makes the battle's components and assets authorable in content files (setUpGame registers the
// combat and window types they refer to).
void registerBattleTypes();
