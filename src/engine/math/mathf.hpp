#pragma once

#include <limits>

namespace engine::mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Tolerance for "close enough to zero" tests, not the smallest float.
inline constexpr float Epsilon = 1e-6f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// lo > hi is not an error: lo wins, as the test order says.
float clamp(float v, float lo, float hi);
int clamp(int v, int lo, int hi);
float clamp01(float v);

float lerp(float a, float b, float t);  // t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);  // clamped to 0..1; a == b gives 0

float moveTowards(float current, float target, float maxDelta);

// Wraps t into [0, length]; pingPong goes 0..length..0. length <= 0 gives 0.
float repeat(float t, float length);
float pingPong(float t, float length);

// Shortest signed difference from current to target, in (-180, 180].
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);  // t clamped, along the shortest way round
float moveTowardsAngle(float current, float target, float maxDelta);

// Equal within a few float steps, or within Epsilon near zero.
bool approximately(float a, float b);
float sign(float v);  // 1 for v >= 0, else -1

// Critically damped spring; velocity is carried between calls. deltaTime <= 0 changes nothing.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
// Eases from `from` to `to` with zero slope at both ends; t clamped to 0..1.
float smoothStep(float from, float to, float t);

}  // namespace engine::mathf
