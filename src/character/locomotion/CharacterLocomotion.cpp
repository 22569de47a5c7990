/*
 * Turns the input of one physics step into a displacement and a rotation of the body. Move only
 * stores the input, the yaw and the step length; UpdateLocomotion then probes the ground and runs
 * the position, rotation and animator stages on them, so Move has to come first in a step. The
 * position stages share m_movementDirection: each reads what the one before left there and changes
 * or replaces it, which makes their order part of the result. Sphere casts and the penetration
 * pass go through m_probes, which can answer a repeated question from memory.
 */
#include "src/character/locomotion/CharacterLocomotion.h"

#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/input/ILookSource.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;
using Engine::Quat;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float SkinWidth = Engine::Physics::SkinWidth;
constexpr float FramesPerSecond = 60.0f;   // external-force decay is tuned per 60 Hz frame
constexpr Quat Identity{1.0f, 0.0f, 0.0f, 0.0f};
// Surfaces whose normal points up more steeply than this (slopes below 50 degrees) do not stop
// the horizontal step; the body's contacts lift the capsule onto them.
const float WalkableNormalY = std::cos(50.0f * Engine::Math::Deg2Rad);
// The body is moved out of the scenery it would end up in, in at most this many passes.
constexpr int PenetrationPasses = 2;
// Pads the overlap sphere around the capsule, so a collider that just touches its end is still
// gathered for the exact penetration test.
constexpr float PenetrationMargin = 0.01f;
// Added to the sphere that stands for the wall rays' paths (m).
constexpr float RayBoundsMargin = 0.05f;

// The namespace-qualified class name ("Controller::Character::MovementTypes::ThirdPerson"), for
// the log; the mangled name where the runtime cannot demangle.
std::string QualifiedName(std::type_index type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates the returned text with malloc, so it is copied into the string and
    // released with free, not delete.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
    // After a failure the pointer is normally null, and freeing null does nothing.
    std::free(demangled);
#endif
    return type.name();
}

// The probes' sweep: a sphere that ignores triggers.
SweepAnswer Sweep(const SweepQuestion& q)
{
    SweepAnswer answer;
    answer.hit = Engine::Physics::SphereCast(q.origin, q.radius, q.direction, answer.info, q.length, q.layers,
                                             Engine::QueryTriggers::Ignore);
    return answer;
}

float HeadingOf(const Quat& rotation)
{
    // Repeat brings negative angles into the range from 0 up to 360: a yaw of -90 comes out as
    // 270.
    return Engine::Math::Repeat(Engine::Math::EulerAngles(rotation).y, 360.0f);
}

// Compares bytes, not rotations: q and -q turn a body the same way but count as different here.
// For the heading memo such a mismatch only costs one more conversion.
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

} // namespace

CharacterLocomotion::CharacterLocomotion() : m_GravityMagnitude(Engine::Physics::GetGravity().y) {}

CharacterLocomotion::~CharacterLocomotion() = default;

// --- companions and state ------------------------------------------------------------------------

Engine::PhysicsBody* CharacterLocomotion::PhysicsBody() const { return m_body.Get(); }
Engine::CapsuleCollider* CharacterLocomotion::CharacterCollider() const { return m_CharacterCollider.Get(); }
Engine::Transform* CharacterLocomotion::Visual() const { return m_Visual.Get(); }

// Reads the physics body where there is one, since its position and the transform's can differ
// while an interpolated move is under way. Without a body the transform answers.
Vec3 CharacterLocomotion::Position() const
{
    const Engine::PhysicsBody* body = m_body.Get();
    return body ? body->GetPosition() : GetTransform().GetPosition();
}

Quat CharacterLocomotion::Rotation() const
{
    const Engine::PhysicsBody* body = m_body.Get();
    return body ? body->GetRotation() : GetTransform().GetRotation();
}

// m_lookSource is a plain pointer that cannot tell when its object is gone, so the component
// reference beside it decides whether it may be handed out.
ILookSource* CharacterLocomotion::LookSource() const { return m_lookSourceComponent ? m_lookSource : nullptr; }

