#pragma once
// MathUtility: rotation, layer and angle helpers of the game's own (beyond engine/math).
//
//   Quat local = MathUtility::InverseTransformQuaternion(parent.GetRotation(), world);
//   float pitch = MathUtility::ClampInnerAngle(euler.x);   // 190 -> -170
//
// Angles in degrees.
#include "engine/math/Types.h"

#include <cstdint>

namespace Controller::Utils {

struct MathUtility {
    // inverse(world) * rotation: `rotation` expressed relative to `world`.
    static Engine::Quat InverseTransformQuaternion(const Engine::Quat& world, const Engine::Quat& rotation);
    static Engine::Vec3 TransformDirection(const Engine::Vec3& direction, const Engine::Quat& rotation);
    static Engine::Vec3 InverseTransformDirection(const Engine::Vec3& direction, const Engine::Quat& rotation);
    // Bit (layer mod 32) of the mask.
    static constexpr bool InLayerMask(int layer, std::uint32_t mask)
    {
        return (mask & (std::uint32_t{1} << (static_cast<unsigned>(layer) & 31u))) != 0;
    }
    // One correction each way: +360 below -180, then -360 above 180. Inputs in (-540, 540)
    // land in [-180, 180]; 180 stays 180.
    static float ClampInnerAngle(float angle);
    // Steps `angle` by `delta` unless that leaves [min, max]; judged against the nearer bound
    // (max on a tie), which is returned instead. min == max returns min.
    static float ClampAngle(float angle, float delta, float min, float max);
};

} // namespace Controller::Utils
