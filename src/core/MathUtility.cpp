/*
 * Moves rotations and directions into and out of a rotated frame and limits stepped angles, with
 * ClampAngle wrapping each of its differences through ClampInnerAngle.
 */
#include "src/core/MathUtility.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Controller::Utils {

Engine::Quat MathUtility::InverseTransformQuaternion(const Engine::Quat& world, const Engine::Quat& rotation)
{
    return glm::inverse(world) * rotation;
}

Engine::Vec3 MathUtility::TransformDirection(const Engine::Vec3& direction, const Engine::Quat& rotation)
{
    return rotation * direction;
}

Engine::Vec3 MathUtility::InverseTransformDirection(const Engine::Vec3& direction, const Engine::Quat& rotation)
{
    return glm::inverse(rotation) * direction;
}

float MathUtility::ClampInnerAngle(float angle)
{
    if (angle < -180.0f) {
        angle += 360.0f;
    }
    if (angle > 180.0f) {
        angle -= 360.0f;
    }
    return angle;
}

float MathUtility::ClampAngle(float angle, float delta, float min, float max)
{
    if (min == max) {
        return min;
    }
    // Differences are wrapped, so 350 and -10 count as the same angle: with limits -45 and 45, 350
    // stepped by -50 is nearer min (35 against 55), passes it by 15 and gives -45.
    const float toMin = ClampInnerAngle(min - angle);
    const float pastMax = ClampInnerAngle(angle - max);
    const float next = angle + delta;
    if (std::fabs(toMin) < std::fabs(pastMax)) {
        return ClampInnerAngle(min - next) <= 0.0f ? next : min;
    }
    return ClampInnerAngle(next - max) <= 0.0f ? next : max;
}

} // namespace Controller::Utils
