/*
 * Scalar helpers for clamping, blending, wrapping, angles in degrees and easing. The angle
 * functions rest on repeat through deltaAngle, and most of the rest on clamp. No state is kept;
 * smoothDamp's velocity belongs to the caller.
 */
#include "engine/math/mathf.hpp"

#include <algorithm>
#include <cmath>

namespace engine::mathf {

// NaN fails both tests and is returned as it is.
float clamp(float v, float lo, float hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

int clamp(int v, int lo, int hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

// Also works with a above b: inverseLerp(10, 0, 2.5) is 0.75.
float inverseLerp(float a, float b, float v) {
    if (a == b) {
        return 0.0f;
    }
    return clamp01((v - a) / (b - a));
}

// Lands exactly on target once it is within reach. A negative maxDelta moves away from it.
float moveTowards(float current, float target, float maxDelta) {
    const float diff = target - current;
    if (std::fabs(diff) <= maxDelta) {
        return target;
    }
    return current + sign(diff) * maxDelta;
}

float repeat(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    // floor makes negative input wrap upwards: repeat(-30, 360) is 330. The clamp catches rounding
    // that would land just outside the range.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    const float wrapped = repeat(t, length * 2.0f);
    // For length 3 and t 4, wrapped is 4 and the result is 3 - 1 = 2.
    return length - std::fabs(wrapped - length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    // From 10 to 350 repeat gives 340, which becomes -20.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    // Steps towards the unwrapped target: from 350 to 10 by 5, it aims at 370 and returns 355.
    return moveTowards(current, current + delta, maxDelta);
}

bool approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, Epsilon);
}

float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    // Spring of natural frequency 2 / smoothTime, integrated with a Pade approximation of exp.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay about 0.67, close to
    // exp(-0.4).
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    // Limiting the distance the spring sees is what limits its speed; an infinite maxSpeed leaves
    // it unchanged.
    const float change = clamp(current - target, -maxChange, maxChange);
    const float clampedTarget = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = clampedTarget + (change + temp) * decay;

    // Never pass the real target.
    const float before = target - current;
    if ((before > 0.0f && output > target) || (before < 0.0f && output < target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

// from and to are output values, not the input edges of GLSL's smoothstep. A t of 0.25 gives a
// weight of 0.15625.
float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

}  // namespace engine::mathf
