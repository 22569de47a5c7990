#pragma once
// CharacterLocomotion: the movement core of every character, player and bot alike: a kinematic
// controller over the character's PhysicsBody and body capsule. Once per physics step it turns
// a two-axis input and a yaw into a displacement, deflects it off walls, applies its own
// gravity, keeps the feet on the ground, lets the active abilities adjust the result and moves
// the body (an interpolated move, applied by the physics step that follows).
//
//   // the locomotion handler, every physics step (the fixed order the abilities rely on):
//   locomotion.Move(horizontal, forward, yaw, Time::DeltaTime());
//   abilities.UpdateAbilities();
//   locomotion.UpdateLocomotion();
//
//   // abilities, during a step:
//   locomotion.AddForce(Vec3(0, 6, 0));                 // a jump; decays every step
//   locomotion.SetSpeedMultiplier(2.0f);                 // running, for this step only
//   locomotion.SetMovementDirection(...);                // in Ability::UpdatePosition
//
// One step, UpdateLocomotion():
//   1. input permission from the active abilities (GetAllowPositional/RotationalInput)
//   2. grounded probe (long sphere cast); a change raises "OnCharacterIsGroundedChanged" (bool)
//   3. position: throttle -> MovementDirection = throttle x dt (zero without positional input)
//      -> wall deflection (three rays) -> gravity (reset on the short probe) -> + (external
//      force + gravity) x dt -> ground snapping -> root motion replaces all of it when
//      IsRootMotionPositionForced -> abilities' UpdatePosition -> out of the scenery -> body
//      MovePosition, Velocity
//   4. rotation: Yaw (or the body's heading without rotational input) -> LookRotation ->
//      abilities' UpdateRotation -> body.MoveRotation (or the transform) -> Yaw from the result
//   5. root motion cleared; 6. external force decays; 7. animation parameters; 8. speed x1
//
// The throttle is a velocity (m/s) carried from step to step: each step adds input x gain and
// divides by (1 + damping), so constant full input settles at gain / damping per unit of
// input (0.18 / 0.27 = 0.67 m/s by default; templates author their own gains). A diagonal
// stick counts as full deflection, not 1.41. Airborne with no input the throttle is left alone,
// so a fall keeps its horizontal speed.
//
// Listens on the character: "OnPerspectiveChanged" (bool: FirstPerson / ThirdPerson movement
// type) and "OnCharacterAttachLookSource" (ILookSource*). Animation controller root motion is
// gathered (only while IsRootMotionPositionForced) and reaches the body only through step 3.
//
// Walls and ground: a wall ray stops the step at the capsule's surface only on a steep face
// (over 50 degrees); walkable slopes and the tops of steps are left to the last stage, which
// pushes the capsule out of any m_CollisionLayerMask collider it would end up in (two passes of
// a sphere overlap and penetration tests). That stage is what lets the character climb steps
// lower than its radius and ramps, and slide along walls: the step keeps the part of its
// motion that runs along the surface.
//
// Probes (all ignore triggers): the grounded probe hits every raycast layer but the capsule's
// own (so neither other characters on that layer nor an out-of-bounds volume ground it); the
// wall rays, the snapping probe and the penetration pass hit only m_CollisionLayerMask. Per
// step: at most three rays, two sphere casts (the short grounded probe is read off the long
// one), three overlaps with their penetration tests; no allocation. The wall rays run only when
// an overlap around their paths finds something there (away from walls they would all miss).
// The sphere casts and the penetration pass keep their last answers (ProbeMemo): a character at
// rest asks nothing new.
#include "src/character/locomotion/MovementType.h"
#include "src/character/locomotion/ProbeMemo.h"
#include "src/core/Subscriptions.h"

#include "engine/animation/AnimationReceivers.h"
#include "engine/physics/Collider.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {
class CapsuleCollider;
class Collider;
class PhysicsBody;
class Transform;
}
namespace Controller::Network {
class INetworkCharacter;
}

namespace Controller::Character {

class AnimatorMonitor;
class CharacterHealth;
class ILookSource;
namespace Abilities {
class CharacterAbilities;
}

enum class LocomotionPhysicsType : int {
    PhysicsBody = 0,   // rotation through the body's interpolated MoveRotation
    Transform = 1,     // rotation written straight onto the transform
};

class CharacterLocomotion : public Engine::Component, public Engine::IRootMotionReceiver {
public:
    CharacterLocomotion();   // m_GravityMagnitude starts as the physics world's gravity y
    ~CharacterLocomotion() override;

