#pragma once

// What the game sets up once the runtime exists: the types its content names (every engine
// system's and every subsystem's, the one list of them) and the names of its physics layers.
void setUpGame();
