#pragma once

// Everything the engine's math offers, in one include.

#include "engine/math/mathf.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"