    // --- authored ------------------------------------------------------------------------------
    std::vector<std::unique_ptr<MovementTypes::MovementType>> m_MovementTypes;
    float m_AnimatorDirectionLerpSpeed = 4.0f;   // per second
    float m_Stickness = 0.2f;                    // reach of the snapping probe below the feet, m
    float m_MotorDamping = 0.27f;                // throttle damping per step, grounded
    float m_MotorAirborneDamping = 0.3f;         // ... airborne
    Engine::Vec3 m_MotorAcceleration{0.18f, 0.0f, 0.18f};           // gain per step, grounded (x side, z fwd)
    Engine::Vec3 m_MotorAirborneAcceleration{0.12f, 0.0f, 0.12f};   // ... airborne
    LocomotionPhysicsType m_RotationType = LocomotionPhysicsType::PhysicsBody;
    float m_GravityMagnitude = -9.81f;           // along world up (negative falls)
    float m_ExternalForceDamping = 0.1f;         // grounded
    float m_ExternalForceAirDamping = 0.05f;     // airborne
    std::uint32_t m_CollisionLayerMask = 1u;     // walls and ground snapping
    Engine::Ref<Engine::CapsuleCollider> m_CharacterCollider;
    Engine::Ref<Engine::Transform> m_CollidersRoot;   // the character's hit colliders lie below it
    Engine::Ref<Engine::Transform> m_Visual;          // root of the visible model

    // --- the physics step ----------------------------------------------------------------------
    // Stores the input (converted by the active movement type), the yaw and the step length.
    virtual void Move(float horizontalMovement, float forwardMovement, float yaw, float deltaTime);
    void UpdateLocomotion();
    // Yaw = yaw, applied at once (spawning, respawning, the handler's Rotate).
    virtual void Rotate(float yaw);
    // Accumulates an external force (m/s, decaying each step); the mode is ignored.
    virtual void AddForce(const Engine::Vec3& force, Engine::ForceMode mode = Engine::ForceMode::Force);
    // Clears the motion state: input, external force, root motion, velocity, gravity, throttle,
    // movement direction, previous position and animation direction.
    virtual void ResetRotationPosition();
    // Sets the body's position at once.
    void Teleport(const Engine::Vec3& position);
    // Sphere cast down from the capsule centre: height/2 + skin width long, or that minus the
    // probe radius with touchGround (the probe that resets gravity, answered from the long one).
    virtual bool CheckIsGrounded(bool touchGround);
    virtual void UpdatePosition(bool isInputAllowed);
    virtual void UpdateRotation(bool isInputAllowed);
    virtual void UpdateMotorThrottle();
    virtual void CheckInputAllow(bool& allowPositionalInput, bool& allowRotationalInput);
    virtual void UpdateAnimator(bool allowPositionalInput, bool allowRotationalInput);

    // Switches the active movement type by class; a class not in m_MovementTypes is logged.
    void SetMovementType(std::type_index type);
    template <typename T> void SetMovementType() { SetMovementType(std::type_index(typeid(T))); }

    // --- state ---------------------------------------------------------------------------------
    bool IsGrounded() const { return m_isGrounded; }
    float Yaw() const { return m_yaw; }
    const Engine::Quat& LookRotation() const { return m_lookRotation; }
    void SetLookRotation(const Engine::Quat& rotation) { m_lookRotation = rotation; }
    // Null until one attached, and again once its component is gone.
    ILookSource* LookSource() const;
    Engine::Vec2 InputVector() const { return m_inputVector; }
    void SetInputVector(Engine::Vec2 input) { m_inputVector = input; }
    float DeltaTime() const { return m_deltaTime; }
    float SpeedMultiplier() const { return m_speedMultiplier; }
    void SetSpeedMultiplier(float multiplier) { m_speedMultiplier = multiplier; }
    Engine::Vec3 MovementDirection() const { return m_movementDirection; }
    void SetMovementDirection(const Engine::Vec3& direction) { m_movementDirection = direction; }
    Engine::Vec3 MotorAcceleration() const { return m_MotorAcceleration; }
    void SetMotorAcceleration(const Engine::Vec3& acceleration) { m_MotorAcceleration = acceleration; }
    Engine::Vec3 Velocity() const { return m_velocity; }
    Engine::Vec3 AnimatorDeltaPosition() const { return m_animatorDeltaPosition; }
    bool IsRootMotionPositionForced() const { return m_forceRootMotionPosition; }
    void SetForceRootMotionPosition(bool force) { m_forceRootMotionPosition = force; }
    Engine::Vec3 ExternalForce() const { return m_externalForce; }
    float GravityAmount() const { return m_gravityAmount; }
    Engine::Vec3 MotorThrottle() const { return m_motorThrottle; }
    MovementTypes::MovementType* MovementType() const { return m_movementType; }

