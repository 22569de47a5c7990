#pragma once
// Math: scalar, vector, rotation and matrix helpers with the engine's conventions baked in.
//
// Conventions (the game's algorithms depend on them to the sign):
//   - World space is left-handed, y up, +z forward, +x right.
//   - Every angle in this API is in degrees.
//   - Euler angles are (pitch about x, yaw about y, roll about z). They compose as roll first,
//     then pitch, then yaw:
//       Euler(p, y, r) == AngleAxis(y, Up) * AngleAxis(p, Right) * AngleAxis(r, Forward).
//   - A positive rotation about an axis is clockwise when looking along the axis, so:
//       positive yaw   turns +z toward +x   (turn right),
//       positive pitch turns +z toward -y   (look down),
//       positive roll  turns +x toward +y.
//   - EulerAngles() returns each angle in [0, 360); at pitch +-90 (gimbal lock) the roll comes back 0.
//   - LookRotation(forward, up) turns +z onto forward and +y as close to up as possible.
//   - SignedAngle(from, to, axis) is positive when the shortest turn from -> to is a positive
//     rotation about axis: SignedAngle(Forward, Right, Up) == +90.
//
//   Quat q = Math::Euler(0, 90, 0);             // yaw right by a quarter turn
//   Vec3 f = Math::ForwardOf(q);                // (1, 0, 0)
//   float h = Math::MoveTowardsAngle(h, target, turnSpeed * dt);
//   pos = Math::SmoothDamp(pos, goal, m_velocity, 0.3f, dt);   // velocity is caller-owned state
//
// Nothing here allocates. Functions that take a direction accept any length unless they say so.
#include "engine/math/Types.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace Engine::Math {

// --- constants --------------------------------------------------------------------------------
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// Tolerance for quantities of order one (lengths, dot products). Also the length below which a
// vector counts as zero for Normalized() and friends.
inline constexpr float Epsilon = 1e-5f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr Quat Identity{1.0f, 0.0f, 0.0f, 0.0f}; // GLM order: w, x, y, z

// --- scalars ----------------------------------------------------------------------------------
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Interpolates from -> to with an ease-in-out curve (3t^2 - 2t^3), t clamped. Note the
// arguments: this is an interpolation, not GLSL's smoothstep(edge0, edge1, x).
inline float SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}
// Equal within Epsilon, relative to the larger magnitude once that exceeds one.
inline bool Approximately(float a, float b)
{
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= Epsilon * scale;
}
// Wraps t into [0, length); length must be positive.
inline float Repeat(float t, float length)
{
    const float r = t - std::floor(t / length) * length;
    return (r >= length || r < 0.0f) ? 0.0f : r; // rounding can land exactly on length
}
// Bounces t between 0 and length.
inline float PingPong(float t, float length)
{
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// Shortest signed difference target - current, in (-180, 180].
inline float DeltaAngle(float current, float target)
{
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// Lerp along the shortest way round; t clamped. The result is not wrapped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Steps current toward target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// MoveTowards along the shortest way round; lands exactly on target (unwrapped) when in reach.
inline float MoveTowardsAngle(float current, float target, float maxDelta)
{
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= maxDelta)
        return current + delta;
    return MoveTowards(current, current + delta, maxDelta);
}
// Critically damped spring toward target that never overshoots it. velocity is the caller's
// state between calls; smoothTime is roughly the time to reach the target. maxSpeed caps the
// speed. A non-positive deltaTime leaves everything unchanged.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);

// --- vectors ----------------------------------------------------------------------------------
inline float Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
inline Vec3 Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); } // Cross(Right, Up) == Forward
inline float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vec3& a, const Vec3& b) { return Magnitude(b - a); }
inline Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }
// Unit vector along v; vectors shorter than Epsilon come back as Zero.
inline Vec3 Normalized(const Vec3& v)
{
    const float m = Magnitude(v);
    return m > Epsilon ? v / m : Zero;
}
inline Vec3 ClampMagnitude(const Vec3& v, float maxLength)
{
    const float sq = SqrMagnitude(v);
    return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
}
// Component of v along onNormal (any length); Zero for a zero normal.
inline Vec3 Project(const Vec3& v, const Vec3& onNormal)
{
    const float sq = SqrMagnitude(onNormal);
    return sq > Epsilon * Epsilon ? onNormal * (Dot(v, onNormal) / sq) : Zero;
}
// v with its component along normal (any length) removed; v itself for a zero normal.
inline Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) { return v - Project(v, normal); }
// Mirrors v in the plane with the given unit normal.
inline Vec3 Reflect(const Vec3& v, const Vec3& normal) { return v - 2.0f * Dot(v, normal) * normal; }
// Unsigned angle between two directions in [0, 180]; 0 if either is zero.
inline float Angle(const Vec3& a, const Vec3& b)
{
    return std::atan2(Magnitude(Cross(a, b)), Dot(a, b)) * Rad2Deg; // exact near 0 and 180 too
}
// Angle(from, to) signed by the turn's sense about axis; +180 for opposite directions.
inline float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis)
{
    const float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}