bool CharacterLocomotion::CanMoveBody() const
{
    // Without a match layer (tools, tests) the character is its own authority.
    if (!m_networkCharacter) {
        return true;
    }
    // The reference tested above also guards m_network, a raw pointer cast once in OnCreate: when
    // the component dies, the reference goes empty and the pointer is not touched.
    return !m_network || m_network->IsOwner() || m_network->IsServer();
}

// --- lifecycle -----------------------------------------------------------------------------------

void CharacterLocomotion::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_animatorMonitor = self.GetComponent<AnimatorMonitor>();
    m_body = self.GetComponent<Engine::PhysicsBody>();
    m_networkCharacter = self.GetComponentImplementing<Network::INetworkCharacter>();
    // Asked twice a step: the cast is made here, not there.
    m_network = dynamic_cast<const Network::INetworkCharacter*>(m_networkCharacter.Get());
    m_abilities = self.GetComponent<Abilities::CharacterAbilities>();
    m_health = self.GetComponent<CharacterHealth>();

    m_colliders.clear();
    if (Engine::Transform* root = m_CollidersRoot.Get()) {
        std::vector<Engine::Collider*> found;
        root->GetSceneObject().GetComponentsInChildren<Engine::Collider>(found, true);
        m_colliders.reserve(found.size());
        for (Engine::Collider* c : found) {
            m_colliders.emplace_back(c);
        }
    }

    // The map and the active type are rebuilt from nothing, so running this again leaves no stale
    // entries.
    m_movementTypeMap.clear();
    m_movementType = nullptr;
    for (std::size_t i = 0; i < m_MovementTypes.size(); ++i) {
        MovementTypes::MovementType* type = m_MovementTypes[i].get();
        if (!type) {
            continue;
        }
        type->Initialize(*this);
        // Keyed by the object's dynamic class, with its index in m_MovementTypes as the value.
        // Reordering or removing entries of that vector after creation would make the stored
        // indices point at the wrong type.
        m_movementTypeMap.emplace_back(std::type_index(typeid(*type)), static_cast<int>(i));
        // The first non-null entry is active until a perspective event or a SetMovementType call
        // picks another, so the authored order sets the default.
        if (!m_movementType) {
            m_movementType = type;
        }
    }

    if (Engine::PhysicsBody* body = m_body.Get()) {
        body->SetSolverVelocityIterations(10);
    }
    m_subscriptions.Add(GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                        Bind<&CharacterLocomotion::OnPerspectiveChanged>(this));
    m_subscriptions.Add(GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource,
                        Bind<&CharacterLocomotion::OnAttachLookSource>(this));
}

void CharacterLocomotion::OnDestroy() { m_subscriptions.Clear(); }

void CharacterLocomotion::OnPerspectiveChanged(bool isFirstPerson)
{
    if (isFirstPerson) {
        SetMovementType<MovementTypes::FirstPerson>();
    } else {
        SetMovementType<MovementTypes::ThirdPerson>();
    }
}

void CharacterLocomotion::OnAttachLookSource(ILookSource* lookSource)
{
    m_lookSource = lookSource;
    // A look source that is not also a component gives null here, and LookSource() then answers
    // null although the pointer was stored. Attaching null clears both.
    m_lookSourceComponent = dynamic_cast<Engine::Component*>(lookSource);
}

void CharacterLocomotion::SetMovementType(std::type_index type)
{
    // Compares exact classes: a class derived from ThirdPerson is not found when ThirdPerson is
    // asked for. An unknown class leaves the current type active and logs an error.
    if (m_movementType && std::type_index(typeid(*m_movementType)) == type) {
        return;
    }
    for (const auto& [cls, index] : m_movementTypeMap) {
        if (cls == type) {
            m_movementType = m_MovementTypes[static_cast<std::size_t>(index)].get();
            return;
        }
    }
    Engine::Log::Error("Error: Unable to find the view type with name {}.", QualifiedName(type));
}

void CharacterLocomotion::OnAnimatorMove()
{
    if (!m_forceRootMotionPosition) {
        return;
    }
    if (const AnimatorMonitor* monitor = m_animatorMonitor.Get()) {
        if (const Engine::Animator* animator = monitor->AnimationController()) {
            // Adds up instead of assigning, because the animator may report several times before
            // the next physics step uses the sum. UpdateLocomotion clears it after the position
            // stage.
            m_animatorDeltaPosition += animator->GetDeltaPosition();
        }
    }
}

