#pragma once

// Makes the window manager, window buttons and their assets authorable in content files.
void registerWindowTypes();
