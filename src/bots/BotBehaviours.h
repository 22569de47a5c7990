#pragma once
// The bots' behaviours, one enabled at a time (the agent switches them):
//
//   MoveToPointAI       patrols: walks to a random bot point ahead, runs most of the time and
//                       walks now and then, drops short-lived obstacles ahead, and hands over
//                       to attacking when the agent has a target or an enemy hurts the bot
//   AttackCharacterAI   fights the agent's target: closes in, fires when the target is in
//                       sight, in front and in range, strafes now and then, hunts the last
//                       known position when the target is lost, and hands back to patrolling
//
// All movement goes through the path-following ability (NavigationAgentMovement), running is
// SpeedChange, firing is Use, aiming is the rotate-towards ability (RotateToAimTarget on bots).
#include "src/core/MinMax.h"
#include "src/core/Subscriptions.h"

#include "src/character/BaseCharacter.h"
#include "src/game/Map.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationAgent.h"

#include <vector>

namespace Controller::Character {
class DamageData;
}
namespace Controller::Character::Abilities {
class Reload;
class RotateTowards;
class SpeedChange;
class Use;
}

namespace Controller::Bots {

class NavigationAgentMovement;
class ObstacleSpawn;
class RoundNpcAgent;

class BaseAI : public Engine::Component {
public:
    float m_StoppingDistance = 0.3f;   // written into the movement's ArrivedDistance

    Character::BaseCharacter* BotCharacter() const { return m_character.Get(); }
    Engine::NavigationAgent* NavigationAgent() const { return m_navigationAgent.Get(); }
    RoundNpcAgent* Agent() const { return m_agent.Get(); }
    Game::RoundMode* Mode() const { return m_mode.Get(); }
    Character::Abilities::SpeedChange* SpeedChange() const { return m_speedChange; }
    NavigationAgentMovement* AgentMovement() const { return m_agentMovement; }

    // Whether the movement may turn the bot along its path.
    virtual bool UpdateRotation() const { return true; }
    virtual void Initialize(RoundNpcAgent& agent, Game::RoundMode* mode);
    // Called by the agent on every behaviour when a round starts.
    virtual void OnRoundStarted() {}
    virtual void OnStart() {}   // becoming active, before it is enabled
    virtual void OnStop() {}    // after it was disabled
    virtual void UpdateAI() {}
    virtual bool CanUpdateAI() const;
    virtual bool SetDestination(const Engine::Vec3& destination);
    // Within the navigation agent's own stopping distance (never while it plans or is off the mesh).
    virtual bool HasArrived() const;
    // A mesh point lies within twice the agent's height and a complete path leads there.
    bool SamplePosition(const Engine::Vec3& position);

    void OnUpdate() override;

protected:
    bool IsAlive() const;
    Engine::Vec3 Position() const;
    bool TryStartSpeedChange() const;

private:
    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Ref<Engine::NavigationAgent> m_navigationAgent;
    Engine::Ref<RoundNpcAgent> m_agent;
    Engine::Ref<Game::RoundMode> m_mode;
    Character::Abilities::SpeedChange* m_speedChange = nullptr;
    NavigationAgentMovement* m_agentMovement = nullptr;
    Engine::NavMeshPath m_path;
};

class DefaultAI : public BaseAI {
public:
    // A bot that makes less than m_StuckDistance of headway in m_StuckTime while its path goes
    // on is stuck (on a body, a teammate or a corner): the behaviour gets OnStuck.
    float m_StuckTime = 1.5f;        // seconds
    float m_StuckDistance = 0.4f;    // metres

    void Initialize(RoundNpcAgent& agent, Game::RoundMode* mode) override;
    void OnStart() override;
    bool CanUpdateAI() const override;
    void UpdateAI() override;
    virtual bool ShouldActivateSpeedChange() const { return true; }
    virtual Engine::Vec3 GetTargetPosition() const = 0;
    virtual void OnStuck() {}

protected:
    // Whether the movement took this frame's destination.
    bool DestinationAccepted() const { return m_destinationAccepted; }

private:
    void WatchHeadway();

    bool m_destinationAccepted = false;
    Engine::Vec3 m_headwayFrom{0.0f};
    double m_headwaySince = 0.0;
};

class AttackCharacterAI;

class MoveToPointAI : public DefaultAI {
public:
    Utils::FloatMinMax m_WalkDuration{2.0f, 4.0f};
    Utils::FloatMinMax m_WalkCheckRate{5.0f, 5.0f};
    float m_WalkProbability = 0.5f;

    Game::SpawnPoint* CurrentPoint() const { return m_currentPoint.Get(); }