// --- the physics step ----------------------------------------------------------------------------

void CharacterLocomotion::Move(float horizontalMovement, float forwardMovement, float yaw, float deltaTime)
{
    m_rawInput = Vec2(horizontalMovement, forwardMovement);
    // Without a movement type the raw axes are used unchanged. Abilities that run between Move and
    // UpdateLocomotion can still replace the result through SetInputVector.
    m_inputVector = m_movementType ? m_movementType->GetInputVector(m_rawInput) : m_rawInput;
    m_yaw = yaw;
    m_deltaTime = deltaTime;
}

void CharacterLocomotion::UpdateLocomotion()
{
    bool allowPositional = true;
    bool allowRotational = true;
    CheckInputAllow(allowPositional, allowRotational);

    m_stepGround = ProbeGround();
    m_stepGroundKnown = true;
    const bool grounded = m_stepGround.hit;
    if (grounded != m_isGrounded) {
        // Stored before the event goes out, so a listener that asks IsGrounded() already gets the
        // new state.
        m_isGrounded = grounded;
        EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterIsGroundedChanged,
                              grounded);
        m_stepGroundKnown = false;   // a listener may have moved or reshaped the character: ask again
    }

    UpdatePosition(allowPositional);
    // UpdatePosition may have moved the body, so the probe's answer ends here. A later call of
    // UpdatePosition from outside the step probes for itself.
    m_stepGroundKnown = false;
    UpdateRotation(allowRotational);
    m_animatorDeltaPosition = Vec3(0.0f);

    const float damping = m_isGrounded ? m_ExternalForceDamping : m_ExternalForceAirDamping;
    // Decays after the position stage, so a new force acts in full for one step. Grounded with
    // damping 0.1 and a step of 0.02 s the divisor is 1 + 0.02 * 60 * 0.1 = 1.12, and 6 m/s drops
    // to about 5.36.
    m_externalForce /= (1.0f + m_deltaTime * FramesPerSecond * damping);
    if (Engine::PhysicsBody* body = m_body.Get(); body && !body->IsKinematic()) {
        // The displacement already contains gravity and pushes. Velocity that the solver gave a
        // non-kinematic body, for instance from a contact, would otherwise be carried on top of
        // it.
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }

    UpdateAnimator(allowPositional, allowRotational);
    // Back to 1 after every step, so an ability that wants another speed has to set the multiplier
    // again each step, before the throttle is updated.
    m_speedMultiplier = 1.0f;
}

// Each active ability can only withdraw a permission, not restore one, so the order of the
// abilities does not matter. The loop ends early once both are gone.
void CharacterLocomotion::CheckInputAllow(bool& allowPositionalInput, bool& allowRotationalInput)
{
    allowPositionalInput = true;
    allowRotationalInput = true;
    const Abilities::CharacterAbilities* abilities = m_abilities.Get();
    if (!abilities) {
        return;
    }
    for (const Abilities::Ability* ability : abilities->ActiveAbilities()) {
        if (!ability->GetAllowPositionalInput()) {
            allowPositionalInput = false;
        }
        if (!ability->GetAllowRotationalInput()) {
            allowRotationalInput = false;
        }
        if (!allowPositionalInput && !allowRotationalInput) {
            return;
        }
    }
}

bool CharacterLocomotion::CheckIsGrounded(bool touchGround)
{
    const GroundContact contact = ProbeGround();
    return touchGround ? contact.touching : contact.hit;
}

CharacterLocomotion::GroundContact CharacterLocomotion::ProbeGround()
{
    const Engine::CapsuleCollider* capsule = m_CharacterCollider.Get();
    if (!capsule) {
        return {};
    }
    const float r = capsule->GetRadius();
    // With radius 0.4 and height 1.8 the probe sphere has radius 0.24 and travels 0.9 plus the
    // skin width. A flat floor counts as touching up to a travel of 0.66 plus the skin width,
    // where the sphere's lowest point is one skin width below the capsule. A plain hit reaches
    // 0.24 further down, so the character can be grounded while gravity still builds up.
    const float probeRadius = r * (1.0f - r);
    const float length = capsule->GetHeight() * 0.5f + SkinWidth;
    // Every raycast layer but the capsule's own: the probe starts inside the capsule, and Bullet
    // would measure that overlap in depth (tens of microseconds) only for the query to drop it.
    // Not the ignore-raycast layer: a character that stood on a map's out-of-bounds volume
    // would never touch it, so it would never be put back.
    const std::uint32_t layers = Engine::LayerMask::DefaultRaycastLayers & ~Engine::LayerMask::Of(capsule->GetLayer());
    const SweepQuestion question{capsule->GetWorldCenter(), -capsule->GetTransform().Up(), probeRadius, length, layers};
    const SweepAnswer& answer = m_probes.grounded.Get(question, layers, [&] { return Sweep(question); });
    // The short probe is the long one cut short: the first thing it meets is the long one's,
    // if that lies within its reach (the step asks both from the same place).
    return {answer.hit, answer.hit && answer.info.distance <= length - probeRadius};
}

