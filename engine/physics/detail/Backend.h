#pragma once
// Internal to engine/physics: the Bullet objects behind the components.
//
// Every Bullet collision object we create carries an ObjectRecord as its user pointer, which
// maps a hit (object, child index) back to the collider. Three kinds of objects exist:
//   - a body's btRigidBody, whose btCompoundShape holds the body's solid colliders;
//   - a static batch, one btCompoundShape per (scene, layer) of static solid colliders;
//   - a collider's own object (triggers, unbatched statics).
#include "engine/math/Types.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/StaticIndex.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Scene;
class PhysicsWorld;
}

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyProxy;
struct ColliderProxy;
struct JointProxy;
struct StaticBatch;

// The physics-private members of the components.
struct Access {
    static ColliderProxy*& Proxy(Collider& c) { return c.m_proxy; }
    static ColliderProxy* Proxy(const Collider& c) { return c.m_proxy; }
    static PhysicsWorld*& Owner(Collider& c) { return c.m_world; }
    static BodyProxy*& Proxy(PhysicsBody& b) { return b.m_proxy; }
    static BodyProxy* Proxy(const PhysicsBody& b) { return b.m_proxy; }
    static PhysicsWorld*& Owner(PhysicsBody& b) { return b.m_world; }
    static JointProxy*& Proxy(Joint& j) { return j.m_proxy; }
    static PhysicsWorld*& Owner(Joint& j) { return j.m_world; }
    static Vec3& MovePosition(PhysicsBody& b) { return b.m_movePosition; }
    static Quat& MoveRotation(PhysicsBody& b) { return b.m_moveRotation; }
    static bool& HasMovePosition(PhysicsBody& b) { return b.m_hasMovePosition; }
    static bool& HasMoveRotation(PhysicsBody& b) { return b.m_hasMoveRotation; }
    static Vec3& StoredVelocity(PhysicsBody& b) { return b.m_velocity; }
    static Vec3& StoredAngularVelocity(PhysicsBody& b) { return b.m_angularVelocity; }
};

struct ObjectRecord {
    ColliderProxy* single = nullptr;
    std::vector<ColliderProxy*> children;   // compound objects, by child index
    BodyProxy* body = nullptr;              // the body everything in it moves with
    std::uint32_t layers = 0;               // union of the colliders' layers
    bool isStatic = false;
    bool isTrigger = false;
    std::uint64_t changed = 0;              // Backend::clock at its last pose, shape or membership change

    ColliderProxy* Resolve(int childIndex) const
    {
        if (single) {
            return single;
        }
        return (childIndex >= 0 && childIndex < static_cast<int>(children.size())) ? children[static_cast<std::size_t>(childIndex)]
                                                                                   : nullptr;
    }
};

inline ObjectRecord* RecordOf(const btCollisionObject* object)
{
    return object ? static_cast<ObjectRecord*>(object->getUserPointer()) : nullptr;
}

struct ColliderProxy {
    Collider* collider = nullptr;
    std::size_t index = 0;              // in Backend::colliders
    BodyProxy* body = nullptr;
    StaticBatch* batch = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;   // own object, when not a compound child
    ObjectRecord record;                          // of the own object
    int childIndex = -1;                          // in the body's or the batch's compound
    btTransform localPose = btTransform::getIdentity();   // relative to the body (compound child)

    ColliderShape builtShape;
    Vec3 builtScale{1.0f};
    int layer = 0;
    std::uint32_t layerBit = 1;
    bool trigger = false;
    std::uint32_t version = 0;
    bool attached = false;        // has a Bullet representation
    bool pendingAttach = false;
    bool unbatchable = false;     // moved once: kept out of batches from then on
};

struct BodyProxy {
    PhysicsBody* body = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    ObjectRecord record;
    std::vector<ColliderProxy*> attached;   // every collider moving with it, triggers too
    std::uint32_t version = 0;
    int depth = 0;
    bool inWorld = false;
    // A kinematic body with no collider shows queries nothing: its pose is written only when
    // something comes to need it (a collider, a working joint, turning dynamic).
    bool poseStale = false;
    // Kinematic, contactless, with no collider, no pending move and no solver count above the
    // world's: nothing a step does concerns it, so the per-step pass leaves it out until a
    // setter, a move or a collider brings it back (Unpark).
    bool parked = false;
    // Settings last applied to Bullet.
    bool kinematic = false;
    bool queryOnly = false;   // kinematic without contacts: no pairs, kept asleep
    bool asleep = false;      // m_KinematicAsleep
    float mass = 1.0f;
    bool gravity = true;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    std::int32_t collisionGroup = 0;
    float sleepVelocity = 0.0f;
    float sleepAngularVelocity = 0.0f;
    bool freezeRotation = false;
};

