#pragma once
// PhysicsWorld: the Bullet simulation of one World, plugged into its frame as an EngineSystem.
//
//   World world;
//   PhysicsWorld physics(world);           // current instance for the Physics:: query facade
//   physics.SetLayerCollision(20, 21, false);
//   world.Step(dt);                        // each physics step: sync -> simulate -> callbacks
//
// Every fixed step: transforms that moved and colliders that changed are pushed to Bullet,
// kinematic bodies take their MovePosition / MoveRotation targets, the world steps by the fixed
// step, dynamic bodies are written back to their transforms, and trigger enter/exit and
// collision enter/stay are sent to the components that override those hooks (on the collider's
// object and on its attached body's object). Contacts count between colliders whose layers
// collide; two colliders without a body never touch each other, nor do colliders of one body.
//
// Static colliders cost nothing per step: they sleep in Bullet and are only touched when their
// transform's version moves. With SetStaticBatching(true) the static solid colliders of one scene
// and layer also share one Bullet object (fewer broadphase entries; a batched collider that moves
// leaves its batch). It is off by default: on a map of a hundred boxes batching leaves the step
// cost unchanged and makes long sweeps slower (see docs/performance.md).
//
// Queries take the caller's buffers and do not allocate. A query sees the state of the last
// step or SyncTransforms(); a direct field write on a collider is seen after the next step.
#include "engine/core/EngineSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Engine {

class World;
class Component;
class Collider;
class PhysicsBody;
class Joint;
class LayerCollisionMatrix;
class Scene;
namespace PhysicsDetail {
struct Backend;
struct BodyProxy;
struct ColliderProxy;
struct JointProxy;
struct StaticBatch;
}

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* TryCurrent();   // the newest live physics world
    // The physics world of the World that `component` lives in (components call this on enable).
    static PhysicsWorld* For(const Component& component);
    World& GetWorld() const { return m_world; }

    // --- settings ------------------------------------------------------------------------------
    Vec3 GetGravity() const;
    void SetGravity(const Vec3& gravity);          // default (0, -9.81, 0)
    bool GetQueriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }
    bool GetLayerCollision(int layerA, int layerB) const;
    void SetLayerCollision(int layerA, int layerB, bool collide);
    void SetLayerCollisionMatrix(const LayerCollisionMatrix& matrix);
    std::uint32_t GetLayerCollisionMask(int layer) const;
    bool GetStaticBatching() const { return m_staticBatching; }
    void SetStaticBatching(bool enabled);          // off by default; applies to colliders registered afterwards
    int GetDefaultSolverIterations() const { return m_defaultSolverIterations; }
    void SetDefaultSolverIterations(int iterations);

    // --- queries -------------------------------------------------------------------------------
    // Closest hit along the ray (direction need not be normalised). A ray that starts inside a
    // collider does not hit it.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Math::Infinity,
                 std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider along the ray, as many as fit in `hits`, in no particular order.
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                        float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Sweeps; colliders the shape already overlaps at the start are not reported.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The capsule's end spheres are centred at point1 and point2.
    bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                     float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Colliders touching or inside the sphere, each once, as many as fit.
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                              std::uint32_t layerMask = LayerMask::All, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Direction and distance to move collider A (placed at posA/rotA) so that it no longer
    // overlaps B (placed at posB/rotB). False, with zero outputs, when they do not overlap. The
    // poses stand for the colliders' transforms (their centres and scales still apply).
    static bool ComputePenetration(const Collider& a, const Vec3& posA, const Quat& rotA, const Collider& b,
                                   const Vec3& posB, const Quat& rotB, Vec3& direction, float& distance);

    // Pushes transform and collider changes to the simulation without stepping.
    void SyncTransforms();
    // Moves on whenever a collider on one of these layers is added, removed, moved or reshaped
    // in the simulation. While it stands still, a query limited to these layers (and shorter
    // than the world is wide) gives the same answer: callers can keep the last one.
    std::uint64_t GetQueryRevision(std::uint32_t layerMask);

    // --- statistics (tests, the developer overlay) ---------------------------------------------
    int GetColliderCount() const;
    int GetBodyCount() const;
    int GetBulletObjectCount() const;   // after batching
    int GetStaticBatchCount() const;

    // --- EngineSystem --------------------------------------------------------------------------
    void PhysicsStep(World& world, float dt) override;

    // --- registration (components call these from OnEnable / OnDisable) ------------------------
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // From a collider's creation to its destruction the world keeps a proxy ready for it, so
    // that enabling it later (a ragdoll's bones at a death in play) allocates nothing.
    void Prepare(Collider& collider);
    void Unprepare(Collider& collider);
    void Register(PhysicsBody& body);
    void Unregister(PhysicsBody& body);
    void Register(Joint& joint);
    void Unregister(Joint& joint);
    void OnShapeChanged(Collider& collider);

    // PhysicsBody forwards motion calls here while registered.
    void RefreshBodySettings(PhysicsBody& body);   // kinematic flag, mass, gravity, drag
    void OnBodyMotionChanged(PhysicsBody& body);   // a pending move or a new solver count
    Vec3 GetBodyVelocity(const PhysicsBody& body) const;
    void SetBodyVelocity(PhysicsBody& body, const Vec3& velocity);
    Vec3 GetBodyAngularVelocity(const PhysicsBody& body) const;
    void SetBodyAngularVelocity(PhysicsBody& body, const Vec3& degreesPerSecond);
    void AddBodyForce(PhysicsBody& body, const Vec3& force, const Vec3* worldPoint, ForceMode mode);
    void TeleportBody(PhysicsBody& body);
    bool IsBodySleeping(const PhysicsBody& body) const;
    void WakeBody(PhysicsBody& body);

private:
    bool HitsTriggers(QueryTriggers triggers) const;
    void RefreshFilters();
    int SyncAll(bool applyMoves);   // returns the solver iterations the step needs
    void ApplyBodySettings(PhysicsDetail::BodyProxy& body);
    void RefreshBodyShape(PhysicsDetail::BodyProxy& body);
    void WriteStalePose(PhysicsDetail::BodyProxy& body);
    void Unpark(PhysicsDetail::BodyProxy& body);
    void RefreshActiveBodies();
    PhysicsDetail::StaticBatch& BatchFor(const Scene* scene, int layer);
    void AttachCollider(PhysicsDetail::ColliderProxy& collider);
    void DetachCollider(PhysicsDetail::ColliderProxy& collider);
    void SyncCollider(PhysicsDetail::ColliderProxy& collider);
    void FlushPendingAttach();
    void RebuildJoint(PhysicsDetail::JointProxy& joint);
    void DestroyJoint(PhysicsDetail::JointProxy& joint);

    World& m_world;
    std::unique_ptr<PhysicsDetail::Backend> m_backend;
    std::array<std::uint32_t, 32> m_layerMasks;
    bool m_queriesHitTriggers = true;
    bool m_staticBatching = false;
    int m_defaultSolverIterations = 10;
    PhysicsWorld* m_previous = nullptr;
};

} // namespace Engine
