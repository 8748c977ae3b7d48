#pragma once

// Makes the battle's components and assets authorable in content files. The arena's characters
// and windows come from combat and the window manager, which it registers as well.
void registerBattleTypes();
