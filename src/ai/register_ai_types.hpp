#pragma once

// The bots' components and assets.
void registerAiTypes();
