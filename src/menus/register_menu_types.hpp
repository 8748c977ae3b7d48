#pragma once

// The menus' component and asset types: mode buttons, the scene loader and the loading screen,
// pause, and the small interface pieces.
void registerMenuTypes();
