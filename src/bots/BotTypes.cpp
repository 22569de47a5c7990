/*
 * Describes the bot module's types to the engine's type registry, so that data can name them and
 * fill their fields. Each entry ties a type name to a C++ type, optionally a base type, and a list
 * of field names with member pointers. Base types from this module are entered before the types
 * that build on them, and element types before the types that hold lists of them. Members that are
 * not listed here stay internal to the code.
 */
#include "src/bots/BotTypes.h"

#include "src/bots/BotBehaviours.h"
#include "src/bots/BotRecord.h"
#include "src/bots/BotSkill.h"
#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/NpcLocomotionHandler.h"
#include "src/bots/NpcNickname.h"
#include "src/bots/ObstacleSpawn.h"
#include "src/bots/RotateToAimTarget.h"
#include "src/bots/RoundNpcAgent.h"

#include "engine/data/TypeRegistry.h"

namespace Controller::Bots {

void RegisterBotTypes(Engine::TypeRegistry& r)
{
    using Character::Abilities::Ability;
    using Character::Abilities::RotateTowards;

    // These strings stand for the enum values in data, so renaming an enumerator in C++ need not
    // change them.
    r.Enum<RotationOverrideMode>("RotationOverrideMode", {{"NoOverride", RotationOverrideMode::NoOverride},
                                                          {"NavigationMesh", RotationOverrideMode::NavigationMesh},
                                                          {"Character", RotationOverrideMode::Character}});
    r.Plain<PathfindingMovement>("PathfindingMovement").Base<Ability>().Field("m_AllowMovementInAir", &PathfindingMovement::m_AllowMovementInAir);
    // m_ArrivedDistance serves both HasArrived and the ability's own stop test.
    // m_ManualOffMeshLinkName is turned into an area index once, in OnAwake, so changing it later
    // has no effect on a live bot. An m_ObstacleSidestep of 0 or less switches the sidestep off.
    r.Plain<NavigationAgentMovement>("NavigationAgentMovement")
        .Base<PathfindingMovement>()
        .Field("m_RotationOverride", &NavigationAgentMovement::m_RotationOverride)
        .Field("m_ArrivedDistance", &NavigationAgentMovement::m_ArrivedDistance)
        .Field("m_ManualOffMeshLinkName", &NavigationAgentMovement::m_ManualOffMeshLinkName)
        .Field("m_JumpAcrossManualOffMeshLink", &NavigationAgentMovement::m_JumpAcrossManualOffMeshLink)
        .Field("m_RotationSpeed", &NavigationAgentMovement::m_RotationSpeed)
        .Field("m_ObstacleSidestep", &NavigationAgentMovement::m_ObstacleSidestep);
    r.Plain<RotateToAimTarget>("RotateToAimTarget").Base<RotateTowards>().Field("m_InstantRotationAngle", &RotateToAimTarget::m_InstantRotationAngle);
    r.Component<AI::NpcAgent>("NpcAgent");
    r.Component<NpcLocomotionHandler>("NpcLocomotionHandler").Base<Character::CharacterLocomotionHandler>();

    // Used as the element of m_ViewZones in both RoundNpcAgent and BotSkillProfile, so a field
    // added here becomes available to both.
    r.Plain<AgentViewZone>("AgentViewZone")
        .Field("m_Angle", &AgentViewZone::m_Angle)
        .Field("m_Distance", &AgentViewZone::m_Distance)
        .Field("m_ReactionTime", &AgentViewZone::m_ReactionTime);
    r.Component<RoundNpcAgent>("RoundNpcAgent")
        .Base<AI::NpcAgent>()
        .Field("m_TargetInSightForceDistance", &RoundNpcAgent::m_TargetInSightForceDistance)
        .Field("m_ViewZones", &RoundNpcAgent::m_ViewZones)
        .Field("m_CastOffset", &RoundNpcAgent::m_CastOffset)
        .Field("m_StartAfkTime", &RoundNpcAgent::m_StartAfkTime)
        .Field("m_IgnoreLayerMask", &RoundNpcAgent::m_IgnoreLayerMask);
    // Check ties Validate to the asset type. Its problem texts start with field paths such as
    // /m_ViewZones/0/m_ReactionTime, so they must follow the field names given here.
    r.Asset<BotSkillProfile>("BotSkillProfile")
        .Check<&BotSkillProfile::Validate>()
        .Field("m_ViewZones", &BotSkillProfile::m_ViewZones)
        .Field("m_AimRotationSpeed", &BotSkillProfile::m_AimRotationSpeed)
        .Field("m_InstantRotationAngle", &BotSkillProfile::m_InstantRotationAngle);

    r.Component<BaseAI>("BaseAI").Field("m_StoppingDistance", &BaseAI::m_StoppingDistance);
    // m_StuckTime and m_StuckDistance belong to the behaviour alone. BotRecord measures with its
    // own constants, so tuning these does not shift what it reports as stuck.
    r.Component<DefaultAI>("DefaultAI")
        .Base<BaseAI>()
        .Field("m_StuckTime", &DefaultAI::m_StuckTime)
        .Field("m_StuckDistance", &DefaultAI::m_StuckDistance);
    r.Component<MoveToPointAI>("MoveToPointAI")
        .Base<DefaultAI>()
        .Field("m_WalkDuration", &MoveToPointAI::m_WalkDuration)
        .Field("m_WalkCheckRate", &MoveToPointAI::m_WalkCheckRate)
        .Field("m_WalkProbability", &MoveToPointAI::m_WalkProbability);
    using StrafeDirection = AttackCharacterAI::StrafeDirection;
    // A nested type is entered under its short name, without AttackCharacterAI in front, so that
    // short name has to be unique among the registered types.
    r.Plain<StrafeDirection>("StrafeDirection")
        .Field("m_Direction", &StrafeDirection::m_Direction)
        .Field("m_Weight", &StrafeDirection::m_Weight);
    r.Component<AttackCharacterAI>("AttackCharacterAI")
        .Base<DefaultAI>()
        .Field("m_StrafeDirections", &AttackCharacterAI::m_StrafeDirections)
        .Field("m_StrafeMagnitude", &AttackCharacterAI::m_StrafeMagnitude)
        .Field("m_StrafeDelay", &AttackCharacterAI::m_StrafeDelay)
        .Field("m_MinAttackDistance", &AttackCharacterAI::m_MinAttackDistance)
        .Field("m_MaxAttackDistance", &AttackCharacterAI::m_MaxAttackDistance)
        .Field("m_MinAttackAngle", &AttackCharacterAI::m_MinAttackAngle);
    r.Component<ObstacleSpawn>("ObstacleSpawn")
        .Field("m_SpawnRate", &ObstacleSpawn::m_SpawnRate)
        .Field("m_DestroyRate", &ObstacleSpawn::m_DestroyRate)
        .Field("m_ObstacleTemplates", &ObstacleSpawn::m_ObstacleTemplates)
        .Field("m_SpawnOffset", &ObstacleSpawn::m_SpawnOffset);
    // Only the standing-still distance can be set from data. StuckDistance and StuckSeconds are
    // compile-time constants, which keeps the stuck figures comparable between bots.
    r.Component<BotRecord>("BotRecord").Field("m_StillDistance", &BotRecord::m_StillDistance);
    r.Component<PatrolObstacle>("PatrolObstacle").Field("m_Radius", &PatrolObstacle::m_Radius);
    r.Component<NpcNickname>("NpcNickname")
        .Field("m_Character", &NpcNickname::m_Character)
        .Field("m_FontSize", &NpcNickname::m_FontSize)
        .Field("m_Color", &NpcNickname::m_Color)
        .Field("m_MaxDistance", &NpcNickname::m_MaxDistance);
}

} // namespace Controller::Bots
