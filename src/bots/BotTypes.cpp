#include "src/bots/BotTypes.h"

#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/NpcLocomotionHandler.h"

#include "engine/data/TypeRegistry.h"

namespace Controller::Bots {

void RegisterBotTypes(Engine::TypeRegistry& r)
{
    using Character::Abilities::Ability;

    r.Enum<RotationOverrideMode>("RotationOverrideMode", {{"NoOverride", RotationOverrideMode::NoOverride},
                                                          {"NavigationMesh", RotationOverrideMode::NavigationMesh},
                                                          {"Character", RotationOverrideMode::Character}});
    r.Plain<PathfindingMovement>("PathfindingMovement").Base<Ability>().Field("m_AllowMovementInAir", &PathfindingMovement::m_AllowMovementInAir);
    r.Plain<NavigationAgentMovement>("NavigationAgentMovement")
        .Base<PathfindingMovement>()
        .Field("m_RotationOverride", &NavigationAgentMovement::m_RotationOverride)
        .Field("m_ArrivedDistance", &NavigationAgentMovement::m_ArrivedDistance)
        .Field("m_ManualOffMeshLinkName", &NavigationAgentMovement::m_ManualOffMeshLinkName)
        .Field("m_JumpAcrossManualOffMeshLink", &NavigationAgentMovement::m_JumpAcrossManualOffMeshLink)
        .Field("m_RotationSpeed", &NavigationAgentMovement::m_RotationSpeed);
    r.Component<NpcLocomotionHandler>("NpcLocomotionHandler").Base<Character::CharacterLocomotionHandler>();
}

} // namespace Controller::Bots
