#pragma once

// The portal and teleporter components, for content files.
void registerPortalTypes();