// Steps current toward target by at most maxDelta of distance, never past it.
inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta)
{
    const Vec3 d = target - current;
    const float dist = Magnitude(d);
    if (dist <= maxDelta || dist == 0.0f)
        return target;
    return current + d * (maxDelta / dist);
}
// Spherical interpolation of directions: the angle goes a -> b along the great circle while the
// length lerps; t clamped. Opposite directions turn about an arbitrary perpendicular axis.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
Vec3 SlerpUnclamped(const Vec3& a, const Vec3& b, float t);
// Turns current's direction toward target's by at most maxDegrees and moves its length by at most
// maxMagnitudeDelta. Never overshoots; zero vectors just move in length.
Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxDegrees, float maxMagnitudeDelta);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = Infinity);

// --- rotations --------------------------------------------------------------------------------
// Rotation of degrees about axis (any length; a zero axis gives Identity).
inline Quat AngleAxis(float degrees, const Vec3& axis)
{
    const float m = Magnitude(axis);
    return m > 0.0f ? glm::angleAxis(degrees * Deg2Rad, axis / m) : Identity;
}
// Roll about z, then pitch about x, then yaw about y (see the top of this file).
inline Quat Euler(float pitch, float yaw, float roll)
{
    return AngleAxis(yaw, Up) * AngleAxis(pitch, Right) * AngleAxis(roll, Forward);
}
inline Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// The inverse of Euler, each angle in [0, 360). Pitch comes back in [0, 90] or [270, 360).
Vec3 EulerAngles(const Quat& q);
// Rotation turning +z onto forward with +y as close to up as possible. A zero forward gives
// Identity; an up parallel to forward gives the shortest turn from +z.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
// Shortest rotation turning from onto to (any lengths); Identity if either is zero.
Quat FromToRotation(const Vec3& from, const Vec3& to);
inline Quat Inverse(const Quat& q) { return glm::inverse(q); }
inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
inline Vec3 ForwardOf(const Quat& q) { return q * Forward; }
inline Vec3 RightOf(const Quat& q) { return q * Right; }
inline Vec3 UpOf(const Quat& q) { return q * Up; }
// Angle of the rotation taking a to b, in [0, 180].
inline float Angle(const Quat& a, const Quat& b)
{
    const Quat d = glm::conjugate(a) * b;
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::fabs(d.w)) * Rad2Deg;
}
// Shortest-path spherical interpolation; Slerp clamps t to [0, 1].
inline Quat SlerpUnclamped(const Quat& a, const Quat& b, float t)
{
    return glm::normalize(glm::slerp(a, b, t));
}
inline Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }
// Turns from toward to by at most maxDegrees, never past it.
inline Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees)
{
    const float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

// --- matrices ---------------------------------------------------------------------------------
// Scale, then rotate, then translate.
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
inline Mat4 Inverse(const Mat4& m) { return glm::inverse(m); }
// Affine transforms only: the bottom row is taken to be (0, 0, 0, 1).
inline Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }
// The upper 3x3 applied as is: no translation, and scale (or shear) is NOT removed.
inline Vec3 TransformDirection(const Mat4& m, const Vec3& d) { return Vec3(m * Vec4(d, 0.0f)); }
// Splits an affine matrix into TRS(pos, rot, scale). A mirroring matrix comes back with a
// negative scale.x; a zero-scale axis is rebuilt from the other two so rot stays a rotation.
void DecomposeTRS(const Mat4& m, Vec3& position, Quat& rotation, Vec3& scale);

} // namespace Engine::Math
