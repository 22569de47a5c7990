#include "engine/math/Math.h"

#include <glm/mat3x3.hpp>

namespace Engine::Math {

namespace {

// Below this |a x b| of unit vectors, a and b count as parallel (or opposite).
constexpr float kParallel = 1e-6f;

// A unit vector perpendicular to the unit vector u. Prefers Up so that opposite horizontal
// directions turn about the vertical (turning round) rather than through the floor.
Vec3 AnyPerpendicular(const Vec3& u)
{
    Vec3 p = Up - u * Dot(u, Up);
    if (SqrMagnitude(p) < 1e-6f)
        p = Right - u * Dot(u, Right);
    return glm::normalize(p);
}

// Axis and angle (radians) of the shortest turn between unit vectors.
void TurnBetween(const Vec3& from, const Vec3& to, Vec3& axis, float& radians)
{
    const Vec3 c = Cross(from, to);
    const float s = Magnitude(c);
    const float d = Dot(from, to);
    radians = std::atan2(s, d);
    axis = s > kParallel ? c / s : AnyPerpendicular(from);
}

double WrapDegrees(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d;
}

float ToDegrees360(double radians)
{
    const float d = static_cast<float>(WrapDegrees(radians * (180.0 / 3.14159265358979323846)));
    return d >= 360.0f ? 0.0f : d; // 359.9999999 rounds up to 360 in float
}

} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed)
{
    if (!(deltaTime > 0.0f))
        return current;
    // Critically damped spring, integrated with a Pade approximation of exp(-omega * dt).
    smoothTime = std::fmax(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float goal = current - change; // target, moved closer if maxSpeed caps the step
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = goal + (change + temp) * decay;
    if ((target - current > 0.0f) == (result > target)) { // would pass the target
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed)
{
    if (!(deltaTime > 0.0f))
        return current;
    smoothTime = std::fmax(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vec3 goal = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vec3 result = goal + (change + temp) * decay;
    if (Dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = Zero;
    }
    return result;
}

Vec3 SlerpUnclamped(const Vec3& a, const Vec3& b, float t)
{
    const float la = Magnitude(a);
    const float lb = Magnitude(b);
    if (la < Epsilon || lb < Epsilon)
        return a + (b - a) * t;
    Vec3 axis;
    float radians;
    TurnBetween(a / la, b / lb, axis, radians);
    const Vec3 dir = glm::angleAxis(radians * t, axis) * (a / la);
    return dir * LerpUnclamped(la, lb, t);
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxDegrees, float maxMagnitudeDelta)
{
    const float lc = Magnitude(current);
    const float lt = Magnitude(target);
    if (lc < Epsilon || lt < Epsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const Vec3 from = current / lc;
    const Vec3 to = target / lt;
    Vec3 axis;
    float radians;
    TurnBetween(from, to, axis, radians);
    const float maxRadians = maxDegrees * Deg2Rad;
    const Vec3 dir = radians <= maxRadians ? to : glm::angleAxis(maxRadians, axis) * from;
    return dir * MoveTowards(lc, lt, maxMagnitudeDelta);
}

Vec3 EulerAngles(const Quat& rotation)
{
    // Read the angles off the rotated basis of R = Ry(yaw) Rx(pitch) Rz(roll):
    //   forward = (cos p sin y, -sin p, cos p cos y), right.y = sin r cos p, up.y = cos r cos p.
    // Done in double: near gimbal lock the float products lose the small terms.
    double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0.0)
        return Zero;
    x /= n, y /= n, z /= n, w /= n;
    const double fx = 2.0 * (x * z + w * y);
    const double fy = 2.0 * (y * z - w * x);
    const double fz = 1.0 - 2.0 * (x * x + y * y);
    const double cosPitch = std::sqrt(fx * fx + fz * fz);
    const double pitch = std::atan2(-fy, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-5) {
        yaw = std::atan2(fx, fz);
        roll = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
    } else {
        // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw. With roll 0,
        // right = (cos y, 0, -sin y).
        yaw = std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
        roll = 0.0;
    }
    return {ToDegrees360(pitch), ToDegrees360(yaw), ToDegrees360(roll)};
}

Quat FromToRotation(const Vec3& from, const Vec3& to)
{
    const Vec3 f = Normalized(from);
    const Vec3 t = Normalized(to);
    if (f == Zero || t == Zero)
        return Identity;
    Vec3 axis;
    float radians;
    TurnBetween(f, t, axis, radians);
    return glm::angleAxis(radians, axis);
}

Quat LookRotation(const Vec3& forward, const Vec3& up)
{
    const Vec3 f = Normalized(forward);
    if (f == Zero)
        return Identity;
    const Vec3 r = Cross(up, f);
    const float rl = Magnitude(r);
    if (rl < kParallel)
        return FromToRotation(Forward, f);
    const Vec3 right = r / rl;
    return glm::normalize(glm::quat_cast(glm::mat3(right, Cross(f, right), f)));
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale)
{
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

void DecomposeTRS(const Mat4& m, Vec3& position, Quat& rotation, Vec3& scale)
{
    position = Vec3(m[3]);
    Vec3 axes[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    for (int i = 0; i < 3; ++i) {
        scale[i] = Magnitude(axes[i]);
        axes[i] = scale[i] > 0.0f ? axes[i] / scale[i] : Zero;
    }
    if (Dot(Cross(axes[0], axes[1]), axes[2]) < 0.0f) { // mirrored: keep the rotation proper
        scale.x = -scale.x;
        axes[0] = -axes[0];
    }
    if (axes[2] == Zero)
        axes[2] = Cross(axes[0], axes[1]);
    if (axes[1] == Zero)
        axes[1] = Cross(axes[2], axes[0]);
    rotation = LookRotation(axes[2], axes[1]);
}

} // namespace Engine::Math
