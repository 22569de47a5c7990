#pragma once
// Path-following movement for bots. The navigation agent plans and steers; these abilities turn
// its steering into the locomotion's input and heading, so a bot moves through exactly the
// same physics-step locomotion as the player.
//
//   movement->m_ArrivedDistance = 0.3f;
//   movement->SetDestination(point);    // starts the ability when the agent accepts the point
//   movement->HasArrived();
//
// The agent is only a planner: its own position update and automatic link traversal are
// switched off, its simulated position is put back on the character every frame, and links
// are crossed by the character itself (walk to the end of a jump link and Jump; walk over the
// edge of a drop-down link, which completes on landing).
#include "src/character/abilities/Ability.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <string>

namespace Engine {
class NavigationAgent;
struct OffMeshLinkData;
}
namespace Controller::Character {
class DamageData;
}
namespace Controller::Character::Abilities {
class Jump;
class Fall;
}

namespace Controller::Bots {

// Who decides the facing while a path is followed.
enum class RotationOverrideMode : int {
    NoOverride = 0,       // the agent's own rotation flag, which this ability clears: as Character
    NavigationMesh = 1,   // turn toward the path direction at m_RotationSpeed
    Character = 2,        // hold the current facing; other rotation sources (aiming) turn the bot
};

class PathfindingMovement : public Character::Abilities::Ability {
public:
    bool m_AllowMovementInAir = true;   // false: no input while airborne

    bool AllowMovementInAir() const { return m_AllowMovementInAir; }
    // False: the ability leaves the locomotion's look rotation alone (set true on waking).
    bool UpdateLocomotionRotation = true;

    Engine::Vec2 InputVector() const { return m_inputVector; }
    Engine::Vec3 DeltaRotation() const { return m_rotation; }

    virtual bool HasArrived() const = 0;
    virtual bool SetDestination(const Engine::Vec3& target) = 0;
    virtual Engine::Vec3 GetDestination() const = 0;
    // Warps the planner (the character itself is not moved).
    virtual void Teleport(const Engine::Vec3& position) = 0;

    bool IsConcurrent() const override { return true; }
    // Base part of the step: hands InputVector to the locomotion (zero when airborne and not
    // allowed to move in the air).
    void UpdateAbility() override;
    void UpdateRotation() override;

protected:
    bool MayMove() const;

    Engine::Vec2 m_inputVector{0.0f};   // x sideways (right +), y forward; length <= 1
    Engine::Vec3 m_rotation{0.0f};      // only y (yaw in [0, 360)) is used
};

class NavigationAgentMovement : public PathfindingMovement {
public:
    // --- authored ------------------------------------------------------------------------------
    RotationOverrideMode m_RotationOverride = RotationOverrideMode::NoOverride;
    float m_ArrivedDistance = 0.2f;
    std::string m_ManualOffMeshLinkName = "Jump";   // area of manual links crossed like jump links
    bool m_JumpAcrossManualOffMeshLink = true;
    float m_RotationSpeed = 5.0f;                   // interpolation rate per second of step time
    float m_ObstacleSidestep = 0.0f;                // weight of the sidestep around teammates' patrol markers

    RotationOverrideMode RotationOverride() const { return m_RotationOverride; }
    float ArrivedDistance() const { return m_ArrivedDistance; }
    void SetArrivedDistance(float distance) { m_ArrivedDistance = distance; }
    Engine::NavigationAgent* Agent() const;

    bool HasArrived() const override;
    bool SetDestination(const Engine::Vec3& target) override;
    Engine::Vec3 GetDestination() const override;
    void Teleport(const Engine::Vec3& position) override;

    // True: the link is handled this step and normal steering is skipped.
    bool UpdateOffMeshLink();

    bool CanStartAbility() override;
    bool CanStopAbility() override;
    void UpdateAbility() override;
    void UpdatePosition() override;
    void LateUpdate() override;
    void OnAbilityStopped() override;
    void OnAwake() override;
    void OnDestroy() override;

    void OnGrounded(bool grounded);
    void OnDeath(Character::DamageData damageData);
    void OnRespawn();

private:
    bool IsJumpLink(const Engine::OffMeshLinkData& link) const;

    Engine::Ref<Engine::NavigationAgent> m_agent;
    Character::Abilities::Jump* m_jumpAbility = nullptr;
    Character::Abilities::Fall* m_fallAbility = nullptr;
    int m_manualOffMeshLinkIndex = -1;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Bots
