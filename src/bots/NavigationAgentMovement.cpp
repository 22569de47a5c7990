/*
 * Moves a character along a navigation path by turning the agent's wishes into locomotion input.
 * The agent only plans: OnAwake switches off its own position, rotation and link handling,
 * UpdateAbility converts its velocity into local input and a heading, and LateUpdate hands the
 * character's real position back to it. SetDestination starts the ability, which stays on until
 * the bot has arrived and its motor has settled. Jump links are crossed by steering toward their
 * end and starting the jump ability, and landing completes them. Death disables the agent and
 * respawn enables it again, which also decides whether new destinations are accepted.
 */
#include "src/bots/NavigationAgentMovement.h"

#include "src/bots/ObstacleSpawn.h"

#include "src/character/EventNames.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/Jump.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/character/BaseCharacter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSystem.h"

#include <cmath>

namespace Controller::Bots {

namespace Math = Engine::Math;
using Engine::Vec2;
using Engine::Vec3;

namespace {

Vec3 Horizontal(const Vec3& v) { return {v.x, 0.0f, v.z}; }

// Motor speed (m/s) below which an arrived bot counts as standing.
constexpr float SettledSpeed = 0.1f;

} // namespace

// --- PathfindingMovement ---------------------------------------------------------------------

bool PathfindingMovement::MayMove() const
{
    const Character::CharacterLocomotion* locomotion = Locomotion();
    // Without a locomotion only the air setting can allow movement.
    return m_AllowMovementInAir || (locomotion && locomotion->IsGrounded());
}

void PathfindingMovement::UpdateAbility()
{
    if (Character::CharacterLocomotion* locomotion = Locomotion()) {
        // Sends zero rather than nothing while movement is barred, so the last input does not keep
        // driving the character.
        locomotion->SetInputVector(MayMove() ? m_inputVector : Vec2(0.0f));
    }
}

void PathfindingMovement::UpdateRotation()
{
    Character::CharacterLocomotion* locomotion = Locomotion();
    if (!UpdateLocomotionRotation || !locomotion) {
        return;
    }
    // Airborne without air movement the heading is left as the locomotion has it.
    if (MayMove()) {
        // Only the yaw is used, in degrees about the world's up axis, so the character stays
        // upright.
        locomotion->SetLookRotation(Math::AngleAxis(m_rotation.y, Math::Up));
    }
}

// --- NavigationAgentMovement -----------------------------------------------------------------

Engine::NavigationAgent* NavigationAgentMovement::Agent() const { return m_agent.Get(); }

bool NavigationAgentMovement::HasArrived() const
{
    const Engine::NavigationAgent* agent = m_agent.Get();
    // A missing agent counts as not arrived.
    return agent && agent->IsRemainingDistanceBelow(m_ArrivedDistance, true);
}

bool NavigationAgentMovement::SetDestination(const Vec3& target)
{
    Engine::NavigationAgent* agent = m_agent.Get();
    if (!agent || !agent->IsEnabled()) {
        return false;
    }
    // With the ability already running on a path, only the goal changes. Otherwise the agent must
    // stand on the mesh and accept the goal before the ability is started.
    if (agent->HasPath() && IsActive()) {
        return agent->SetDestination(target);
    }
    if (agent->IsOnNavMesh() && agent->SetDestination(target)) {
        if (Character::Abilities::CharacterAbilities* abilities = Abilities()) {
            abilities->TryStartAbility(this, false);
        }
        // True means the agent took the destination; the result of starting the ability is not
        // passed on.
        return true;
    }
    return false;
}

Vec3 NavigationAgentMovement::GetDestination() const
{
    const Engine::NavigationAgent* agent = m_agent.Get();
    // The zero vector also stands for "no agent", so a caller cannot tell it from a destination at
    // the origin.
    return agent ? agent->GetDestination() : Vec3(0.0f);
}

// Moves the agent alone. LateUpdate feeds it the locomotion's position again, so the character has
// to be moved to the same place separately.
void NavigationAgentMovement::Teleport(const Vec3& position)
{
    if (Engine::NavigationAgent* agent = m_agent.Get()) {
        agent->Warp(position);
    }
}

bool NavigationAgentMovement::CanStartAbility()
{
    if (IsActive() && !CanReceiveMultipleStarts()) {
        return false;
    }
    const Engine::NavigationAgent* agent = m_agent.Get();
    return agent && agent->IsOnNavMesh();
}

bool NavigationAgentMovement::CanStopAbility()
{
    const Engine::NavigationAgent* agent = m_agent.Get();
    // A disabled agent, as after OnDeath, must not hold the ability on.
    if (!agent || !agent->IsEnabled()) {
        return true;
    }
    // The remaining distance means nothing yet without a finished path, so the ability stays on.
    if (!agent->HasPath() || agent->IsPathPending()) {
        return false;
    }
    // The motor carries its speed for a few steps after the input ends: the ability stays on
    // until that has died down, so the step trim holds the bot on its destination meanwhile.
    const Character::CharacterLocomotion* locomotion = Locomotion();
    // Both sides are squared: a throttle of 0.06 on x and on z gives 0.0072, below 0.01, and
    // counts as settled. Vertical speed is ignored, so it cannot keep the ability on.
    const bool settled = !locomotion || Math::SqrMagnitude(Horizontal(locomotion->MotorThrottle())) < SettledSpeed * SettledSpeed;
    return settled && agent->IsRemainingDistanceBelow(m_ArrivedDistance, true);
}

// A manual link counts only when its area is the one named by m_ManualOffMeshLinkName; other
// manual links get no jump handling.
bool NavigationAgentMovement::IsJumpLink(const Engine::OffMeshLinkData& link) const
{
    return link.kind == Engine::OffMeshLinkKind::JumpAcross ||
           (link.kind == Engine::OffMeshLinkKind::Manual && link.area == m_manualOffMeshLinkIndex);
}

// True means the link has taken charge of the input for this step; false lets UpdateAbility go on
// following the path.
bool NavigationAgentMovement::UpdateOffMeshLink()
{
    Engine::NavigationAgent* agent = m_agent.Get();
    Character::CharacterLocomotion* locomotion = Locomotion();
    const Engine::Transform* self = CharacterTransform();
    if (!agent || !locomotion || !self) {
        return false;
    }
    const Engine::OffMeshLinkData& link = agent->GetCurrentOffMeshLinkData();
    if (IsJumpLink(link)) {
        const Vec3 toEnd = Horizontal(link.end - locomotion->Position());
        // In the air, within about 0.32 m of the end (0.1 squared), the input stays at the zero
        // UpdateAbility set, so the bot drops onto the end instead of running past it.
        if (Math::SqrMagnitude(toEnd) > 0.1f || locomotion->IsGrounded()) {
            const Vec3 local = self->InverseTransformDirection(toEnd);
            const Vec3 direction = Math::Magnitude(local) < 1e-5f ? Vec3(0.0f) : Math::Normalized(local);
            m_inputVector = {direction.x, direction.z};
        }
        const bool jumpable = link.kind == Engine::OffMeshLinkKind::JumpAcross || m_JumpAcrossManualOffMeshLink;
        // Without this test the jump would be requested again on each step of the flight.
        const bool busy = (m_jumpAbility && m_jumpAbility->IsActive()) || (m_fallAbility && m_fallAbility->IsActive());
        if (m_jumpAbility && jumpable && !busy) {
            if (Character::Abilities::CharacterAbilities* abilities = Abilities()) {
                abilities->TryStartAbility(m_jumpAbility, false);
            }
        }
        return true;
    }
    if (link.kind == Engine::OffMeshLinkKind::DropDown && locomotion->IsGrounded()) {
        // A drop needs no jump, only walking on, so the link is completed while the bot is on the
        // ground and normal path following resumes in the same step.
        agent->CompleteOffMeshLink();
    }
    return false;
}

// Works in three stages: link handling, then path following if no link took charge, then the base
// class, which sends the resulting input. Without an agent, locomotion or transform, the last
// input is passed on as it stands.
void NavigationAgentMovement::UpdateAbility()
{
    Engine::NavigationAgent* agent = m_agent.Get();
    Character::CharacterLocomotion* locomotion = Locomotion();
    const Engine::Transform* self = CharacterTransform();
    if (!agent || !locomotion || !self) {
        PathfindingMovement::UpdateAbility();
        return;
    }
    agent->SetUpdateRotation(false);
    // Cleared first, so any branch that sets no input leaves the bot standing.
    m_inputVector = Vec2(0.0f);
    const Vec3 up = Math::UpOf(locomotion->Rotation());
    // The current heading is the default, kept unless the path turns the bot below.
    Engine::Quat facing = Math::LookRotation(self->Forward(), up);

    const bool onLink = agent->IsOnOffMeshLink() && UpdateOffMeshLink();
    if (!onLink && agent->HasPath() && !agent->IsStopped()) {
        Vec3 v = agent->GetDesiredVelocity();
        // A pending path or a desired speed below 0.1 gives no useful direction, so the agent's
        // actual velocity is used instead.
        if (agent->IsPathPending() || Math::SqrMagnitude(v) < 0.01f) {
            v = agent->GetVelocity();
        }
        if (!agent->IsRemainingDistanceBelow(0.01f, true)) {
            // With no velocity at all, the bot heads straight for the destination, which gets it
            // moving from rest.
            if (v == Vec3(0.0f)) {
                v = agent->GetDestination() - locomotion->Position();
            }
            Vec3 direction;
            const bool turnAlongPath = (agent->GetUpdateRotation() && m_RotationOverride == RotationOverrideMode::NoOverride) ||
                                       m_RotationOverride == RotationOverrideMode::NavigationMesh;
            if (turnAlongPath) {
                const float length = Math::Magnitude(v);
                if (length >= 1e-5f) {
                    const Engine::Quat along = Math::LookRotation(v / length, up);
                    // Turns by a fraction of the remaining angle: a speed of 10 and a step of 0.02
                    // s give 0.2 of it. The travel direction is then expressed in the new facing,
                    // so the bot still moves along the path while its body catches up.
                    facing = Math::Slerp(locomotion->Rotation(), along, m_RotationSpeed * locomotion->DeltaTime());
                    direction = Math::Inverse(facing) * (v / length);
                } else {
                    direction = Vec3(0.0f);
                }
            } else {
                // Keeps the body's heading and moves relative to it, so the bot can walk sideways
                // or backwards while facing elsewhere.
                direction = self->InverseTransformDirection(v);
            }
            if (m_ObstacleSidestep > 0.0f) {
                // Added to the local sideways axis before the length limit, so path and sidestep
                // together never exceed full input.
                direction.x += m_ObstacleSidestep * PatrolObstacle::Sidestep(*CharacterObject(), locomotion->Position(), self->Forward());
            }
            // Only longer vectors are cut: (1, 0, 0.5) becomes about (0.89, 0, 0.45), while a slow
            // 0.5 stays 0.5.
            if (Math::SqrMagnitude(direction) > 1.0f) {
                direction = Math::Normalized(direction);
            }
            m_inputVector = {direction.x, direction.z};
        }
    }
    // Wraps the yaw into 0 to 360, so -90 becomes 270. UpdateRotation and OnAbilityStopped both
    // read this value.
    m_rotation.y = Math::Repeat(Math::EulerAngles(facing).y, 360.0f);
    PathfindingMovement::UpdateAbility();
}

void NavigationAgentMovement::UpdatePosition()
{
    const Engine::NavigationAgent* agent = m_agent.Get();
    Character::CharacterLocomotion* locomotion = Locomotion();
    const Engine::Transform* self = CharacterTransform();
    // The trim applies only within the agent's stopping distance, not along the rest of the path.
    if (!agent || !locomotion || !self || !agent->IsOnNavMesh() ||
        !agent->IsRemainingDistanceBelow(agent->m_StoppingDistance)) {
        return;
    }
    // The last steps never carry the character past the destination along its own axes.
    const Vec3 toDestination = self->InverseTransformVector(agent->GetDestination() - locomotion->Position());
    Vec3 step = self->InverseTransformVector(locomotion->MovementDirection());
    // With 0.1 left and a step of 0.3, the step becomes 0.1. It takes the sign of the remaining
    // offset too, so a step pointing away is turned back; the vertical part is left alone.
    if (std::abs(step.x) > std::abs(toDestination.x)) {
        step.x = toDestination.x;
    }
    if (std::abs(step.z) > std::abs(toDestination.z)) {
        step.z = toDestination.z;
    }
    locomotion->SetMovementDirection(self->TransformVector(step));
}

// The agent does not move itself, so without this its path state would drift away from where
// physics has put the character.
void NavigationAgentMovement::LateUpdate()
{
    Engine::NavigationAgent* agent = m_agent.Get();
    const Character::CharacterLocomotion* locomotion = Locomotion();
    if (agent && locomotion && agent->IsEnabled()) {
        agent->SetNextPosition(locomotion->Position());
    }
}

// Hands the last heading to the character, so it does not swing round when the ability lets go.
void NavigationAgentMovement::OnAbilityStopped()
{
    if (Character::BaseCharacter* character = Character()) {
        character->TurnTo(m_rotation.y);
    }
}

void NavigationAgentMovement::OnAwake()
{
    UpdateLocomotionRotation = true;
    Engine::SceneObject* owner = CharacterObject();
    if (!owner) {
        return;
    }
    m_agent = owner->GetComponent<Engine::NavigationAgent>();
    if (Engine::NavigationAgent* agent = m_agent.Get()) {
        // Links then wait for CompleteOffMeshLink, leaving time for a real jump or drop.
        agent->SetAutoTraverseOffMeshLink(false);
        agent->SetUpdatePosition(false);
        // Its own turning too (each step clears it again): otherwise the agent keeps turning the
        // bot's transform toward its path while the ability is off, against the aim.
        agent->SetUpdateRotation(false);
    }
    m_manualOffMeshLinkIndex = Engine::Navigation::GetAreaFromName(m_ManualOffMeshLinkName);
    // Either ability may be missing: UpdateOffMeshLink checks both pointers, and without a jump it
    // only steers toward the link's end.
    if (Character::Abilities::CharacterAbilities* abilities = Abilities()) {
        m_jumpAbility = abilities->GetAbility<Character::Abilities::Jump>();
        m_fallAbility = abilities->GetAbility<Character::Abilities::Fall>();
    }
    using Corekit::Bind;
    // These listen on the owner only, so another character's landing or death does not reach this
    // bot.
    m_subscriptions.Add(owner, CharacterEvents::OnCharacterIsGroundedChanged, Bind<&NavigationAgentMovement::OnGrounded>(this));
    m_subscriptions.Add(owner, CharacterEvents::OnCharacterDeath, Bind<&NavigationAgentMovement::OnDeath>(this));
    m_subscriptions.Add(owner, CharacterEvents::OnCharacterRevive, Bind<&NavigationAgentMovement::OnRespawn>(this));
}

void NavigationAgentMovement::OnDestroy() { m_subscriptions.Clear(); }

void NavigationAgentMovement::OnGrounded(bool grounded)
{
    Engine::NavigationAgent* agent = m_agent.Get();
    const Character::CharacterLocomotion* locomotion = Locomotion();
    if (!grounded || !agent || !agent->IsEnabled() || !locomotion) {
        return;
    }
    // The link has to be completed before the warp below, while the agent still reports which link
    // it is on.
    if (agent->IsOnOffMeshLink()) {
        const Engine::OffMeshLinkKind kind = agent->GetCurrentOffMeshLinkData().kind;
        if (kind == Engine::OffMeshLinkKind::DropDown || kind == Engine::OffMeshLinkKind::JumpAcross) {
            agent->CompleteOffMeshLink();
        }
    }
    // The warp can change the agent's destination, so it is saved here and set again if it has
    // moved by more than 0.00001 and the agent is on the mesh.
    const Vec3 destination = agent->GetDestination();
    agent->Warp(locomotion->Position());
    if (Math::SqrMagnitude(agent->GetDestination() - destination) >= 1e-10f && agent->IsOnNavMesh()) {
        agent->SetDestination(destination);
    }
}

void NavigationAgentMovement::OnDeath(Character::DamageData /*damageData*/)
{
    if (Engine::NavigationAgent* agent = m_agent.Get()) {
        // While disabled, the agent refuses new destinations, lets the ability stop and is skipped
        // by LateUpdate and OnGrounded.
        agent->SetEnabled(false);
    }
}

void NavigationAgentMovement::OnRespawn()
{
    Engine::NavigationAgent* agent = m_agent.Get();
    const Character::CharacterLocomotion* locomotion = Locomotion();
    if (!agent) {
        return;
    }
    // A warp also leaves any link the bot died on, so the link stays usable for everyone.
    if (locomotion) {
        agent->Warp(locomotion->Position());
    }
    // Enabled only after the warp, so the agent resumes from the respawn position and not from
    // where the bot died.
    agent->SetEnabled(true);
}

} // namespace Controller::Bots
