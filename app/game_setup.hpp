#pragma once

// What the game sets up once the runtime exists: the types its content names and the names of
// its physics layers.
void setUpGame();
