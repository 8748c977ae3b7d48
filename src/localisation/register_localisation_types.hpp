#pragma once

// The localisation's authorable types: the self-localising labels and their text sources.
void registerLocalisationTypes();
