/*
 * Offers physics queries and world settings as free functions that forward to the current
 * PhysicsWorld, and registers the physics types. The world is looked up on each call, so callers
 * need not hold a pointer to it. Without a world, queries report no hits, getters return fixed
 * defaults and setters do nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

namespace Physics {

PhysicsWorld* CurrentWorld() { return PhysicsWorld::TryCurrent(); }

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
             QueryTriggers triggers)
{
    if (PhysicsWorld* world = CurrentWorld()) {
        return world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    // Resets the caller's hit, so that a failed query cannot leave an earlier result in it.
    hit = RaycastHit{};
    return false;
}

// For callers that need only yes or no: the hit goes into a local and is dropped.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// The ray's length comes from the distance argument, not from the direction, which is passed on
// unnormalised. From (0, 0, 0) to (3, 0, 4) the delta is (3, 0, 4) and the distance 5. Equal
// points give a zero direction and distance 0.
bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, std::uint32_t layerMask, QueryTriggers triggers)
{
    const Vec3 delta = end - start;
    return Raycast(start, delta, hit, Math::Magnitude(delta), layerMask, triggers);
}

// Without a world this returns 0 and leaves `hits` untouched, so read only as many entries as the
// returned count.
int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits, float maxDistance,
                    std::uint32_t layerMask, QueryTriggers triggers)
{
    PhysicsWorld* world = CurrentWorld();
    return world ? world->RaycastNonAlloc(origin, direction, hits, maxDistance, layerMask, triggers) : 0;
}

bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                std::uint32_t layerMask, QueryTriggers triggers)
{
    if (PhysicsWorld* world = CurrentWorld()) {
        return world->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
    }
    // Same rule as in Raycast: `hit` is overwritten even when there is no world to ask.
    hit = RaycastHit{};
    return false;
}

bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                 float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    if (PhysicsWorld* world = CurrentWorld()) {
        return world->CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, triggers);
    }
    hit = RaycastHit{};
    return false;
}

// `results` is not cleared when there is no world; entries from an earlier call remain, and only
// the returned 0 says that none of them count.
int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, std::uint32_t layerMask,
                          QueryTriggers triggers)
{
    PhysicsWorld* world = CurrentWorld();
    return world ? world->OverlapSphereNonAlloc(center, radius, results, layerMask, triggers) : 0;
}

// Gives 0 for every mask when no world is current, so a caller that compares revisions sees no
// change for as long as that lasts.
std::uint64_t GetQueryRevision(std::uint32_t layerMask)
{
    PhysicsWorld* world = CurrentWorld();
    return world ? world->GetQueryRevision(layerMask) : 0;
}

// Falls back to 9.81 downward along y, so code that computes with gravity gets a usable vector
// before a world exists.
Vec3 GetGravity()
{
    PhysicsWorld* world = CurrentWorld();
    return world ? world->GetGravity() : Vec3(0.0f, -9.81f, 0.0f);
}

// The value is stored only in the world. Set without one, it is lost, and GetGravity goes on
// returning the fallback.
void SetGravity(const Vec3& gravity)
{
    if (PhysicsWorld* world = CurrentWorld()) {
        world->SetGravity(gravity);
    }
}

bool GetQueriesHitTriggers()
{
    PhysicsWorld* world = CurrentWorld();
    return world ? world->GetQueriesHitTriggers() : true;
}

// Likewise dropped without a world: after passing false, GetQueriesHitTriggers still returns true.
void SetQueriesHitTriggers(bool hit)
{
    if (PhysicsWorld* world = CurrentWorld()) {
        world->SetQueriesHitTriggers(hit);
    }
}

} // namespace Physics

// Collider and Joint cannot be created on their own, but they are registered so that the concrete
// types can name them through Base and list only their own fields. A new authored field needs a
// line here, on the class that declares it.
void RegisterPhysicsTypes(TypeRegistry& registry)
{
    registry.Component<Collider>("Collider")
        .Field("m_IsTrigger", &Collider::m_IsTrigger)
        .Field("m_Center", &Collider::m_Center);
    registry.Component<BoxCollider>("BoxCollider").Base<Collider>().Field("m_Size", &BoxCollider::m_Size);
    registry.Component<SphereCollider>("SphereCollider").Base<Collider>().Field("m_Radius", &SphereCollider::m_Radius);
    registry.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("m_Radius", &CapsuleCollider::m_Radius)
        .Field("m_Height", &CapsuleCollider::m_Height);
    registry.Component<PhysicsBody>("PhysicsBody")
        .Field("m_Mass", &PhysicsBody::m_Mass)
        .Field("m_IsKinematic", &PhysicsBody::m_IsKinematic)
        .Field("m_UseGravity", &PhysicsBody::m_UseGravity)
        .Field("m_Drag", &PhysicsBody::m_Drag)
        .Field("m_AngularDrag", &PhysicsBody::m_AngularDrag)
        .Field("m_FreezeRotation", &PhysicsBody::m_FreezeRotation)
        .Field("m_KinematicContacts", &PhysicsBody::m_KinematicContacts)
        .Field("m_KinematicAsleep", &PhysicsBody::m_KinematicAsleep)
        .Field("m_SolverIterationLimit", &PhysicsBody::m_SolverIterationLimit)
        .Field("m_CollisionGroup", &PhysicsBody::m_CollisionGroup)
        .Field("m_SleepVelocity", &PhysicsBody::m_SleepVelocity)
        .Field("m_SleepAngularVelocity", &PhysicsBody::m_SleepAngularVelocity);
    registry.Component<Joint>("Joint")
        .Field("m_ConnectedBody", &Joint::m_ConnectedBody)
        .Field("m_Anchor", &Joint::m_Anchor)
        .Field("m_Axis", &Joint::m_Axis);
    registry.Component<HingeJoint>("HingeJoint")
        .Base<Joint>()
        .Field("m_UseLimits", &HingeJoint::m_UseLimits)
        .Field("m_MinAngle", &HingeJoint::m_MinAngle)
        .Field("m_MaxAngle", &HingeJoint::m_MaxAngle);
    registry.Component<ConeTwistJoint>("ConeTwistJoint")
        .Base<Joint>()
        .Field("m_SwingAxis", &ConeTwistJoint::m_SwingAxis)
        .Field("m_SwingSpan1", &ConeTwistJoint::m_SwingSpan1)
        .Field("m_SwingSpan2", &ConeTwistJoint::m_SwingSpan2)
        .Field("m_TwistSpan", &ConeTwistJoint::m_TwistSpan);
    // Check attaches Validate to the asset type. It only lists bad pairs, while BuildMasks tests
    // the same range itself, so masks can be built whether or not the check has run.
    registry.Asset<LayerCollisionMatrix>("LayerCollisionMatrix")
        .Check<&LayerCollisionMatrix::Validate>()
        .Field("m_IgnoredPairs", &LayerCollisionMatrix::m_IgnoredPairs);
}

} // namespace Engine
