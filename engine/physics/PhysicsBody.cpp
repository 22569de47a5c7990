/*
 * Passes a body's settings, motion and forces on to the world it is registered with. m_world is
 * both the route and the switch, and it is not assigned in this code. Without a world, moves write
 * the transform at once, velocities wait in the body's own fields and forces are dropped. With
 * one, setters store the new state first and then notify the world.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace Engine {

PhysicsBody::~PhysicsBody()
{
    if (m_world) {
        m_world->Unregister(*this);
    }
}

void PhysicsBody::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::For(*this)) {
        world->Register(*this);
    }
}

void PhysicsBody::OnDisable()
{
    if (m_world) {
        m_world->Unregister(*this);
    }
}

void PhysicsBody::RefreshSettings()
{
    // The world is handed only the body, not the changed value, so every setter must write its
    // field before calling this.
    if (m_world) {
        m_world->RefreshBodySettings(*this);
    }
}

void PhysicsBody::SetKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    RefreshSettings();
}

void PhysicsBody::SetMass(float mass)
{
    m_Mass = mass;
    RefreshSettings();
}

void PhysicsBody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    RefreshSettings();
}

Vec3 PhysicsBody::GetPosition() const { return GetTransform().GetPosition(); }
Quat PhysicsBody::GetRotation() const { return GetTransform().GetRotation(); }

void PhysicsBody::SetPosition(const Vec3& position)
{
    // Clears the position channel alone, so a MoveRotation still pending keeps its flag. The
    // transform is written before TeleportBody, which receives no pose of its own.
    m_hasMovePosition = false;
    GetTransform().SetPosition(position);
    if (m_world) {
        m_world->TeleportBody(*this);
    }
}

void PhysicsBody::SetRotation(const Quat& rotation)
{
    m_hasMoveRotation = false;
    GetTransform().SetRotation(rotation);
    if (m_world) {
        m_world->TeleportBody(*this);
    }
}

void PhysicsBody::MovePosition(const Vec3& position)
{
    if (!m_world) {
        GetTransform().SetPosition(position);   // nothing simulates it: move at once
        return;
    }
    // One target is stored per channel, so a second call before the step replaces the first.
    m_movePosition = position;
    m_hasMovePosition = true;
    m_world->OnBodyMotionChanged(*this);
}

void PhysicsBody::MoveRotation(const Quat& rotation)
{
    if (!m_world) {
        GetTransform().SetRotation(rotation);
        return;
    }
    m_moveRotation = rotation;
    m_hasMoveRotation = true;
    m_world->OnBodyMotionChanged(*this);
}

Vec3 PhysicsBody::GetVelocity() const { return m_world ? m_world->GetBodyVelocity(*this) : m_velocity; }

void PhysicsBody::SetVelocity(const Vec3& velocity)
{
    m_velocity = velocity;
    if (m_world) {
        m_world->SetBodyVelocity(*this, velocity);
    }
}

Vec3 PhysicsBody::GetAngularVelocity() const
{
    return m_world ? m_world->GetBodyAngularVelocity(*this) : m_angularVelocity;
}

void PhysicsBody::SetAngularVelocity(const Vec3& degreesPerSecond)
{
    m_angularVelocity = degreesPerSecond;
    if (m_world) {
        m_world->SetBodyAngularVelocity(*this, degreesPerSecond);
    }
}

void PhysicsBody::AddForce(const Vec3& force, ForceMode mode)
{
    if (m_world) {
        // The null pointer means no point of application, which sets this apart from
        // AddForceAtPosition.
        m_world->AddBodyForce(*this, force, nullptr, mode);
    }
}

void PhysicsBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode)
{
    if (m_world) {
        m_world->AddBodyForce(*this, force, &worldPoint, mode);
    }
}

bool PhysicsBody::IsSleeping() const { return m_world && m_world->IsBodySleeping(*this); }

void PhysicsBody::WakeUp()
{
    if (m_world) {
        m_world->WakeBody(*this);
    }
}

void PhysicsBody::SetSolverVelocityIterations(int iterations)
{
    // Out-of-range requests are pulled in rather than refused: 0 becomes 1 and 300 becomes 255.
    m_solverIterations = std::clamp(iterations, 1, 255);
    if (m_world) {
        m_world->OnBodyMotionChanged(*this);
    }
}

} // namespace Engine
