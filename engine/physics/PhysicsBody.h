#pragma once
// PhysicsBody: makes its object (and the colliders on it and below it) move as one rigid body.
//
//   auto& body = character.AddComponent<PhysicsBody>();
//   body.SetKinematic(true);
//   body.MovePosition(body.GetPosition() + step);   // applied in the next physics step
//
// Dynamic bodies are simulated and written back to their transform after each step. Kinematic
// bodies follow their transform, or the interpolated MovePosition / MoveRotation target, which
// the next step applies (pushing dynamic bodies out of the way). Setting the position or the
// rotation directly teleports the body at once.
//
// The body's pose is its transform's world pose; velocities are world space, angular ones in
// degrees per second. Forces and impulses only act on dynamic bodies.
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>

namespace Engine {

class PhysicsWorld;
namespace PhysicsDetail {
struct BodyProxy;
struct Access;
}

class PhysicsBody final : public Component {
public:
    ~PhysicsBody() override;

    // --- authored ------------------------------------------------------------------------------
    float m_Mass = 1.0f;
    bool m_IsKinematic = false;
    bool m_UseGravity = true;
    float m_Drag = 0.0f;           // linear damping, 0..1 of the velocity lost per second
    float m_AngularDrag = 0.05f;
    bool m_FreezeRotation = false; // dynamics never turn it (characters)
    // Off: while kinematic the body is seen by queries only. It pairs with nothing, pushes
    // nothing and costs the step nothing but its pose (a living character's ragdoll bones,
    // which weapon rays hit). Contacts and pushing come back when it turns dynamic.
    bool m_KinematicContacts = true;
    // On: while kinematic it rests like scenery. It is held asleep, so the step neither saves
    // its motion nor refreshes its bounds; dynamic bodies still land on it (with contacts on)
    // and queries hit it, but moving it pushes nothing. A fallen ragdoll frozen where it lies.
    bool m_KinematicAsleep = false;
    // Bodies that share a group other than 0 never touch each other (the bones of one ragdoll).
    std::int32_t m_CollisionGroup = 0;
    // Below both speeds for two seconds (with everything it touches or is jointed to) a dynamic
    // body sleeps until something wakes it.
    float m_SleepVelocity = 0.8f;          // metres per second
    float m_SleepAngularVelocity = 57.3f;  // degrees per second

    bool IsKinematic() const { return m_IsKinematic; }
    // The setters take effect at once, so a body released from kinematic can be pushed in the
    // same breath (SetKinematic(false) then AddImpulseAtPosition). A direct field write is
    // picked up by the next force, velocity call or physics step; on a kinematic body with
    // contacts off and no collider (which the step leaves alone) only by the next setter,
    // force, velocity or move call.
    void SetKinematic(bool kinematic);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);

    // --- pose ----------------------------------------------------------------------------------
    Vec3 GetPosition() const;
    Quat GetRotation() const;
    // Teleports (cancels a pending MovePosition / MoveRotation on that channel).
    void SetPosition(const Vec3& position);
    void SetRotation(const Quat& rotation);
    // Interpolated move: the next physics step carries the body there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);
    bool HasPendingMove() const { return m_hasMovePosition || m_hasMoveRotation; }

    // --- motion --------------------------------------------------------------------------------
    Vec3 GetVelocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 GetAngularVelocity() const;                 // degrees per second
    void SetAngularVelocity(const Vec3& degreesPerSecond);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddImpulseAtPosition(const Vec3& impulse, const Vec3& worldPoint)
    {
        AddForceAtPosition(impulse, worldPoint, ForceMode::Impulse);
    }
    bool IsSleeping() const;
    void WakeUp();

    // The contact solver runs at least this many iterations in any step this body takes part in
    // (the solver has one iteration count per step, so the largest request wins).
    int GetSolverVelocityIterations() const { return m_solverIterations; }
    void SetSolverVelocityIterations(int iterations);
    // Nonzero: bodies solved together that all set a limit take the largest limit instead of
    // the step's count (a fallen ragdoll's bones, when nothing else moves dynamically).
    int m_SolverIterationLimit = 0;

    bool IsRegistered() const { return m_proxy != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Access;
    void RefreshSettings();

    PhysicsDetail::BodyProxy* m_proxy = nullptr;
    PhysicsWorld* m_world = nullptr;

    Vec3 m_movePosition{0.0f};
    Quat m_moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_hasMovePosition = false;
    bool m_hasMoveRotation = false;
    int m_solverIterations = 6;
    // Kept while the body is outside a world.
    Vec3 m_velocity{0.0f};
    Vec3 m_angularVelocity{0.0f};
};

} // namespace Engine
