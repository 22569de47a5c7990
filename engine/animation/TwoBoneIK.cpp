#include "engine/animation/TwoBoneIK.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr float Tiny = 1e-5f;

// Any unit vector perpendicular to v (v non-zero).
Vec3 Perpendicular(const Vec3& v)
{
    const Vec3 other = std::fabs(v.y) < 0.9f * Math::Magnitude(v) ? Math::Up : Math::Right;
    return Math::Normalized(Math::Cross(v, other));
}
} // namespace

void SolveTwoBoneIK(Transform& root, Transform& mid, Transform& tip, const TwoBoneIKGoal& goal)
{
    const float positionWeight = Math::Clamp01(goal.positionWeight);
    const Vec3 a = root.GetPosition();
    const Vec3 b = mid.GetPosition();
    const Vec3 c = tip.GetPosition();
    const Vec3 ab = b - a;
    const Vec3 bc = c - b;
    const float upper = Math::Magnitude(ab);
    const float lower = Math::Magnitude(bc);
    if (upper < Tiny || lower < Tiny) {
        return;   // a collapsed bone has no direction to turn
    }
    const Vec3 target = c + (goal.position - c) * positionWeight;

    if (positionWeight > 0.0f) {
        // 1. Bend the mid joint so that root-to-tip distance equals root-to-target distance.
        const float reach = Math::Clamp(Math::Distance(a, target), std::fabs(upper - lower) + Tiny, upper + lower - Tiny);
        const float interiorNow = Math::Angle(-ab, bc);
        const float cosWanted = Math::Clamp((upper * upper + lower * lower - reach * reach) / (2.0f * upper * lower), -1.0f, 1.0f);
        const float interiorWanted = std::acos(cosWanted) * Math::Rad2Deg;
        Vec3 axis = Math::Cross(ab, bc);
        if (Math::SqrMagnitude(axis) < Tiny * Tiny) {
            // Straight chain: bend in the plane of the hint if there is one.
            axis = goal.hasHint ? Math::Cross(goal.hint - a, ab) : Vec3(0.0f);
            if (Math::SqrMagnitude(axis) < Tiny * Tiny) {
                axis = Perpendicular(ab);
            }
        }
        // Turning the lower bone about (ab x bc) by a positive angle folds it toward the upper one.
        mid.SetRotation(Math::AngleAxis(interiorNow - interiorWanted, axis) * mid.GetRotation());

        // 2. Swing the whole chain so the tip points at the target.
        const Vec3 toTip = tip.GetPosition() - a;
        const Vec3 toTarget = target - a;
        root.SetRotation(Math::FromToRotation(toTip, toTarget) * root.GetRotation());
    }

    // 3. Twist the chain about the root-target line so the mid joint faces the hint.
    const float hintWeight = Math::Clamp01(goal.hintWeight) * positionWeight;
    if (goal.hasHint && hintWeight > 0.0f) {
        const Vec3 line = Math::Normalized(tip.GetPosition() - a);
        const Vec3 midOff = Math::ProjectOnPlane(mid.GetPosition() - a, line);
        const Vec3 hintOff = Math::ProjectOnPlane(goal.hint - a, line);
        if (Math::SqrMagnitude(line) > 0.0f && Math::Magnitude(midOff) > Tiny && Math::Magnitude(hintOff) > Tiny) {
            const float angle = Math::SignedAngle(midOff, hintOff, line) * hintWeight;
            root.SetRotation(Math::AngleAxis(angle, line) * root.GetRotation());
        }
    }

    const float rotationWeight = Math::Clamp01(goal.rotationWeight);
    if (goal.hasRotation && rotationWeight > 0.0f) {
        tip.SetRotation(Math::Slerp(tip.GetRotation(), goal.rotation, rotationWeight));
    }
}

} // namespace Engine
