/*
 * Fills the type registry with the enums, abilities and animator types that authored data refers
 * to by name. Enums are registered first, then Ability with the shared fields, then the abilities
 * that name it as their base, and last the components and the animation trigger. Each entry pairs
 * a text name with a member pointer or enum value: the compiler checks the pointer but not the
 * text, so renaming a member does not rename its text. Run-time state such as the active flag is
 * left out.
 */
#include "src/character/abilities/AbilityTypes.h"

#include "src/character/abilities/Ability.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/DetectObjectBase.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/Hang.h"
#include "engine/physics/Collider.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/Ragdoll.h"
#include "src/character/abilities/RagdollProfile.h"
#include "src/character/abilities/Jump.h"
#include "src/character/abilities/RotateTowards.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/character/animator/AnimationEventTrigger.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/ChildAnimatorMonitor.h"

#include "engine/data/TypeRegistry.h"

namespace Controller::Character {

void RegisterAbilityTypes(Engine::TypeRegistry& r)
{
    using namespace Abilities;
    using Start = Ability::AbilityStartType;
    using Stop = Ability::AbilityStopType;
    using Mode = DetectObjectBase::ObjectDetectionMode;

    // Data uses these names, not the numbers: "ButtonDownContinuous" selects the value that makes
    // CanInputStartAbility test for a held button. A new enumerator needs an entry here before
    // data can name it.
    r.Enum<Start>("AbilityStartType", {{"Manual", Start::Manual},
                                       {"Automatic", Start::Automatic},
                                       {"ButtonDown", Start::ButtonDown},
                                       {"ButtonDownContinuous", Start::ButtonDownContinuous}});
    // Differs from the start types in its last entry: "ButtonUp" stops on release, where the start
    // list has the held-button choice.
    r.Enum<Stop>("AbilityStopType", {{"Manual", Stop::Manual},
                                     {"Automatic", Stop::Automatic},
                                     {"ButtonDown", Stop::ButtonDown},
                                     {"ButtonUp", Stop::ButtonUp}});
    // Bit flags: the combinations are values too, so data may name them or give their sum.
    const auto flags = [](int bits) { return static_cast<Mode>(bits); };
    // The single flags are worth 1, 2 and 4, so "Custom|Raycast" is 1 + 4 = 5 and the full set is
    // 7. Another flag would double the number of combinations to list.
    r.Enum<Mode>("ObjectDetectionMode", {{"None", Mode::None},
                                         {"Custom", Mode::Custom},
                                         {"Trigger", Mode::Trigger},
                                         {"Custom|Trigger", flags(3)},
                                         {"Raycast", Mode::Raycast},
                                         {"Custom|Raycast", flags(5)},
                                         {"Trigger|Raycast", flags(6)},
                                         {"Custom|Trigger|Raycast", flags(7)}});

    // These are the settings shared by the abilities below, which take them through
    // Base<Ability>() instead of listing them again. A setting meant for all of them belongs here.
    r.Plain<Ability>("Ability")
        .Field("m_AbilityIndexParameter", &Ability::m_AbilityIndexParameter)
        .Field("m_StartType", &Ability::m_StartType)
        .Field("m_StopType", &Ability::m_StopType)
        .Field("m_InputNames", &Ability::m_InputNames)
        .Field("m_AllowPositionalInput", &Ability::m_AllowPositionalInput)
        .Field("m_AllowRotationalInput", &Ability::m_AllowRotationalInput);
    // A jump's start type and buttons come from the base entry; only the force is its own.
    r.Plain<Jump>("Jump").Base<Ability>().Field("m_JumpForce", &Jump::m_JumpForce);
    r.Plain<Fall>("Fall").Base<Ability>().Field("m_MinFallHeight", &Fall::m_MinFallHeight);
    r.Plain<HeightChange>("HeightChange")
        .Base<Ability>()
        .Field("m_CapsuleColliderHeightAdjustment", &HeightChange::m_CapsuleColliderHeightAdjustment)
        .Field("m_SpeedChangeMultiplier", &HeightChange::m_SpeedChangeMultiplier);
    // m_SpeedChangeMultiplier also appears under HeightChange, but the two are separate members of
    // separate classes, so changing one entry leaves the other alone.
    r.Plain<SpeedChange>("SpeedChange")
        .Base<Ability>()
        .Field("m_RequireGrounded", &SpeedChange::m_RequireGrounded)
        .Field("m_SpeedChangeMultiplier", &SpeedChange::m_SpeedChangeMultiplier);
    r.Plain<Hang>("Hang")
        .Base<Ability>()
        .Field("m_CharacterCollider", &Hang::m_CharacterCollider)
        .Field("m_LayerMask", &Hang::m_LayerMask)
        .Field("m_ClimbOriginDown", &Hang::m_ClimbOriginDown)
        .Field("m_EndOffset", &Hang::m_EndOffset)
        .Field("m_StepHeight", &Hang::m_StepHeight)
        .Field("m_WallAngleMax", &Hang::m_WallAngleMax)
        .Field("m_GroundAngleMax", &Hang::m_GroundAngleMax)
        .Field("m_ClimbHeightMin", &Hang::m_ClimbHeightMin)
        .Field("m_ClimbHeightMax", &Hang::m_ClimbHeightMax)
        .Field("m_MoveSpeed", &Hang::m_MoveSpeed)
        .Field("m_StartPositionOffset", &Hang::m_StartPositionOffset);
    r.Plain<Ragdoll>("Ragdoll")
        .Base<Ability>()
        .Field("m_StartOnDeath", &Ragdoll::m_StartOnDeath)
        .Field("m_SetCameraType", &Ragdoll::m_SetCameraType)
        .Field("m_StartDelay", &Ragdoll::m_StartDelay)
        .Field("m_DeathForceMultiplier", &Ragdoll::m_DeathForceMultiplier);
    // The ragdoll's supporting types are registered by their own function into the same registry,
    // next to the ability they belong to.
    RegisterRagdollTypes(r);
    r.Plain<RotateTowards>("RotateTowards")
        .Base<Ability>()
        .Field("m_RotationSpeed", &RotateTowards::m_RotationSpeed)
        .Field("m_Target", &RotateTowards::m_Target);
    // m_DetectionMode has the flag enum registered above as its type, so one field can hold
    // several detection modes at once.
    r.Plain<DetectObjectBase>("DetectObjectBase")
        .Base<Ability>()
        .Field("m_DetectionMode", &DetectObjectBase::m_DetectionMode)
        .Field("m_DetectLayers", &DetectObjectBase::m_DetectLayers)
        .Field("m_CastDistance", &DetectObjectBase::m_CastDistance)
        .Field("m_CastOffset", &DetectObjectBase::m_CastOffset);

    // Registered as a component, while the abilities are plain objects held in its m_Abilities.
    // Their order in that list matters, because a lower index means higher priority.
    r.Component<CharacterAbilities>("CharacterAbilities").Field("m_Abilities", &CharacterAbilities::m_Abilities);

    // Neither monitor lists a field, so these entries make the types known by name and give data
    // nothing to set on them.
    r.Component<AnimatorMonitor>("AnimatorMonitor");
    r.Component<ChildAnimatorMonitor>("ChildAnimatorMonitor");
    // A plain type without a base: it is neither a component nor an ability, and its two settings
    // stand on their own.
    r.Plain<AnimationEventTrigger>("AnimationEventTrigger")
        .Field("m_WaitForAnimationEvent", &AnimationEventTrigger::m_WaitForAnimationEvent)
        .Field("m_Duration", &AnimationEventTrigger::m_Duration);
}

} // namespace Controller::Character
