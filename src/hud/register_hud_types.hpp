#pragma once

// Makes the combat views (bars, vignettes, auras, score texts, emotes, clean-up) authorable in
// content files.
void registerHudTypes();
