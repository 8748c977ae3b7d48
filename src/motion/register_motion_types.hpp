#pragma once

// The movement, input and camera types content may name.
void registerMotionTypes();
