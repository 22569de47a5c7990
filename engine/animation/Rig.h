#pragma once
// Rig: IK constraints solved on top of the animated pose.
//
//   Character (Animator, RigBuilder { m_Layers: [HandsRig] })
//     HandsRig (RigLayer { m_Weight: 1 })
//       LeftHandIK (TwoBoneIKConstraint { m_Root: upper arm, m_Mid: forearm, m_Tip: hand,
//                                         m_Target: grip, m_Hint: elbow hint })
//
// A RigBuilder holds rig layers; each layer holds the two-bone constraints found on its object
// and below it when the builder is built (Build(), also on creation). The AnimationSystem
// solves every enabled builder after all animators, layer by layer in list order; a layer's
// weight (0..1) scales its constraints' weights and a disabled layer or constraint is skipped.
// Bones and goals are read from the constraints at every solve, so moving a goal or assigning
// new bones needs no rebuild; adding or removing constraints or layers does.
//
// The rig works on the pose of the Animator on its object (or above it): while that animator is
// disabled (a ragdoll owns the bones) the rig does not solve.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace Engine {

class Animator;
class Transform;

class TwoBoneIKConstraint : public Component {
public:
    Ref<Transform> m_Root;
    Ref<Transform> m_Mid;
    Ref<Transform> m_Tip;
    Ref<Transform> m_Target;
    Ref<Transform> m_Hint;                 // optional
    float m_Weight = 1.0f;
    float m_TargetRotationWeight = 1.0f;   // how far the tip takes the target's rotation
    float m_HintWeight = 1.0f;

    // Solves with the given overall weight (the layer's times the constraint's). Missing
    // bones or target: nothing happens.
    void Solve(float weight) const;
};

class RigLayer : public Component {
public:
    float m_Weight = 1.0f;
};

class RigBuilder : public Component {
public:
    std::vector<Ref<RigLayer>> m_Layers;   // empty: every rig layer below this object

    ~RigBuilder() override;

    // Collects the constraints of every layer (again).
    void Build();
    // Solves every layer now (the AnimationSystem calls this after the animators).
    void Evaluate();
    int GetConstraintCount() const { return static_cast<int>(m_constraints.size()); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Entry {
        Ref<RigLayer> layer;
        Ref<TwoBoneIKConstraint> constraint;
    };
    std::vector<Entry> m_constraints;
    Ref<Animator> m_animator;   // whose pose the rig adjusts; null when there is none
    std::vector<TwoBoneIKConstraint*> m_gather;
    std::vector<RigLayer*> m_layerGather;
    bool m_built = false;
    bool m_registered = false;
};

} // namespace Engine
