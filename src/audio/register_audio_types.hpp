#pragma once

// The game's audio types: the settings screen's volume sliders and the music and sound players
// with their small companions.
void registerGameAudioTypes();