    Engine::PhysicsBody* PhysicsBody() const;
    Engine::CapsuleCollider* CharacterCollider() const;
    Engine::Vec3 Position() const;   // the body's position
    Engine::Quat Rotation() const;   // the body's rotation
    Engine::Transform* Visual() const;
    // Every collider under m_CollidersRoot, collected on creation.
    std::span<const Engine::Ref<Engine::Collider>> Colliders() const { return m_colliders; }

    // --- hooks ---------------------------------------------------------------------------------
    void OnCreate() override;
    void OnDestroy() override;
    void OnAnimatorMove() override;

private:
    void OnPerspectiveChanged(bool isFirstPerson);
    void OnAttachLookSource(ILookSource* lookSource);
    bool CanMoveBody() const;   // owner or server
    // What the long grounded probe met: a hit, and whether it lies within the short one's reach.
    struct GroundContact {
        bool hit = false;
        bool touching = false;
    };
    GroundContact ProbeGround();
    float Heading(const Engine::Quat& rotation);   // the yaw of a rotation, 0..360
    void DeflectHorizontalCollisions();
    // Whether any collider the wall rays could hit lies near their paths.
    bool AnythingNear(const Engine::Vec3& lower, const Engine::Vec3& upper, const Engine::Vec3& travel);
    void ApplyGravity();
    void SnapToGround();
    void ResolvePenetration(Engine::Vec3& position);
    void PushOutOfScenery(const Engine::CapsuleCollider& capsule, Engine::Vec3& position);

    bool m_isGrounded = false;
    // The step's grounded probe, read again by the gravity stage (nothing moves in between).
    GroundContact m_stepGround;
    bool m_stepGroundKnown = false;
    struct HeadingMemo {
        Engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float heading = 0.0f;
        bool known = false;
    };
    HeadingMemo m_heading;   // the last rotation's heading
    float m_yaw = 0.0f;
    Engine::Quat m_lookRotation{1.0f, 0.0f, 0.0f, 0.0f};
    ILookSource* m_lookSource = nullptr;
    Engine::Ref<Engine::Component> m_lookSourceComponent;   // keeps m_lookSource honest
    Engine::Vec2 m_rawInput{0.0f};
    Engine::Vec2 m_inputVector{0.0f};
    float m_deltaTime = 0.0f;
    float m_speedMultiplier = 1.0f;
    Engine::Vec3 m_movementDirection{0.0f};
    Engine::Vec3 m_motorThrottle{0.0f};
    Engine::Quat m_prevMotorRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_gravityAmount = 0.0f;
    Engine::Vec3 m_gravity{0.0f};
    Engine::Vec3 m_externalForce{0.0f};
    Engine::Vec3 m_prevPosition{0.0f};
    Engine::Vec3 m_velocity{0.0f};
    Engine::Vec2 m_animatorDirection{0.0f};
    Engine::Vec3 m_animatorDeltaPosition{0.0f};
    bool m_forceRootMotionPosition = false;

    MovementTypes::MovementType* m_movementType = nullptr;
    std::vector<std::pair<std::type_index, int>> m_movementTypeMap;

    Engine::Ref<Engine::PhysicsBody> m_body;
    Engine::Ref<AnimatorMonitor> m_animatorMonitor;
    Engine::Ref<Engine::Component> m_networkCharacter;   // the INetworkCharacter component
    const Network::INetworkCharacter* m_network = nullptr;   // the same, cast once (valid while it lives)
    Engine::Ref<Abilities::CharacterAbilities> m_abilities;
    Engine::Ref<CharacterHealth> m_health;
    std::vector<Engine::Ref<Engine::Collider>> m_colliders;
    std::array<Engine::Collider*, 8> m_overlaps{};   // scratch of the penetration pass
    Corekit::Subscriptions m_subscriptions;
    LocomotionProbes m_probes;                        // answers kept while the question stands
};

} // namespace Controller::Character