void CharacterLocomotion::UpdatePosition(bool isInputAllowed)
{
    // The throttle is updated even when positional input is denied; only its contribution to this
    // step is dropped on the next line. Speed built up earlier therefore is not lost by the denial
    // itself.
    UpdateMotorThrottle();
    m_movementDirection = isInputAllowed ? m_motorThrottle * m_deltaTime : Vec3(0.0f);
    // Has to run before gravity and external force are added: it drops the vertical part of
    // whatever it stops, which would otherwise cancel a fall or a jump beside a wall.
    DeflectHorizontalCollisions();
    ApplyGravity();
    m_movementDirection += (m_externalForce + m_gravity) * m_deltaTime;
    SnapToGround();
    if (m_forceRootMotionPosition) {
        m_movementDirection = m_animatorDeltaPosition;
    }
    // Abilities come after every built-in stage, so a direction they set is final except for the
    // push out of the scenery.
    if (Abilities::CharacterAbilities* abilities = m_abilities.Get()) {
        abilities->UpdatePosition();
    }

    Engine::PhysicsBody* body = m_body.Get();
    // A copy without authority still computes its throttle, gravity and direction, but its body,
    // m_velocity and m_prevPosition stay as they are.
    if (!body || !CanMoveBody()) {
        return;
    }
    Vec3 position = body->GetPosition() + m_movementDirection;
    ResolvePenetration(position);
    // Measured from resolved positions, so a character held by a wall reports little speed however
    // hard it pushes. A move of 0.08 m in 0.02 s gives 4 m/s; a zero step length gives zero
    // instead of a division by zero.
    m_velocity = m_deltaTime > 0.0f ? (position - m_prevPosition) / m_deltaTime : Vec3(0.0f);
    body->MovePosition(position);
    m_prevPosition = position;
}

void CharacterLocomotion::UpdateMotorThrottle()
{
    const Vec2 input = m_inputVector;
    const float length = glm::length(input);
    const Vec2 direction = length > 0.00001f ? input / length : Vec2(0.0f);
    const float strength = std::max(std::abs(input.x), std::abs(input.y));
    // Direction times the larger axis: a stick at (1, 1) becomes about (0.71, 0.71), length 1,
    // while (0.5, 0) stays (0.5, 0). Input near zero gets a zero direction, which avoids dividing
    // by its length.
    const Vec2 motor = direction * strength;
    if (!m_isGrounded && glm::dot(motor, motor) < 1e-10f) {
        return;   // coasting through the air keeps its speed
    }
    const Vec3 gain = m_isGrounded ? m_MotorAcceleration : m_MotorAirborneAcceleration;
    const float damping = m_isGrounded ? m_MotorDamping : m_MotorAirborneDamping;

    // The throttle turns with the character: added in the frame it was last updated in, carried
    // into the body's current one.
    Vec3 local = Engine::Math::Inverse(m_prevMotorRotation) * m_motorThrottle;
    // Gain is added before the division by damping. From rest at full input with the defaults, the
    // first step gives 0.18 / 1.27 = 0.14 m/s and the second (0.14 + 0.18) / 1.27 = 0.25.
    local.x += motor.x * m_speedMultiplier * gain.x;
    local.z += motor.y * m_speedMultiplier * gain.z;
    const Quat rotation = Rotation();
    m_motorThrottle = rotation * local;
    // Must be the same rotation that carried the throttle back to world space, or the next step
    // would undo a different turn. The early return for coasting skips this too, so the stored
    // frame keeps matching the kept throttle.
    m_prevMotorRotation = rotation;
    m_motorThrottle /= (1.0f + damping);
}