    void Initialize(RoundNpcAgent& agent, Game::RoundMode* mode) override;
    void OnRoundStarted() override;
    void OnStart() override;
    void OnStop() override;
    void UpdateAI() override;
    // A point behind the bot: the way ahead is blocked.
    void OnStuck() override;
    bool ShouldActivateSpeedChange() const override { return false; }
    Engine::Vec3 GetTargetPosition() const override;

    void ChangePoint();
    // A uniformly chosen point strictly in front of the bot, other than the current one; null
    // when there is none.
    Game::SpawnPoint* GetRandomPointInFront(const std::vector<Engine::Ref<Game::SpawnPoint>>& points) const;
    void SetTarget(Game::RoundCharacter* target);
    void OnCharacterDamage(Character::DamageData damageData);
    // The walk draw, due at the next walk check time.
    void UpdateWalk();

private:
    bool IsUnreachable(const Game::SpawnPoint& point) const;
    // A uniformly chosen point (not the current one) on the side of the bot that `side` (1
    // ahead, -1 behind) names; null when there is none.
    Game::SpawnPoint* RandomPointOnSide(const std::vector<Engine::Ref<Game::SpawnPoint>>& points, float side) const;

    Engine::Ref<Game::SpawnPoint> m_currentPoint;
    Engine::Ref<AttackCharacterAI> m_attackCharacterAI;
    Engine::Ref<ObstacleSpawn> m_obstacleSpawn;
    double m_walkCheckTime = 0.0;
    bool m_loggedNoPoints = false;                              // this round
    std::vector<Engine::Ref<Game::SpawnPoint>> m_unreachable;   // this round; capacity kept
    mutable std::vector<Game::SpawnPoint*> m_inFront;           // scratch of the point draw
    Corekit::Subscriptions m_subscriptions;
};

class AttackCharacterAI : public DefaultAI {
public:
    class StrafeDirection : public Engine::Reflected {
    public:
        Engine::Vec3 m_Direction{0.0f};
        float m_Weight = 1.0f;
        StrafeDirection() = default;
        StrafeDirection(const Engine::Vec3& direction, float weight) : m_Direction(direction), m_Weight(weight) {}
        Engine::Vec3 Direction() const { return m_Direction; }
        float Weight() const { return m_Weight; }
    };

    std::vector<StrafeDirection> m_StrafeDirections{
        {{1, 0, 0}, 2.0f}, {{-1, 0, 0}, 2.0f}, {{0, 0, 1}, 1.0f}, {{0, 0, -1}, 1.0f}};
    Utils::FloatMinMax m_StrafeMagnitude{4.0f, 10.0f};
    Utils::FloatMinMax m_StrafeDelay{1.0f, 3.0f};
    float m_MinAttackDistance = 3.0f;
    float m_MaxAttackDistance = 20.0f;
    float m_MinAttackAngle = 5.0f;   // the largest angle off the bot's forward that it fires at

    bool IsStrafing() const { return m_isStrafing; }
    bool IsSearchingTarget() const { return m_isSearchingTarget; }
    Engine::Vec3 StrafePosition() const { return m_strafePosition; }
    Engine::Vec3 LastTargetPosition() const { return m_lastTargetPosition; }

    void Initialize(RoundNpcAgent& agent, Game::RoundMode* mode) override;
    void OnStart() override;
    void OnStop() override;
    bool UpdateRotation() const override;
    void UpdateAI() override;
    // A blocked hunt is given up, a blocked strafe ends, a blocked chase tries a strafe.
    void OnStuck() override;
    Engine::Vec3 GetTargetPosition() const override;
    bool SetDestination(const Engine::Vec3& destination) override;

    virtual bool CanAttackCharacter(const Game::RoundCharacter& target) const;
    virtual bool CanFollowCharacter(const Game::RoundCharacter* target) const;
    bool IsLookingAtTarget(const Game::RoundCharacter& target) const;
    float GetDistanceToTarget(const Game::RoundCharacter& target) const;
    void StartStrafe();
    void EndStrafe();
    const StrafeDirection* GetRandomStrafeDirection() const;

private:
    Engine::Ref<MoveToPointAI> m_moveToPointAI;
    Character::Abilities::Use* m_useAbility = nullptr;
    Character::Abilities::Reload* m_reloadAbility = nullptr;
    Character::Abilities::RotateTowards* m_rotateTowardsAbility = nullptr;
    double m_strafeCheckTime = 0.0;
    bool m_isStrafing = false;
    bool m_isSearchingTarget = false;
    Engine::Vec3 m_lastTargetPosition{0.0f};
    Engine::Vec3 m_strafePosition{0.0f};
    bool m_isTargetInSight = false;
    bool m_abandonSearch = false;   // the hunt got stuck: give up at the next frame out of sight
};

} // namespace Controller::Bots
