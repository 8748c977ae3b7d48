#pragma once

// The settings window's and the controls page's component types.
void registerMenuSettingsTypes();