void CharacterLocomotion::DeflectHorizontalCollisions()
{
    const Engine::CapsuleCollider* capsule = m_CharacterCollider.Get();
    const float distance = Engine::Math::Magnitude(m_movementDirection);
    // Written as a negated comparison so that a NaN length also leaves here, before it is used as
    // a divisor.
    if (!capsule || !(distance > 0.0f)) {
        return;
    }
    const float radius = capsule->GetRadius();
    const Vec3 up = capsule->GetTransform().Up();
    const Vec3 lower = capsule->GetTransform().GetPosition() + up * radius;
    const Vec3 upper = GetTransform().GetPosition() + up * (capsule->GetHeight() - radius);
    const Vec3 origins[3] = {lower, upper, (lower + upper) * 0.5f};
    const Vec3 direction = m_movementDirection / distance;
    // The rays start inside the capsule, one radius behind its surface, so the radius is added to
    // the step length to look ahead by the full step.
    const float reach = distance + radius;
    if (!AnythingNear(lower, upper, direction * reach)) {
        return;   // open floor: no ray can meet anything
    }

    Engine::RaycastHit hit;
    for (const Vec3& origin : origins) {
        if (!Engine::Physics::Raycast(origin, direction, hit, reach, m_CollisionLayerMask,
                                      Engine::QueryTriggers::Ignore)) {
            continue;
        }
        if (hit.normal.y >= WalkableNormalY) {
            continue;   // a ramp or a step's top is ground to walk up, not a wall to stop at
        }
        // Stop the capsule's surface at the hit point; the vertical part of the step goes.
        Vec3 stop = hit.point - direction * radius - Position();
        stop.y = 0.0f;
        // The step is replaced only when the stop lies no further away than the step itself. With
        // radius 0.4, a step of 0.1 and a wall 0.45 ahead, the stop is 0.05 away and the step
        // shrinks to it.
        if (Engine::Math::SqrMagnitude(m_movementDirection) >= Engine::Math::SqrMagnitude(stop)) {
            m_movementDirection = stop;
        }
        // The first steep hit decides, in the order lower, upper, middle; rays after it are not
        // cast.
        return;
    }
}

bool CharacterLocomotion::AnythingNear(const Vec3& lower, const Vec3& upper, const Vec3& travel)
{
    // The rays run from points between lower and upper along travel: they sweep a parallelogram,
    // which lies in the sphere through its corners. A collider a ray hits reaches into that
    // sphere, so one overlap with nothing in it answers for all three rays. The margin covers
    // the rounding of the two queries.
    const Vec3 across = (upper - lower) * 0.5f;
    const Vec3 along = travel * 0.5f;
    // The farther corner sets the radius. With half the segment 0.5 m upright and half the travel
    // 0.25 m level, both corners are about 0.56 m from the centre, and the margin makes it 0.61.
    const float bound = std::sqrt(std::max(Engine::Math::SqrMagnitude(across + along),
                                           Engine::Math::SqrMagnitude(across - along))) +
                        RayBoundsMargin;
    const Vec3 centre = (lower + upper) * 0.5f + along;
    // Only whether the count is above zero matters here, so it does no harm that m_overlaps holds
    // just eight entries. PushOutOfScenery fills the same buffer later in the step.
    return Engine::Physics::OverlapSphereNonAlloc(centre, bound, m_overlaps, m_CollisionLayerMask,
                                                  Engine::QueryTriggers::Ignore) > 0;
}

void CharacterLocomotion::ApplyGravity()
{
    const bool touching = m_stepGroundKnown ? m_stepGround.touching : CheckIsGrounded(true);
    if (touching) {
        m_gravityAmount = 0.0f;
        m_gravity = Vec3(0.0f);
        return;
    }
    // The size check comes before the addition, so the fall speed levels off around
    // m_GravityMagnitude, at most one step's gain beyond it. At -9.81 and 0.02 s each step adds
    // -0.196 m/s, and the limit is reached in about 50 steps.
    if (std::abs(m_gravityAmount) < std::abs(m_GravityMagnitude)) {
        m_gravityAmount += m_GravityMagnitude * m_deltaTime;
    }
    if (m_externalForce.y > 0.5f && m_externalForce.y > m_gravityAmount) {
        m_gravityAmount = 0.0f;   // an upward push (a jump) cancels the fall
    }
    m_gravity = Vec3(0.0f, m_gravityAmount, 0.0f);
}