struct StaticBatch {
    const Scene* scene = nullptr;
    int layer = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;
    ObjectRecord record;
    bool inWorld = false;
    bool aabbDirty = false;   // children removed: the compound's bounds can shrink
};

struct JointProxy {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;   // null: tied to the world
    Handle connected;         // m_ConnectedBody when built: a new one is seen without resolving it
    // In Bullet's constraint list: only while a side is dynamic (the world sorts and walks the
    // whole list every step, a living ragdoll's idle joints included).
    bool inWorld = false;
};

// Broadphase filter: the layer matrix, no static-static pairs, nothing within one body.
struct LayerFilter final : btOverlapFilterCallback {
    const std::array<std::uint32_t, 32>* masks = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// Keeps what the near callback needs to know (Bullet's callback has no user data).
struct Dispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    // The clock when the last step's contacts were found: a pair of objects neither of which
    // was touched since keeps the contacts it had.
    std::uint64_t contactsFoundAt = 0;
};

// Solves a group whose dynamic bodies all set m_SolverIterationLimit with the largest of those
// limits instead of the step's count (the ragdolls of the dead, when nothing else falls).
struct GroupSolver final : btSequentialImpulseConstraintSolver {
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;
};

struct Backend {
    Backend();
    ~Backend();

    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    GroupSolver solver;
    btDiscreteDynamicsWorld world;
    LayerFilter filter;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    // Proxies of colliders that left, for the next to join: a ragdoll's colliders come and go
    // on every death and revival, and would otherwise be made again each time.
    std::vector<std::unique_ptr<ColliderProxy>> spareColliders;
    std::size_t preparedColliders = 0;   // colliders alive in this world, enabled or not
    std::vector<std::unique_ptr<BodyProxy>> bodies;   // parents before children
    std::vector<BodyProxy*> active;                   // the bodies not parked, in the same order
    bool activeDirty = false;                         // a body parked or joined: rebuild `active`
    std::vector<std::unique_ptr<StaticBatch>> batches;
    std::vector<std::unique_ptr<JointProxy>> joints;
    std::vector<ColliderProxy*> pendingAttach;
    std::vector<BodyProxy*> written;                  // scratch of the write-back pass
    ContactTracker contacts;
    StaticIndex statics;   // answers the queries on layers of static objects only

    // What queries can see changes only through Touch: every add, remove, move or reshape of a
    // Bullet object stamps the object and its layers with the next tick of a clock.
    // The clock is shared by every physics world, so that no two worlds hand out one revision.
    std::array<std::uint64_t, 32> layerChanged{};
    std::uint32_t layersEverChanged = 0;   // the others read 0: a revision looks at these only
    static std::atomic<std::uint64_t>& Clock()
    {
        static std::atomic<std::uint64_t> clock{0};
        return clock;
    }
    void Touch(ObjectRecord& record, std::uint32_t extraLayers = 0)
    {
        const std::uint64_t now = Clock().fetch_add(1, std::memory_order_relaxed) + 1;
        record.changed = now;
        layersEverChanged |= record.layers | extraLayers;
        for (std::uint32_t bits = record.layers | extraLayers; bits != 0; bits &= bits - 1) {
            layerChanged[static_cast<std::size_t>(__builtin_ctz(bits))] = now;
        }
    }
    std::uint64_t Revision(std::uint32_t layerMask) const
    {
        std::uint64_t newest = 0;
        for (std::uint32_t bits = layerMask & layersEverChanged; bits != 0; bits &= bits - 1) {
            newest = std::max(newest, layerChanged[static_cast<std::size_t>(__builtin_ctz(bits))]);
        }
        return newest;
    }
};

} // namespace Engine::PhysicsDetail
