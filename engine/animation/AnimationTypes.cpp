/*
 * Describes the animation module's enums, plain structs, assets and components to the type
 * registry, pairing each registered name with a C++ type, enumerator or member. Registration goes
 * from the inside out: enums first, then each asset after the plain structs it is built from, and
 * the components last. The names are string literals that the compiler cannot compare with the
 * identifiers, so renaming a member breaks the build here but leaves its registered name as it
 * was.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/Rig.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

void RegisterAnimationTypes(TypeRegistry& r)
{
    using H = HumanBone;
    // Animator uses the value of a HumanBone as array index and mask bit. The names here are tied
    // to the enumerators, not to their order, so reordering the enum does not change which bone a
    // name means.
    r.Enum<HumanBone>("HumanBone", {
        {"Hips", H::Hips}, {"Spine", H::Spine}, {"Chest", H::Chest}, {"UpperChest", H::UpperChest},
        {"Neck", H::Neck}, {"Head", H::Head},
        {"LeftShoulder", H::LeftShoulder}, {"LeftUpperArm", H::LeftUpperArm}, {"LeftLowerArm", H::LeftLowerArm},
        {"LeftHand", H::LeftHand},
        {"RightShoulder", H::RightShoulder}, {"RightUpperArm", H::RightUpperArm}, {"RightLowerArm", H::RightLowerArm},
        {"RightHand", H::RightHand},
        {"LeftUpperLeg", H::LeftUpperLeg}, {"LeftLowerLeg", H::LeftLowerLeg}, {"LeftFoot", H::LeftFoot},
        {"LeftToes", H::LeftToes},
        {"RightUpperLeg", H::RightUpperLeg}, {"RightLowerLeg", H::RightLowerLeg}, {"RightFoot", H::RightFoot},
        {"RightToes", H::RightToes},
    });
    r.Enum<RotationInterpolation>("RotationInterpolation", {{"Linear", RotationInterpolation::Linear},
                                                            {"Slerp", RotationInterpolation::Slerp},
                                                            {"Step", RotationInterpolation::Step}});
    // Animator stores a trigger through the same SetBool as a Bool. The separate type is what lets
    // Animator::Take recognise it and clear it once a transition has used it.
    r.Enum<AnimatorParameterType>("AnimatorParameterType", {{"Float", AnimatorParameterType::Float},
                                                            {"Int", AnimatorParameterType::Int},
                                                            {"Bool", AnimatorParameterType::Bool},
                                                            {"Trigger", AnimatorParameterType::Trigger}});
    // Animator::Take clears a tested trigger parameter in each of these modes except IfNot, where
    // the transition depended on the trigger not being set.
    r.Enum<AnimatorConditionMode>("AnimatorConditionMode", {{"Greater", AnimatorConditionMode::Greater},
                                                            {"Less", AnimatorConditionMode::Less},
                                                            {"Equals", AnimatorConditionMode::Equals},
                                                            {"NotEqual", AnimatorConditionMode::NotEqual},
                                                            {"If", AnimatorConditionMode::If},
                                                            {"IfNot", AnimatorConditionMode::IfNot},
                                                            {"Trigger", AnimatorConditionMode::Trigger}});
    // With None the state's first motion plays alone. Blend1D weighs the motions by one parameter
    // and Blend2D by two.
    r.Enum<BlendType>("BlendType", {{"None", BlendType::None}, {"Blend1D", BlendType::Blend1D}, {"Blend2D", BlendType::Blend2D}});

    // Clips.
    r.Plain<RotationKey>("ClipRotationKey").Field("m_Time", &RotationKey::m_Time).Field("m_Euler", &RotationKey::m_Euler);
    // Registered under a name that differs from the C++ type, as are RotationKey, PositionKey and
    // BlendChild. Search for both spellings when changing one of them.
    r.Plain<BoneCurve>("ClipBoneCurve")
        .Field("m_Bone", &BoneCurve::m_Bone)
        .Field("m_Interpolation", &BoneCurve::m_Interpolation)
        .Field("m_Keys", &BoneCurve::m_Keys);
    r.Plain<PositionKey>("ClipPositionKey").Field("m_Time", &PositionKey::m_Time).Field("m_Position", &PositionKey::m_Position);
    // The name is the text that receivers get in OnAnimationEvent, so renaming an event also means
    // changing the components that compare it.
    r.Plain<ClipEvent>("ClipEvent").Field("m_Time", &ClipEvent::m_Time).Field("m_Name", &ClipEvent::m_Name);
    // Validate is a member of the asset, so it can judge fields against each other, which a single
    // Field entry cannot.
    r.Asset<AnimationClip>("AnimationClip")
        .Check<&AnimationClip::Validate>()
        .Field("m_Length", &AnimationClip::m_Length)
        .Field("m_Loop", &AnimationClip::m_Loop)
        .Field("m_Curves", &AnimationClip::m_Curves)
        .Field("m_RootMotion", &AnimationClip::m_RootMotion)
        .Field("m_Events", &AnimationClip::m_Events);

    // Skeleton.
    r.Plain<AvatarBone>("AvatarBone").Field("m_Bone", &AvatarBone::m_Bone).Field("m_Name", &AvatarBone::m_Name);
    // Animator searches below its own transform for the name given to each bone. A bone with an
    // empty name is left unbound.
    r.Asset<Avatar>("Avatar").Check<&Avatar::Validate>().Field("m_Bones", &Avatar::m_Bones);

    // State machines.
    r.Plain<AnimatorParameter>("AnimatorParameter")
        .Field("m_Name", &AnimatorParameter::m_Name)
        .Field("m_Type", &AnimatorParameter::m_Type)
        .Field("m_DefaultFloat", &AnimatorParameter::m_DefaultFloat)
        .Field("m_DefaultInt", &AnimatorParameter::m_DefaultInt)
        .Field("m_DefaultBool", &AnimatorParameter::m_DefaultBool);
    r.Plain<AnimatorCondition>("AnimatorCondition")
        .Field("m_Parameter", &AnimatorCondition::m_Parameter)
        .Field("m_Mode", &AnimatorCondition::m_Mode)
        .Field("m_Threshold", &AnimatorCondition::m_Threshold);
    // In Animator a duration of zero or less switches states at once. The exit time is counted in
    // cycles of the state, not seconds: 0.75 is three quarters of the way through.
    r.Plain<AnimatorTransition>("AnimatorTransition")
        .Field("m_Destination", &AnimatorTransition::m_Destination)
        .Field("m_Conditions", &AnimatorTransition::m_Conditions)
        .Field("m_Duration", &AnimatorTransition::m_Duration)
        .Field("m_HasExitTime", &AnimatorTransition::m_HasExitTime)
        .Field("m_ExitTime", &AnimatorTransition::m_ExitTime)
        .Field("m_CanTransitionToSelf", &AnimatorTransition::m_CanTransitionToSelf);
    // Threshold and position are both registered whatever the blend type of the owning state,
    // although a one-dimensional blend works from thresholds and a two-dimensional one from
    // positions.
    r.Plain<BlendChild>("AnimatorBlendChild")
        .Field("m_Clip", &BlendChild::m_Clip)
        .Field("m_Threshold", &BlendChild::m_Threshold)
        .Field("m_Position", &BlendChild::m_Position);
    r.Plain<AnimatorState>("AnimatorState")
        .Field("m_Name", &AnimatorState::m_Name)
        .Field("m_Speed", &AnimatorState::m_Speed)
        .Field("m_Clip", &AnimatorState::m_Clip)
        .Field("m_Blend", &AnimatorState::m_Blend)
        .Field("m_BlendParameter", &AnimatorState::m_BlendParameter)
        .Field("m_BlendParameterY", &AnimatorState::m_BlendParameterY)
        .Field("m_Children", &AnimatorState::m_Children)
        .Field("m_Transitions", &AnimatorState::m_Transitions);
    // The weight is a starting value. Animator::Bind copies it into the animator, and
    // SetLayerWeight changes that copy, not the asset.
    r.Plain<AnimatorLayer>("AnimatorLayer")
        .Field("m_Name", &AnimatorLayer::m_Name)
        .Field("m_Weight", &AnimatorLayer::m_Weight)
        .Field("m_Mask", &AnimatorLayer::m_Mask)
        .Field("m_DefaultState", &AnimatorLayer::m_DefaultState)
        .Field("m_States", &AnimatorLayer::m_States)
        .Field("m_AnyStateTransitions", &AnimatorLayer::m_AnyStateTransitions);
    // Animator does not run on these fields directly: Bind takes the controller's compiled form,
    // in which states, transitions, conditions and motions are reached by index.
    r.Asset<AnimatorController>("AnimatorController")
        .Check<&AnimatorController::Validate>()
        .Field("m_Parameters", &AnimatorController::m_Parameters)
        .Field("m_Layers", &AnimatorController::m_Layers);

    // Components.
    r.Component<Animator>("Animator")
        .Field("m_Controller", &Animator::m_Controller)
        .Field("m_Avatar", &Animator::m_Avatar)
        .Field("m_ApplyRootMotion", &Animator::m_ApplyRootMotion)
        .Field("m_Speed", &Animator::m_Speed);
    r.Component<TwoBoneIKConstraint>("TwoBoneIKConstraint")
        .Field("m_Root", &TwoBoneIKConstraint::m_Root)
        .Field("m_Mid", &TwoBoneIKConstraint::m_Mid)
        .Field("m_Tip", &TwoBoneIKConstraint::m_Tip)
        .Field("m_Target", &TwoBoneIKConstraint::m_Target)
        .Field("m_Hint", &TwoBoneIKConstraint::m_Hint)
        .Field("m_Weight", &TwoBoneIKConstraint::m_Weight)
        .Field("m_TargetRotationWeight", &TwoBoneIKConstraint::m_TargetRotationWeight)
        .Field("m_HintWeight", &TwoBoneIKConstraint::m_HintWeight);
    r.Component<RigLayer>("RigLayer").Field("m_Weight", &RigLayer::m_Weight);
    r.Component<RigBuilder>("RigBuilder").Field("m_Layers", &RigBuilder::m_Layers);
}

} // namespace Engine
