/*
 * Lets an airborne character catch a ledge and be carried onto it. CanStartAbility probes for a
 * ledge and stores the wall normal and end position, which the later steps depend on.
 * OnAbilityStarted moves the body to the start spot and makes the capsule a trigger;
 * UpdateRotation and UpdatePosition then turn it to the wall and move it towards the end spot. The
 * climbing-complete event normally ends the climb, and OnAbilityStopped makes the capsule solid
 * again and sets the body on the end spot.
 */
#include "src/character/abilities/Hang.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/core/EventHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Controller::Character::Abilities {

using Engine::Quat;
using Engine::Vec3;
namespace Math = Engine::Math;

namespace {

constexpr float AnimationStill = 0.01f;    // root motion per update below which the climb holds
constexpr float SweepInflate = -0.05f;     // the clearance capsule is this much thinner
// The wall ray runs this far under the ledge's top, so it meets the face instead of skimming over
// the edge.
constexpr float WallProbeBelowTop = 0.1f;

// 0 when either vector is (nearly) zero, so a degenerate probe never fails on its angle.
float AngleOrZero(const Vec3& a, const Vec3& b)
{
    return Math::Magnitude(a) * Math::Magnitude(b) < 1e-15f ? 0.0f : Math::Angle(a, b);
}

float HeadingOf(const Quat& rotation)
{
    return Math::Repeat(Math::EulerAngles(rotation).y, 360.0f);
}

} // namespace

// Clears here as well as in OnDestroy, since the callback is bound to this object and must not
// outlive it.
Hang::~Hang() { m_events.Clear(); }

void Hang::OnAwake()
{
    m_events.Add(CharacterObject(), AnimatorEvents::OnCharacterAnimatorClimbingComplete,
                 Corekit::Bind<&Hang::OnCharacterAnimatorClimbingComplete>(this));
}

void Hang::OnDestroy() { m_events.Clear(); }

void Hang::OnCharacterAnimatorClimbingComplete()
{
    // The subscription lasts from awake to destruction, so events that arrive outside a hang are
    // dropped here.
    if (IsActive()) {
        StopAbility();
    }
}

Engine::CapsuleCollider* Hang::Capsule() const
{
    // A collider assigned on the ability takes precedence over the locomotion's own.
    if (Engine::CapsuleCollider* capsule = m_CharacterCollider.Get()) {
        return capsule;
    }
    const CharacterLocomotion* locomotion = Locomotion();
    return locomotion ? locomotion->CharacterCollider() : nullptr;
}

// UpdatePosition compares this with AnimationStill. Infinity passes that test, so a character
// without a working animator still climbs.
float Hang::AnimationDelta() const
{
    const AnimatorMonitor* monitor = Monitor();
    const Engine::Animator* animator = monitor ? monitor->AnimationController() : nullptr;
    if (!animator || !animator->IsEnabled() || !animator->m_Controller.Get()) {
        return std::numeric_limits<float>::infinity();   // nothing to wait for
    }
    return Math::Magnitude(animator->GetDeltaPosition());
}

bool Hang::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    const CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion || locomotion->IsGrounded()) {
        return false;
    }
    // Probe points are tried in list order and the first that passes wins. Results go through
    // locals, so failed probes leave the stored normal and end position untouched.
    for (const Vec3& origin : m_ClimbOriginDown) {
        Vec3 wallNormal(0.0f);
        Vec3 end(0.0f);
        if (CanClimb(origin, wallNormal, end)) {
            m_wallNormal = wallNormal;
            m_endPosition = end;
            return true;
        }
    }
    return false;
}

