#pragma once
// Two-bone IK: poses a root -> mid -> tip chain (upper arm, forearm, hand) so that the tip
// reaches a goal, bending the mid joint toward a hint. Works on world poses of live transforms;
// bone lengths come from the current pose. Nothing allocates.
//
//   TwoBoneIKGoal goal;
//   goal.position = grip.GetPosition();
//   goal.hint = elbowHint.GetPosition(); goal.hasHint = true;
//   SolveTwoBoneIK(upperArm, forearm, hand, goal);
//
// A goal out of reach stretches the chain straight toward it; one too close folds it as far as
// the lengths allow. Weights blend from the pose as found (0 changes nothing).
#include "engine/math/Types.h"

namespace Engine {

class Transform;

struct TwoBoneIKGoal {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};   // the tip's world rotation, when hasRotation
    Vec3 hint{0.0f};                          // where the mid joint should point, when hasHint
    bool hasRotation = false;
    bool hasHint = false;
    float positionWeight = 1.0f;
    float rotationWeight = 1.0f;
    float hintWeight = 1.0f;
};

void SolveTwoBoneIK(Transform& root, Transform& mid, Transform& tip, const TwoBoneIKGoal& goal);

} // namespace Engine
