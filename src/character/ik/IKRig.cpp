/*
 * Fades the weight of a rig layer and moves the rig between the character's animator and its
 * skins. A weight request only starts a fade; OnUpdate advances it and writes the layer.
 * Initialize has to run before Detach or the hands' Attach can do their work, since both use the
 * animator it stores. The hands rig also points its two arm constraints at the bones that animator
 * reports when a skin is attached.
 */
#include "src/character/ik/IKRig.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/animator/AnimatorMonitor.h"

#include "engine/animation/Animator.h"
#include "engine/animation/HumanBone.h"
#include "engine/animation/Rig.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"

#include <algorithm>

namespace Controller::Character {

// --- WeightFade ------------------------------------------------------------------------------

void WeightFade::Start(float current, float target, float seconds)
{
    from = current;
    to = target;
    duration = seconds;
    elapsed = 0.0f;
    running = true;
}

float WeightFade::Advance(float deltaTime)
{
    if (!running) {
        return to;
    }
    // A negative step counts as zero, so a fade never runs backwards. For a fade from 0 to 1 over
    // 0.15 s, 0.05 s gives about 0.33, and at 0.15 s or later the exact target is returned and the
    // fade stops. A duration of zero or less ends on the first call, before the division.
    elapsed += std::max(deltaTime, 0.0f);
    if (duration <= 0.0f || elapsed >= duration) {
        running = false;
        return to;
    }
    return from + (to - from) * (elapsed / duration);
}

// --- IKRig -----------------------------------------------------------------------------------

void IKRig::OnCreate()
{
    m_layer = GetSceneObject().GetComponent<Engine::RigLayer>();
    // Makes TargetWeight() agree with the layer's own starting weight until the first request.
    m_fade.to = Weight();
}

float IKRig::Weight() const
{
    const Engine::RigLayer* layer = m_layer.Get();
    return layer ? layer->m_Weight : 0.0f;
}

Engine::Animator* IKRig::AnimationController() const { return m_animator.Get(); }

void IKRig::EnableOrDisable(bool isEnable) { SetWeight(isEnable ? 1.0f : 0.0f); }

void IKRig::SetWeight(float weight)
{
    // Switching off at weight 0.4 fades from 0.4 to 0, and still takes the full FadeDuration.
    m_fade.Start(Weight(), weight, FadeDuration);
}

void IKRig::OnUpdate()
{
    // With no fade running the layer is not written, so a weight set on it directly stays.
    if (!m_fade.running) {
        return;
    }
    const float weight = m_fade.Advance(Engine::Time::DeltaTime());
    if (Engine::RigLayer* layer = m_layer.Get()) {
        layer->m_Weight = weight;
    }
}

void IKRig::Initialize(BaseCharacter& character)
{
    const AnimatorMonitor* monitor = character.Monitor();
    Engine::Animator* animator = monitor ? monitor->AnimationController() : nullptr;
    // The monitor's animator comes first; the one on the character's own object is used when there
    // is no monitor or it has none.
    m_animator = animator ? animator : character.GetSceneObject().GetComponent<Engine::Animator>();
}

void IKRig::MoveUnder(Engine::Transform& parent)
{
    Engine::Transform& t = GetTransform();
    t.SetParent(&parent, false);
    // Clearing the local position and rotation after the reparenting puts the rig exactly on its
    // new parent. Local scale is not reset here.
    t.SetLocalPosition(Engine::Vec3(0.0f));
    t.SetLocalRotation(Engine::Math::Identity);
}

void IKRig::Detach()
{
    if (Engine::Animator* animator = m_animator.Get()) {
        MoveUnder(animator->GetTransform());
    }
}

void IKRig::Attach(CharacterSkin& skin) { MoveUnder(skin.GetTransform()); }

// --- HandsIKRig ------------------------------------------------------------------------------

namespace {

void BindArm(Engine::TwoBoneIKConstraint* constraint, const Engine::Animator& animator, Engine::HumanBone upper,
             Engine::HumanBone lower, Engine::HumanBone hand)
{
    if (!constraint) {
        return;
    }
    constraint->m_Root = animator.GetBoneTransform(upper);
    constraint->m_Mid = animator.GetBoneTransform(lower);
    constraint->m_Tip = animator.GetBoneTransform(hand);
}

} // namespace

void HandsIKRig::Attach(CharacterSkin& skin)
{
    IKRig::Attach(skin);
    const Engine::Animator* animator = AnimationController();
    if (!animator) {
        return;
    }
    using Engine::HumanBone;
    // The bones are read once, here, so the animator must already describe the new skin when this
    // runs.
    BindArm(m_LeftHandConstraint.Get(), *animator, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand);
    BindArm(m_RightHandConstraint.Get(), *animator, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
            HumanBone::RightHand);
}

void RegisterIKTypes(Engine::TypeRegistry& r)
{
    r.Component<IKRig>("IKRig");
    r.Component<HandsIKRig>("HandsIKRig")
        .Base<IKRig>()
        .Field("m_LeftHandConstraint", &HandsIKRig::m_LeftHandConstraint)
        .Field("m_RightHandConstraint", &HandsIKRig::m_RightHandConstraint);
}

} // namespace Controller::Character