void CharacterLocomotion::SnapToGround()
{
    if (const CharacterHealth* health = m_health.Get(); health && !health->IsAlive()) {
        return;
    }
    const Engine::CapsuleCollider* capsule = m_CharacterCollider.Get();
    if (!capsule) {
        return;
    }
    const float radius = capsule->GetRadius();
    const Vec3 origin = Position() + capsule->GetTransform().Up() * radius;
    // The sphere is 0.025 m smaller than the capsule, so with its centre one radius above the feet
    // it starts clear of the floor: radius 0.4 gives 0.375, lowest point 0.025 above the feet.
    const SweepQuestion question{origin, -GetTransform().Up(), radius - 0.025f, m_Stickness, m_CollisionLayerMask};
    const SweepAnswer& answer = m_probes.snapping.Get(question, question.layers, [&] { return Sweep(question); });
    if (!answer.hit) {
        return;
    }
    const float offset = answer.info.point.y - Position().y;
    // Ground below the feet gives a negative offset and pulls the step down, which holds the
    // character to a descending slope. Ground 0.02 m or more above the feet is not snapped to;
    // lifting onto it is left to ResolvePenetration.
    if (offset < 0.02f) {
        m_movementDirection.y += offset;
    }
}

void CharacterLocomotion::ResolvePenetration(Vec3& position)
{
    const Engine::CapsuleCollider* capsule = m_CharacterCollider.Get();
    if (!capsule || !capsule->IsRegistered() || capsule->IsTrigger()) {
        return;   // no body capsule (switched off, as for a ragdoll, or passing through, as a climb)
    }
    const Engine::Transform& capsuleTransform = capsule->GetTransform();
    // The question has to hold every value PushOutOfScenery takes from the character. A new
    // dependency there that is missing here would let a remembered answer be used for a different
    // situation.
    const PenetrationQuestion question{position,
                                       Position(),
                                       capsuleTransform.GetPosition(),
                                       capsuleTransform.GetRotation(),
                                       capsuleTransform.GetLossyScale(),
                                       capsule->GetShape(),
                                       m_CollisionLayerMask};
    position = m_probes.penetration.Get(question, question.layers, [&] {
        Vec3 resolved = position;
        PushOutOfScenery(*capsule, resolved);
        return resolved;
    });
}

void CharacterLocomotion::PushOutOfScenery(const Engine::CapsuleCollider& capsule, Vec3& position)
{
    const Engine::Transform& capsuleTransform = capsule.GetTransform();
    // The capsule may sit on a child object, so its distance from the body is kept and added to
    // each candidate position.
    const Vec3 offset = capsuleTransform.GetPosition() - Position();
    const float reach = capsule.GetHeight() * 0.5f + PenetrationMargin;
    for (int pass = 0; pass < PenetrationPasses; ++pass) {
        // The real capsule has not moved yet. Its centre is shifted by the planned motion plus the
        // pushes so far, so the overlap is asked where the capsule would end up.
        const Vec3 moved = position - Position();
        const int count = Engine::Physics::OverlapSphereNonAlloc(capsule.GetWorldCenter() + moved, reach, m_overlaps,
                                                                  m_CollisionLayerMask, Engine::QueryTriggers::Ignore);
        bool pushed = false;
        for (int i = 0; i < count; ++i) {
            const Engine::Collider* other = m_overlaps[static_cast<std::size_t>(i)];
            if (other == &capsule || (m_body && other->GetAttachedBody() == m_body.Get())) {
                continue;   // the character's own colliders
            }
            Vec3 direction;
            float depth = 0.0f;
            const Engine::Transform& t = other->GetTransform();
            if (Engine::Physics::ComputePenetration(capsule, position + offset, capsuleTransform.GetRotation(), *other,
                                                    t.GetPosition(), t.GetRotation(), direction, depth)) {
                // Applied at once, so the next collider is tested from the corrected position. The
                // second pass catches a collider the first one pushed the capsule into; a pass
                // without a push ends the search.
                position += direction * depth;
                pushed = true;
            }
        }
        if (!pushed) {
            return;
        }
    }
}