// Rejects step by step: ledge top, height, wall, angles, then clearance. The outputs are zeroed at
// entry and filled only on success.
bool Hang::CanClimb(const Vec3& climbOriginDown, Vec3& wallNormal, Vec3& endPosition)
{
    wallNormal = Vec3(0.0f);
    endPosition = Vec3(0.0f);
    const Engine::Transform* transform = CharacterTransform();
    if (!transform || !Capsule()) {
        return false;
    }
    const Vec3 position = transform->GetPosition();
    const Vec3 up = Math::Up;

    // The top of the ledge, straight below the probe point.
    const Vec3 origin = transform->TransformPoint(climbOriginDown);
    Engine::RaycastHit top;
    // The ray stops at step height above the root. For an upright, unscaled character, an origin
    // at 2.5 with a step height of 0.3 gives a 2.2 long ray, so lower surfaces are not taken for
    // ledges.
    if (!Engine::Physics::Raycast(origin, -up, top, climbOriginDown.y - m_StepHeight, m_LayerMask,
                                  Engine::QueryTriggers::Ignore)) {
        return false;
    }
    const Vec3 towards = origin - position;
    // The horizontal direction from the root to the probe point; the length check avoids dividing
    // by zero when the two coincide.
    const Vec3 direction = Math::ProjectOnPlane(Math::Magnitude(towards) < 0.00001f ? Vec3(0.0f) : towards / Math::Magnitude(towards), up);

    const float height = top.point.y - position.y;
    // Both limits are inclusive and measured from the character's root, not from the probe point.
    if (height < m_ClimbHeightMin || height > m_ClimbHeightMax) {
        return false;
    }

    // The wall just below the top, along the climb.
    Engine::RaycastHit wall;
    const Vec3 wallOrigin(position.x, top.point.y - WallProbeBelowTop, position.z);
    // The probe's horizontal offset limits the wall ray: x 0.3 and z 0.4 reach 0.5. The wall must
    // therefore stand between the character and the point where the top was found.
    const float reach = std::sqrt(climbOriginDown.x * climbOriginDown.x + climbOriginDown.z * climbOriginDown.z);
    if (!Engine::Physics::Raycast(wallOrigin, direction, wall, reach, m_LayerMask, Engine::QueryTriggers::Ignore)) {
        return false;
    }

    const float groundAngle = AngleOrZero(top.normal, up);
    // The negated normal points into the wall, so a head-on approach gives 0 degrees. Flattening
    // both vectors keeps a leaning wall from adding to the angle.
    const float wallAngle = AngleOrZero(direction, Math::ProjectOnPlane(-wall.normal, up));
    if (wallAngle > m_WallAngleMax || groundAngle > m_GroundAngleMax) {
        return false;
    }

    // Forward follows the ledge's surface, so m_EndOffset is applied along a sloping top rather
    // than into it.
    const Quat facing = Math::LookRotation(Math::ProjectOnPlane(direction, top.normal), up);
    Vec3 end = top.point + facing * m_EndOffset;

    // Standing on the end spot must not sink into the ledge.
    const Engine::CapsuleCollider& capsule = *Capsule();
    const Engine::Transform& capsuleTransform = capsule.GetTransform();
    // The capsule may sit on a child object, so its offset from the root is carried over to the
    // end spot for the overlap test.
    const Vec3 capsuleOffset = capsuleTransform.GetPosition() - position;
    if (top.collider) {
        const Engine::Transform& ledge = top.collider->GetTransform();
        Vec3 separation(0.0f);
        float distance = 0.0f;
        if (Engine::Physics::ComputePenetration(capsule, end + capsuleOffset, capsuleTransform.GetRotation(), *top.collider,
                                                ledge.GetPosition(), ledge.GetRotation(), separation, distance)) {
            // Moves the end spot out by the overlap found, so both the sweep below and the final
            // placement use the corrected spot.
            end += separation * distance;
        }
    }

    // Room to rise to the top's height, then to step onto the end spot.
    const Quat rotation = transform->GetRotation();
    const float rise = top.point.y - position.y;
    // The thinner capsule keeps a wall the character merely touches from counting as an obstacle:
    // radius 0.3 sweeps as 0.25.
    if (CharacterSweep(position, rotation, up, rise, SweepInflate)) {
        return false;
    }
    const Vec3 mid = position + up * rise;
    const float across = Math::Distance(mid, end);
    // With the end directly at the mid point there is no direction to normalise, and the guard
    // avoids a division by zero.
    const Vec3 acrossDirection = across > 0.00001f ? (end - mid) / across : Vec3(0.0f);
    if (CharacterSweep(mid, rotation, acrossDirection, across, SweepInflate)) {
        return false;
    }

    wallNormal = wall.normal;
    endPosition = end;
    return true;
}

// Returns true when something blocks the path. Without a capsule or transform it reports no
// obstacle, a case CanClimb has already refused.
bool Hang::CharacterSweep(const Vec3& position, const Quat& rotation, const Vec3& direction, float distance,
                          float inflate) const
{
    const Engine::CapsuleCollider* capsule = Capsule();
    const Engine::Transform* transform = CharacterTransform();
    if (!capsule || !transform) {
        return false;
    }
    const Engine::Transform& capsuleTransform = capsule->GetTransform();
    const Vec3 scale = capsuleTransform.GetLossyScale();
    const float height = capsule->GetHeight() * std::abs(scale.y);
    const float radius = capsule->GetRadius() * std::max(std::abs(scale.x), std::abs(scale.z));
    // The capsule's centre in the character's space, wherever its object sits below the root.
    const Vec3 centreOffset = Math::Inverse(transform->GetRotation()) * (capsule->GetWorldCenter() - transform->GetPosition());
    const Vec3 centre = position + rotation * centreOffset;
    const Vec3 axis = rotation * Math::Up;
    // Distance from the centre to each end sphere: height 1.8 and radius 0.3 give 0.6. A height
    // below twice the radius gives 0, which makes the shape a sphere instead of a negative length.
    const float half = std::max(height, 2.0f * radius) * 0.5f - radius;
    Engine::RaycastHit hit;
    return Engine::Physics::CapsuleCast(centre + axis * half, centre - axis * half, radius + inflate, direction, hit,
                                        distance, m_LayerMask, Engine::QueryTriggers::Ignore);
}

