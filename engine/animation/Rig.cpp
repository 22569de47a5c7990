/*
 * Gathers two-bone constraints into a flat list and solves them in that order on the animated
 * pose. RigBuilder registers itself in a shared active list while enabled, and Evaluate walks the
 * entries collected by Build, passing each layer's weight to its constraint. The constraint turns
 * its transforms and weights into a goal for SolveTwoBoneIK, which moves the bones. Order matters,
 * since a later constraint starts from the pose left by earlier ones.
 */
#include "engine/animation/Rig.h"

#include "engine/animation/Animator.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/animation/detail/ActiveList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

void TwoBoneIKConstraint::Solve(float weight) const
{
    // The weight first: a rig held at 0 (no item in hand) is most constraints most frames.
    const float w = Math::Clamp01(weight) * Math::Clamp01(m_Weight);
    if (w <= 0.0f) {
        return;
    }
    Transform* root = m_Root.Get();
    Transform* mid = m_Mid.Get();
    Transform* tip = m_Tip.Get();
    Transform* target = m_Target.Get();
    if (!root || !mid || !tip || !target) {
        return;
    }
    TwoBoneIKGoal goal;
    goal.position = target->GetPosition();
    goal.rotation = target->GetRotation();
    goal.hasRotation = m_TargetRotationWeight > 0.0f;
    // Layer weight 0.5 and m_Weight 0.8 give w = 0.4; a m_TargetRotationWeight of 0.5 then makes
    // the rotation weight 0.2.
    goal.positionWeight = w;
    goal.rotationWeight = w * Math::Clamp01(m_TargetRotationWeight);
    if (Transform* hint = m_Hint.Get()) {
        goal.hint = hint->GetPosition();
        goal.hasHint = true;
        // Not multiplied by w here, because SolveTwoBoneIK scales the hint by the position weight
        // itself.
        goal.hintWeight = Math::Clamp01(m_HintWeight);
    }
    SolveTwoBoneIK(*root, *mid, *tip, goal);
}

RigBuilder::~RigBuilder()
{
    // Covers destruction while still registered, so the active list does not keep a pointer to a
    // dead builder.
    if (m_registered) {
        AnimDetail::ActiveRigBuilders().Remove(this);
    }
}

void RigBuilder::OnCreate()
{
    // An earlier Build or Evaluate call may already have collected the constraints.
    if (!m_built) {
        Build();
    }
}

void RigBuilder::OnEnable()
{
    if (!m_registered) {
        AnimDetail::ActiveRigBuilders().Add(this);
        m_registered = true;
    }
}

void RigBuilder::OnDisable()
{
    if (m_registered) {
        AnimDetail::ActiveRigBuilders().Remove(this);
        m_registered = false;
    }
}

void RigBuilder::Build()
{
    m_constraints.clear();
    m_layerGather.clear();
    m_animator = GetSceneObject().GetComponentInParent<Animator>(true);
    if (m_Layers.empty()) {
        GetSceneObject().GetComponentsInChildren<RigLayer>(m_layerGather, true);
    } else {
        for (const Ref<RigLayer>& layer : m_Layers) {
            // Null references are dropped here, while a layer listed twice has its constraints
            // entered, and solved, twice.
            if (RigLayer* l = layer.Get()) {
                m_layerGather.push_back(l);
            }
        }
    }
    for (RigLayer* layer : m_layerGather) {
        m_gather.clear();
        layer->GetSceneObject().GetComponentsInChildren<TwoBoneIKConstraint>(m_gather, true);
        for (TwoBoneIKConstraint* c : m_gather) {
            m_constraints.push_back({Ref<RigLayer>(layer), Ref<TwoBoneIKConstraint>(c)});
        }
    }
    // The raw pointers are only good during the build; clearing drops them but keeps the capacity
    // for the next one. What lasts is held through Ref.
    m_gather.clear();
    m_layerGather.clear();
    m_built = true;
}

void RigBuilder::Evaluate()
{
    if (!m_built) {
        Build();
    }
    // A rig adjusts a fresh pose: on an update that left the pose as it was (the last solve
    // included), solving again would bend a partly weighted limb further.
    if (m_animator && (!m_animator->IsActiveAndEnabled() || m_animator->KeptPose())) {
        return;
    }
    for (const Entry& e : m_constraints) {
        const RigLayer* layer = e.layer.Get();
        const TwoBoneIKConstraint* c = e.constraint.Get();
        // Enabled states and the layer weight are read on each call, so changing them needs no
        // rebuild.
        if (layer && c && layer->IsActiveAndEnabled() && c->IsActiveAndEnabled()) {
            c->Solve(layer->m_Weight);
        }
    }
}

} // namespace Engine