void CharacterLocomotion::UpdateRotation(bool isInputAllowed)
{
    if (!CanMoveBody()) {
        return;
    }
    Engine::PhysicsBody* body = m_body.Get();
    if (!isInputAllowed) {
        // Starts from the body's present heading, so a denied yaw from Move does not turn the
        // character once input is allowed again.
        m_yaw = Heading(Rotation());
    }
    m_lookRotation = Engine::Math::AngleAxis(m_yaw, Engine::Math::Up);
    if (Abilities::CharacterAbilities* abilities = m_abilities.Get()) {
        // Abilities may replace m_lookRotation here through SetLookRotation, so the rotation is
        // applied only afterwards and m_yaw is read back from it at the end.
        abilities->UpdateRotation();
    }
    if (m_RotationType == LocomotionPhysicsType::Transform || !body) {
        GetTransform().SetRotation(m_lookRotation);
    } else {
        body->MoveRotation(m_lookRotation);
    }
    m_yaw = Heading(m_lookRotation);
}

float CharacterLocomotion::Heading(const Quat& rotation)
{
    // A character that keeps its heading turns to the same rotation every step.
    if (!m_heading.known || !SameBits(m_heading.rotation, rotation)) {
        m_heading = {rotation, HeadingOf(rotation), true};
    }
    return m_heading.heading;
}

void CharacterLocomotion::UpdateAnimator(bool allowPositionalInput, bool /*allowRotationalInput*/)
{
    // Eases towards the input by a share of the gap: 0.02 s at speed 4 closes 8 percent per step.
    // The clamp keeps a step longer than 0.25 s from overshooting.
    m_animatorDirection +=
        (m_inputVector - m_animatorDirection) * Engine::Math::Clamp01(m_deltaTime * m_AnimatorDirectionLerpSpeed);
    bool moving = false;
    if (allowPositionalInput) {
        // Compares the squared length, so the stick counts as moving from a deflection of about
        // 0.03.
        moving = glm::dot(m_inputVector, m_inputVector) > 0.001f;
    } else {
        m_animatorDirection = Vec2(0.0f);
    }
    if (AnimatorMonitor* monitor = m_animatorMonitor.Get()) {
        monitor->SetHorizontalMovementParameter(m_animatorDirection.x);
        monitor->SetForwardMovementParameter(m_animatorDirection.y);
        monitor->SetIsMovingParameter(moving);
    }
}

// --- commands ------------------------------------------------------------------------------------

void CharacterLocomotion::Rotate(float yaw)
{
    m_yaw = yaw;
    // Runs the whole rotation stage, abilities included, and without authority over the body it
    // only stores the yaw.
    UpdateRotation(true);
}

// The force is added as a velocity, without mass or step length: (0, 6, 0) contributes 0.12 m of
// rise to the next step of 0.02 s.
void CharacterLocomotion::AddForce(const Vec3& force, Engine::ForceMode /*mode*/) { m_externalForce += force; }

// Leaves the body where it is and keeps the yaw, the look rotation and the grounded flag; Teleport
// and Rotate change the pose.
void CharacterLocomotion::ResetRotationPosition()
{
    m_inputVector = Vec2(0.0f);
    m_externalForce = Vec3(0.0f);
    m_animatorDeltaPosition = Vec3(0.0f);
    m_velocity = Vec3(0.0f);
    m_gravityAmount = 0.0f;
    m_gravity = Vec3(0.0f);
    m_motorThrottle = Vec3(0.0f);
    m_movementDirection = Vec3(0.0f);
    m_prevPosition = Vec3(0.0f);
    m_animatorDirection = Vec2(0.0f);
    // The throttle is zero now, so the frame it is stored in no longer matters and identity will
    // do.
    m_prevMotorRotation = Identity;
}

void CharacterLocomotion::Teleport(const Vec3& position)
{
    if (Engine::PhysicsBody* body = m_body.Get()) {
        // Sets the position directly instead of through MovePosition, so there is no interpolated
        // travel between the two places, and no wall or penetration test is made on the target.
        body->SetPosition(position);
    } else {
        GetTransform().SetPosition(position);
    }
}

} // namespace Controller::Character
