/*
 * Runs a bot's per-frame decisions: each update picks a destination, hands it to the movement
 * ability, then decides about running, firing and switching behaviour. BaseAI caches the bot's
 * components and abilities, so Initialize has to run before updates do anything. DefaultAI adds
 * the shared frame step: target position, run, then a check for lost headway. Patrolling and
 * attacking build on that step and pass control to each other through the agent, which holds the
 * shared target. Whoever switches sets or clears that target first, because the other behaviour
 * reads it on its next update.
 */
#include "src/bots/BotBehaviours.h"

#include "src/bots/MovementUtility.h"
#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/ObstacleSpawn.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/RotateTowards.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/Probability.h"
#include "src/core/Random.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/RoundCharacter.h"
#include "src/game/RoundMode.h"
#include "src/weapons/ItemAbilities.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/Log.h"

#include <limits>

namespace Controller::Bots {

namespace Math = Engine::Math;
using Engine::Vec3;
using Game::RoundCharacter;

namespace {

// Prefers the locomotion's position and falls back to the scene transform when the character or
// its locomotion is absent. Attack distances use it for both ends, so they are measured between
// like points.
Vec3 LocomotionPosition(const RoundCharacter& character)
{
    const Character::BaseCharacter* c = character.Character();
    const Character::CharacterLocomotion* locomotion = c ? c->Locomotion() : nullptr;
    return locomotion ? locomotion->Position() : character.GetTransform().GetPosition();
}

// A null character, or one without a health component, counts as dead, so callers need no null
// check of their own.
bool IsCharacterAlive(const Character::BaseCharacter* character)
{
    const Character::CharacterHealth* health = character ? character->Health() : nullptr;
    return health && health->IsAlive();
}

} // namespace

// --- BaseAI ------------------------------------------------------------------------------------

void BaseAI::Initialize(RoundNpcAgent& agent, Game::RoundMode* mode)
{
    // The ability lookups below depend on m_character being set first. An ability the bot lacks
    // stays null, and the methods that use it check for that instead of assuming it exists.
    m_agent = &agent;
    m_mode = mode;
    m_character = agent.GetSceneObject().GetComponent<Character::BaseCharacter>();
    m_navigationAgent = agent.GetSceneObject().GetComponent<Engine::NavigationAgent>();
    const Character::Abilities::CharacterAbilities* abilities = m_character.Get() ? m_character.Get()->Abilities() : nullptr;
    m_speedChange = abilities ? abilities->GetAbility<Character::Abilities::SpeedChange>() : nullptr;
    m_agentMovement = abilities ? abilities->GetAbility<NavigationAgentMovement>() : nullptr;
}

bool BaseAI::IsAlive() const { return IsCharacterAlive(m_character.Get()); }

Vec3 BaseAI::Position() const { return GetTransform().GetPosition(); }

// Without a mode or a living character, updates are skipped entirely: no new destination is given
// and no behaviour switch happens.
bool BaseAI::CanUpdateAI() const { return m_mode.Get() != nullptr && IsAlive(); }

void BaseAI::OnUpdate()
{
    if (CanUpdateAI()) {
        UpdateAI();
    }
}

bool BaseAI::SetDestination(const Vec3& destination)
{
    NavigationAgentMovement* movement = m_agentMovement;
    if (!movement) {
        return false;
    }
    // Distance and rotation are written again before each request, because the behaviours share
    // one movement ability and UpdateRotation can change from frame to frame, for example when a
    // strafe begins.
    movement->SetArrivedDistance(m_StoppingDistance);
    movement->UpdateLocomotionRotation = UpdateRotation();
    return movement->SetDestination(destination);
}

bool BaseAI::HasArrived() const
{
    const Engine::NavigationAgent* agent = m_navigationAgent.Get();
    if (!agent || agent->IsPathPending() || !agent->IsOnNavMesh()) {
        return false;
    }
    // This is the navigation agent's field, not the BaseAI field of the same name, which
    // SetDestination passes to the movement ability. Changing one does not change the other here.
    return agent->IsRemainingDistanceBelow(agent->m_StoppingDistance, true);
}

bool BaseAI::SamplePosition(const Vec3& position)
{
    const Engine::NavigationAgent* agent = m_navigationAgent.Get();
    // The search radius is twice this height, so the 2.0 fallback looks for mesh within 4 units of
    // the position.
    const float height = agent ? agent->m_Height : 2.0f;
    Engine::NavMeshHit hit;
    if (!Engine::Navigation::SamplePosition(position, hit, height * 2.0f, Engine::NavArea::AllAreas)) {
        return false;
    }
    // A partial path is rejected too: it would end short of the position, and a strafe towards it
    // would stop somewhere that was not range-checked.
    return Engine::Navigation::CalculatePath(Position(), position, Engine::NavArea::AllAreas, m_path) &&
           m_path.status == Engine::NavMeshPathStatus::Complete;
}

bool BaseAI::TryStartSpeedChange() const
{
    Character::Abilities::SpeedChange* speed = m_speedChange;
    const Character::BaseCharacter* character = m_character.Get();
    Character::Abilities::CharacterAbilities* abilities = character ? character->Abilities() : nullptr;
    return speed && abilities && abilities->TryStartAbility(speed, false);
}

// --- DefaultAI ---------------------------------------------------------------------------------

void DefaultAI::Initialize(RoundNpcAgent& agent, Game::RoundMode* mode)
{
    BaseAI::Initialize(agent, mode);
    if (Engine::NavigationAgent* navigation = NavigationAgent(); navigation && navigation->IsOnNavMesh()) {
        navigation->SetStopped(false);
    }
}

// Also waits for a local player to exist; until then neither patrolling nor attacking makes
// decisions.
bool DefaultAI::CanUpdateAI() const { return BaseAI::CanUpdateAI() && Character::PlayerCharacter::Local() != nullptr; }

void DefaultAI::UpdateAI()
{
    // The result is kept for subclasses, which run their own step after this one and may need to
    // know that the destination was refused.
    m_destinationAccepted = SetDestination(GetTargetPosition());
    const Character::Abilities::SpeedChange* speed = SpeedChange();
    if (speed && !speed->IsActive() && ShouldActivateSpeedChange()) {
        TryStartSpeedChange();
    }
    // Comes after the destination request, so a new goal chosen by OnStuck is first requested on
    // the next update, unless the subclass changes it again.
    WatchHeadway();
}

void DefaultAI::OnStart()
{
    // Restarts the headway window on activation. With the values from an earlier active spell, a
    // bot still near its old spot could be declared stuck on its first moving frame.
    m_headwayFrom = Position();
    m_headwaySince = Engine::Time::Now();
}

// Measures straight-line distance from an anchor, not the length walked, so jittering on the spot
// still counts as stuck. With the defaults, 0.2 m/s gains only 0.3 m in 1.5 s and triggers
// OnStuck, while 0.3 m/s passes 0.4 m after about 1.33 s and moves the anchor.
void DefaultAI::WatchHeadway()
{
    const double now = Engine::Time::Now();
    const NavigationAgentMovement* movement = AgentMovement();
    const Vec3 position = Position();
    const bool underway = movement && movement->IsActive() && !HasArrived();
    // Standing still on purpose, having arrived or waiting for a path keeps resetting the window,
    // so only time spent travelling is counted.
    if (!underway || Math::Distance(position, m_headwayFrom) >= m_StuckDistance) {
        m_headwayFrom = position;
        m_headwaySince = now;
        return;
    }
    if (now - m_headwaySince >= m_StuckTime) {
        // Starting a new window gives the response from OnStuck a full m_StuckTime to work before
        // it is called again.
        m_headwayFrom = position;
        m_headwaySince = now;
        OnStuck();
    }
}

// --- MoveToPointAI -------------------------------------------------------------------------------

void MoveToPointAI::Initialize(RoundNpcAgent& agent, Game::RoundMode* mode)
{
    DefaultAI::Initialize(agent, mode);
    m_obstacleSpawn = GetSceneObject().GetComponent<ObstacleSpawn>();
    // This capacity is also the limit of the list: UpdateAI adds a point only while there is room,
    // so the vector never reallocates in play.
    m_unreachable.reserve(16);
    m_inFront.reserve(64);
    // Held for the bot's life and heard only while patrolling: subscribing at every switch
    // would allocate in play.
    m_subscriptions.Add(&GetSceneObject(), CharacterEvents::OnCharacterDamage, Corekit::Bind<&MoveToPointAI::OnCharacterDamage>(this));
    ChangePoint();
    m_attackCharacterAI = agent.GetSceneObject().GetComponent<AttackCharacterAI>();
}

void MoveToPointAI::OnRoundStarted()
{
    m_loggedNoPoints = false;
    // clear() keeps the reserved capacity, which UpdateAI relies on; with a capacity of zero no
    // point could be remembered.
    m_unreachable.clear();
}

void MoveToPointAI::OnStuck()
{
    const Game::MapManager* maps = Game::MapManager::Instance();
    const Game::Map* map = maps ? maps->CurrentMap() : nullptr;
    // Turning back is preferred, but if no usable point lies behind, the ordinary draw decides.
    if (Game::SpawnPoint* back = map ? RandomPointOnSide(map->BotPoints(), -1.0f) : nullptr) {
        m_currentPoint = back;
    } else {
        ChangePoint();
    }
}

void MoveToPointAI::OnStart()
{
    DefaultAI::OnStart();
    if (ObstacleSpawn* obstacles = m_obstacleSpawn.Get()) {
        obstacles->SetEnabled(true);
    }
}

void MoveToPointAI::OnStop()
{
    if (ObstacleSpawn* obstacles = m_obstacleSpawn.Get()) {
        obstacles->SetEnabled(false);
    }
}

bool MoveToPointAI::IsUnreachable(const Game::SpawnPoint& point) const
{
    for (const Engine::Ref<Game::SpawnPoint>& p : m_unreachable) {
        if (p.Get() == &point) {
            return true;
        }
    }
    return false;
}

Game::SpawnPoint* MoveToPointAI::GetRandomPointInFront(const std::vector<Engine::Ref<Game::SpawnPoint>>& points) const
{
    return RandomPointOnSide(points, 1.0f);
}

// The sign of the dot product with the bot's forward tells ahead from behind, and `side` flips it.
// For forward (0,0,1) and an offset of (3,0,-2) the dot is -2: rejected for side 1, accepted for
// side -1. A point exactly abreast gives 0 and belongs to neither side.
Game::SpawnPoint* MoveToPointAI::RandomPointOnSide(const std::vector<Engine::Ref<Game::SpawnPoint>>& points, float side) const
{
    // The scratch list is shared by all draws of this bot, so its contents are valid only until
    // the next call.
    m_inFront.clear();
    const Vec3 position = Position();
    const Vec3 forward = GetTransform().Forward();
    for (const Engine::Ref<Game::SpawnPoint>& ref : points) {
        Game::SpawnPoint* point = ref.Get();
        if (!point || point == m_currentPoint.Get() || IsUnreachable(*point)) {
            continue;
        }
        if (side * Math::Dot(point->GetTransform().GetPosition() - position, forward) > 0.0f) {
            m_inFront.push_back(point);
        }
    }
    if (m_inFront.empty()) {
        return nullptr;
    }
    return m_inFront[static_cast<std::size_t>(Corekit::Random::RangeInt(0, static_cast<int>(m_inFront.size())))];
}

void MoveToPointAI::ChangePoint()
{
    const Game::MapManager* maps = Game::MapManager::Instance();
    const Game::Map* map = maps ? maps->CurrentMap() : nullptr;
    if (!map || map->BotPoints().empty()) {
        // Once per bot and round: a patrolling bot asks again every frame.
        if (!m_loggedNoPoints) {
            Engine::Log::Error("This map has no bot points.");
            m_loggedNoPoints = true;
        }
        return;
    }
    const auto& points = map->BotPoints();
    Game::SpawnPoint* next = GetRandomPointInFront(points);
    // With nothing usable ahead, the draw covers the whole list, including the current point and
    // those marked unreachable. A bot at a dead end therefore still gets a goal, though perhaps
    // one it has already failed to reach.
    if (!next) {
        next = points[static_cast<std::size_t>(Corekit::Random::RangeInt(0, static_cast<int>(points.size())))].Get();
    }
    m_currentPoint = next;
}

Vec3 MoveToPointAI::GetTargetPosition() const
{
    const Game::SpawnPoint* point = m_currentPoint.Get();
    // Without a point the bot targets its own position, so it stays put.
    return point ? point->GetTransform().GetPosition() : Position();
}

void MoveToPointAI::UpdateAI()
{
    DefaultAI::UpdateAI();   // no run here: ShouldActivateSpeedChange is false
    const bool accepted = DestinationAccepted();
    // A point the bot cannot reach is dropped for the round instead of asked for every frame.
    const Engine::NavigationAgent* agent = NavigationAgent();
    const bool planned = agent && agent->HasPath() && !agent->IsPathPending();
    // Two signs give a point up: the movement refused it, or the finished plan is not a complete
    // path. A refusal counts only while the agent is on the mesh, since off it the refusal says
    // nothing about the point.
    if (Game::SpawnPoint* point = m_currentPoint.Get();
        point && ((!accepted && agent && agent->IsOnNavMesh()) || (planned && agent->GetPathStatus() != Engine::NavMeshPathStatus::Complete))) {
        // When the list is full the point is not remembered, but the bot still moves on to another
        // one.
        if (m_unreachable.size() < m_unreachable.capacity()) {
            m_unreachable.emplace_back(point);
        }
        ChangePoint();
    } else if (HasArrived()) {
        ChangePoint();
    }
    if (RoundCharacter* target = Agent() ? Agent()->Target() : nullptr) {
        SetTarget(target);
        return;
    }
    UpdateWalk();
}

// Alternates running and walking by a timer. A run is checked every 5 s and stopped with
// probability 0.5; the walk then lasts 2 to 4 s. At the next check the run is inactive, so the
// else branch starts it again. A run checked at 15 s with a draw of 0.3 becomes a walk until 17 to
// 19 s.
void MoveToPointAI::UpdateWalk()
{
    const double now = Engine::Time::Now();
    if (now < m_walkCheckTime) {
        return;
    }
    Character::Abilities::SpeedChange* speed = SpeedChange();
    if (speed && speed->IsActive() && Corekit::Random::Value() <= m_WalkProbability) {
        speed->StopAbility();
        m_walkCheckTime = now + m_WalkDuration.GetRandom();
    } else {
        TryStartSpeedChange();
        m_walkCheckTime = now + m_WalkCheckRate.GetRandom();
    }
}

void MoveToPointAI::SetTarget(RoundCharacter* target)
{
    RoundNpcAgent* agent = Agent();
    if (!agent) {
        return;
    }
    // The target goes in before the switch: attacking without one hands straight back to
    // patrolling.
    agent->SetTarget(target);
    agent->SetAIType(m_attackCharacterAI.Get());
}

void MoveToPointAI::OnCharacterDamage(Character::DamageData damageData)
{
    RoundNpcAgent* agent = Agent();
    // The subscription outlives the patrol, so hits are ignored while another behaviour is active
    // or a target is already chosen. A bot in a fight does not change opponents because of a hit.
    if (!agent || agent->CurrentAI() != this || agent->Target()) {
        return;
    }
    const Character::IDamageOriginator* originator = damageData.DamageOriginator();
    const Engine::SceneObject* owner = originator ? originator->Owner() : nullptr;
    RoundCharacter* shooter = owner ? owner->GetComponent<RoundCharacter>() : nullptr;
    // The agent has the last word on whether the shooter is a valid target; damage without an
    // owner or a round character is ignored.
    if (shooter && agent->CheckTarget(shooter)) {
        SetTarget(shooter);
    }
}

// --- AttackCharacterAI ---------------------------------------------------------------------------

void AttackCharacterAI::Initialize(RoundNpcAgent& agent, Game::RoundMode* mode)
{
    DefaultAI::Initialize(agent, mode);
    m_moveToPointAI = agent.GetSceneObject().GetComponent<MoveToPointAI>();
    const Character::BaseCharacter* character = BotCharacter();
    const Character::Abilities::CharacterAbilities* abilities = character ? character->Abilities() : nullptr;
    m_useAbility = abilities ? abilities->GetAbility<Character::Abilities::Use>() : nullptr;
    m_reloadAbility = abilities ? abilities->GetAbility<Character::Abilities::Reload>() : nullptr;
    m_rotateTowardsAbility = abilities ? abilities->GetAbility<Character::Abilities::RotateTowards>() : nullptr;
}

void AttackCharacterAI::OnStuck()
{
    if (m_isSearchingTarget) {
        // UpdateAI reads this flag later in the same frame and gives up, unless the target has
        // come back into sight, which clears it.
        m_abandonSearch = true;   // the way to the last known spot is blocked: patrol again
        return;
    }
    if (m_isStrafing) {
        EndStrafe();
        return;
    }
    // A few draws: the way round may lie on only one side.
    for (int attempt = 0; attempt < 4 && !m_isStrafing; ++attempt) {
        StartStrafe();
    }
}

void AttackCharacterAI::OnStart()
{
    DefaultAI::OnStart();
    m_isSearchingTarget = false;
    m_abandonSearch = false;
    // Besides clearing the strafe, this draws a fresh delay, so with the defaults a fight opens
    // with 1 to 3 s of closing in.
    EndStrafe();
}

void AttackCharacterAI::OnStop()
{
    if (m_rotateTowardsAbility && m_rotateTowardsAbility->Target()) {
        m_rotateTowardsAbility->SetTarget(nullptr);
    }
}

// Keeps path-following from turning the bot while it fires, strafes or aims; otherwise both would
// steer its rotation at once.
bool AttackCharacterAI::UpdateRotation() const
{
    if ((m_useAbility && m_useAbility->IsActive()) || m_isStrafing) {
        return false;
    }
    return !(m_rotateTowardsAbility && m_rotateTowardsAbility->IsActive());
}

Vec3 AttackCharacterAI::GetTargetPosition() const
{
    const RoundNpcAgent* agent = Agent();
    const RoundCharacter* target = agent ? agent->Target() : nullptr;
    if (!target) {
        return Position();
    }
    // The hunt is tested before the strafe, and only the last line follows the target live. During
    // a hunt the goal stays at the remembered spot, so the bot does not track an enemy it cannot
    // see.
    if (m_isSearchingTarget) {
        return m_lastTargetPosition;
    }
    if (m_isStrafing) {
        return m_strafePosition;
    }
    return LocomotionPosition(*target);
}

bool AttackCharacterAI::SetDestination(const Vec3& destination)
{
    const bool accepted = BaseAI::SetDestination(destination);
    if (!accepted) {
        // A refused strafe spot is dropped at once so the next request returns to the chase. The
        // strafe timer is left alone, unlike in EndStrafe, so another strafe may be drawn without
        // a new delay.
        m_isStrafing = false;
    }
    return accepted;
}

bool AttackCharacterAI::CanFollowCharacter(const RoundCharacter* target) const
{
    return target && IsCharacterAlive(target->Character());
}

float AttackCharacterAI::GetDistanceToTarget(const RoundCharacter& target) const
{
    const Character::BaseCharacter* character = BotCharacter();
    const Character::CharacterLocomotion* locomotion = character ? character->Locomotion() : nullptr;
    const Vec3 self = locomotion ? locomotion->Position() : Position();
    return Math::Distance(self, LocomotionPosition(target));
}

bool AttackCharacterAI::IsLookingAtTarget(const RoundCharacter& target) const
{
    const RoundNpcAgent* agent = Agent();
    // Very close targets skip the angle test, where a small sidestep already means a large angle.
    if (agent && GetDistanceToTarget(target) < agent->TargetInSightForceDistance()) {
        return true;
    }
    const Vec3 toTarget = target.GetTransform().GetPosition() - Position();
    // Coinciding positions have no direction, and normalising a zero vector would divide by zero.
    const Vec3 direction = Math::Magnitude(toTarget) < 1e-5f ? Vec3(0.0f) : Math::Normalized(toTarget);
    return MovementUtility::AngleBetween(GetTransform().Forward(), direction) <= m_MinAttackAngle;
}

// Relies on m_isTargetInSight, which UpdateAI refreshes just before asking. The range limit is
// exclusive: at exactly 20 units the bot holds fire.
bool AttackCharacterAI::CanAttackCharacter(const RoundCharacter& target) const
{
    return m_isTargetInSight && IsLookingAtTarget(target) && m_useAbility && m_useAbility->CanStartAbility() &&
           GetDistanceToTarget(target) < m_MaxAttackDistance;
}

const AttackCharacterAI::StrafeDirection* AttackCharacterAI::GetRandomStrafeDirection() const
{
    return Utils::Probability::GetWeighted(m_StrafeDirections);
}

void AttackCharacterAI::StartStrafe()
{
    m_isStrafing = true;
    const RoundNpcAgent* agent = Agent();
    const RoundCharacter* target = agent ? agent->Target() : nullptr;
    const StrafeDirection* direction = GetRandomStrafeDirection();
    if (!target || !direction) {
        EndStrafe();
        return;
    }
    // The direction is local to the bot, so it turns with its facing. A step of 6 units at right
    // angles to a target 8 units away ends 10 units from it, inside the 3 to 20 range; one ending
    // 2 units away is refused.
    const Vec3 candidate = GetTransform().TransformPoint(direction->Direction() * m_StrafeMagnitude.GetRandom());
    const float distance = Math::Distance(candidate, LocomotionPosition(*target));
    if (distance >= m_MinAttackDistance && distance <= m_MaxAttackDistance && SamplePosition(candidate)) {
        m_strafePosition = candidate;
    } else {
        // A failed draw also postpones the next timed attempt by the strafe delay, so path queries
        // are not repeated every frame.
        EndStrafe();
    }
}

void AttackCharacterAI::EndStrafe()
{
    m_isStrafing = false;
    m_strafeCheckTime = Engine::Time::Now() + m_StrafeDelay.GetRandom();
}

void AttackCharacterAI::UpdateAI()
{
    DefaultAI::UpdateAI();
    RoundNpcAgent* agent = Agent();
    if (!agent) {
        return;
    }
    RoundCharacter* target = agent->Target();
    if (CanFollowCharacter(target)) {
        m_isTargetInSight = agent->IsTargetInSight();
        if (m_isTargetInSight) {
            m_isSearchingTarget = false;
            m_abandonSearch = false;
            const Character::BaseCharacter* character = BotCharacter();
            Character::Abilities::CharacterAbilities* abilities = character ? character->Abilities() : nullptr;
            if (abilities && CanAttackCharacter(*target)) {
                abilities->TryStartAbility(m_useAbility, false);
            }
            // Starting and finishing are separate branches because HasArrived still refers to the
            // previous destination in the frame a strafe is chosen; the strafe spot is first
            // requested on the next update.
            if (!m_isStrafing) {
                if (Engine::Time::Now() >= m_strafeCheckTime) {
                    StartStrafe();
                }
            } else if (HasArrived()) {
                EndStrafe();
            }
            if (m_rotateTowardsAbility) {
                m_rotateTowardsAbility->SetTarget(&target->GetTransform());
            }
            // DefaultAI::UpdateAI may have started the run earlier in this same frame, so it is
            // cancelled here for as long as the bot fires, reloads or strafes.
            const bool busy = (m_useAbility && m_useAbility->IsActive()) || (m_reloadAbility && m_reloadAbility->IsActive()) || m_isStrafing;
            if (busy && SpeedChange() && SpeedChange()->IsActive()) {
                SpeedChange()->StopAbility();
            }
            return;
        }
        // First frame out of sight: the position is recorded once, and later frames walk to it
        // without updating it.
        if (!m_isSearchingTarget) {
            EndStrafe();
            m_isSearchingTarget = true;
            m_lastTargetPosition = target->GetTransform().GetPosition();
            return;   // the path to that spot is planned from the next frame on
        }
        if (!HasArrived() && !m_abandonSearch) {
            return;
        }
    }
    // Reached when the target is gone or dead, or when the hunt arrived or was abandoned. Clearing
    // the target matters: patrolling would otherwise find it on its next update and switch
    // straight back.
    agent->SetTarget(nullptr);
    agent->SetAIType(m_moveToPointAI.Get());
}

} // namespace Controller::Bots
