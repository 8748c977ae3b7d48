#pragma once

// Makes the pools, their companions and the pool test bench authorable in content files.
void registerPoolingTypes();