void Hang::OnAbilityStarted()
{
    const Engine::Transform* transform = CharacterTransform();
    CharacterLocomotion* locomotion = Locomotion();
    if (!transform || !locomotion) {
        return;
    }
    // The offset is turned by the character's orientation at this moment, before UpdateRotation
    // faces it to the wall.
    m_startPosition = m_endPosition + transform->TransformVector(m_StartPositionOffset);
    if (Engine::PhysicsBody* body = locomotion->PhysicsBody()) {
        body->SetPosition(m_startPosition);
    }
    locomotion->ResetRotationPosition();
    if (Engine::CapsuleCollider* capsule = Capsule()) {
        // As a trigger the capsule no longer collides, so the ledge cannot push the body back
        // during the climb.
        capsule->SetTrigger(true);
    }
}

void Hang::UpdateRotation()
{
    CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion) {
        return;
    }
    // Only the yaw comes from the wall: a normal of (0, 0, -1) gives a facing of +Z, yaw 0. Pitch
    // is levelled and the current roll is kept.
    const Vec3 facing = Math::EulerAngles(Math::LookRotation(-m_wallNormal, Math::Up));
    const Vec3 current = Math::EulerAngles(locomotion->LookRotation());
    locomotion->SetLookRotation(Math::Euler(0.0f, facing.y, current.z));
}

void Hang::UpdatePosition()
{
    CharacterLocomotion* locomotion = Locomotion();
    const Engine::Transform* transform = CharacterTransform();
    if (!locomotion || !transform) {
        return;
    }
    const Vec3 bodyPosition = locomotion->Position();
    Vec3 local = transform->InverseTransformPoint(bodyPosition);
    // While the animation is still, local stays unchanged and the resulting movement is about
    // zero, so the character hangs in place.
    if (AnimationDelta() > AnimationStill) {
        // Never overshoots the end position: speed 2 with a 0.02 second step moves at most 0.04.
        local = Math::MoveTowards(local, transform->InverseTransformPoint(m_endPosition),
                                  m_MoveSpeed * locomotion->DeltaTime());
    }
    locomotion->SetInputVector(Engine::Vec2(0.0f));
    // This is the displacement for the step, not a unit direction.
    locomotion->SetMovementDirection(transform->TransformPoint(local) - bodyPosition);
}

bool Hang::ShouldBlockAbilityStart(Ability& startingAbility)
{
    // Hanging is airborne, so Fall could otherwise qualify and start mid-climb. The casts also
    // match subclasses.
    return dynamic_cast<Fall*>(&startingAbility) || dynamic_cast<HeightChange*>(&startingAbility);
}

// A fall is often already running when a ledge is caught; naming it here makes TryStartAbility end
// it.
bool Hang::ShouldStopActiveAbility(Ability& activeAbility) { return dynamic_cast<Fall*>(&activeAbility) != nullptr; }

void Hang::OnAbilityStopped()
{
    CharacterLocomotion* locomotion = Locomotion();
    // Done before the locomotion check, so the capsule becomes solid again even on the early
    // return.
    if (Engine::CapsuleCollider* capsule = Capsule()) {
        capsule->SetTrigger(false);
    }
    if (!locomotion) {
        return;
    }
    locomotion->SetForceRootMotionPosition(false);
    if (Engine::PhysicsBody* body = locomotion->PhysicsBody()) {
        // Applies to every stop, so a climb cut short also finishes on the end spot.
        body->SetPosition(m_endPosition);
    }
    const float yaw = HeadingOf(locomotion->LookRotation());
    const BaseCharacter* character = Character();
    // The handler turns the character when there is one; otherwise the locomotion is turned
    // directly. Only the heading is passed on.
    if (CharacterLocomotionHandler* handler = character ? character->LocomotionHandler() : nullptr) {
        handler->Rotate(yaw);
    } else {
        locomotion->Rotate(yaw);
    }
    locomotion->ResetRotationPosition();
}

} // namespace Controller::Character::Abilities
