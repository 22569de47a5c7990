/*
 * Keeps a Bullet world in step with scene components and carries the results back. Bodies,
 * colliders and joints get proxies when they register; SyncAll then compares component fields and
 * transform versions with what the proxies last saw and passes on the differences. PhysicsStep
 * syncs, steps Bullet, writes moving bodies back to their transforms and lastly hands out
 * contacts. A collider ends up as a child of its body's compound, as a child of a static batch, or
 * as an object of its own. Proxies are held through unique_ptr, and raw pointers to them sit in
 * several lists, so whatever removes a proxy must clear those lists first.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/detail/Backend.h"
#include "engine/physics/detail/Shapes.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

using namespace PhysicsDetail;

namespace {

// Set by the constructor to the physics world made last. It does not own the world it points to.
PhysicsWorld* g_current = nullptr;
std::vector<PhysicsWorld*> g_worlds;   // live physics worlds, newest last

// Joins the masks of the layers set in `layers`. If layer 0 collides with layer 5 (0x20) and layer
// 3 with layer 6 (0x40), an object holding children of layers 0 and 3 gets 0x60, so it is paired
// with both, whichever child comes near. No layers gives 0, which pairs with nothing.
std::uint32_t CollideMask(std::uint32_t layers, const std::array<std::uint32_t, 32>& masks)
{
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i) {
        if (layers & (1u << i)) {
            mask |= masks[static_cast<std::size_t>(i)];
        }
    }
    return mask;
}

// Counts the ancestors, so a root has depth 0 and its grandchild depth 2. Register sorts bodies by
// this number to have parents come before their children.
int DepthOf(const Transform& t)
{
    int depth = 0;
    for (const Transform* p = t.GetParent(); p; p = p->GetParent()) {
        ++depth;
    }
    return depth;
}

// The lossy scale is left out because a Bullet transform holds only rotation and origin; scale
// goes into the shape instead.
btTransform PoseOf(const Transform& t) { return ToBt(t.GetPosition(), t.GetRotation()); }

// The tolerance is on squared lengths: 1e-12 means a millionth of a unit for the origin, and the
// same for the difference between two rows of the rotation matrix.
bool SamePose(const btTransform& a, const btTransform& b)
{
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) {
        return false;
    }
    for (int r = 0; r < 3; ++r) {
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > 1e-12f) {
            return false;
        }
    }
    return true;
}

// Compares axis by axis, relative to the larger value. At scale 2 the allowance is 0.00002, so
// 2.00001 counts as the same and 2.0001 does not. Two zeros are equal, since the test is strictly
// greater.
bool SameScale(const Vec3& a, const Vec3& b)
{
    constexpr float noise = 1e-5f;   // relative; far below any authored change of size
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > noise * std::max(std::abs(a[i]), std::abs(b[i]))) {
            return false;
        }
    }
    return true;
}

// Climbs from the collider's own transform and takes the nearest body that has a proxy. A body
// component that is not registered is passed over, so the collider then belongs to the next
// registered body above it, or to none.
BodyProxy* FindBodyFor(const Collider& collider)
{
    for (const Transform* t = &collider.GetTransform(); t; t = t->GetParent()) {
        if (const PhysicsBody* body = t->GetSceneObject().GetComponent<PhysicsBody>()) {
            if (BodyProxy* proxy = Access::Proxy(*body)) {
                return proxy;
            }
        }
    }
    return nullptr;
}

// Whether the collider still moves with the body it is attached to: at or below that body's
// transform (a body-less one: still below no body).
bool MovesWith(const ColliderProxy& p, const Transform& t)
{
    // A collider that was attached without a body goes stale as soon as a registered body appears
    // at or above it.
    if (!p.body) {
        return FindBodyFor(*p.collider) == nullptr;
    }
    return t.IsChildOf(p.body->body->GetTransform());   // itself included
}

// Removes child `index` the way Bullet does (the last child takes its place) and mirrors it.
void RemoveCompoundChild(btCompoundShape& compound, ObjectRecord& record, int index)
{
    compound.removeChildShapeByIndex(index);
    const std::size_t i = static_cast<std::size_t>(index);
    // When the removed child was the last one there is nothing to move into its place. Otherwise,
    // removing index 1 of 4 puts child 3 at index 1, and its proxy must learn the new index or
    // later updates would hit the wrong shape.
    if (i + 1 < record.children.size()) {
        record.children[i] = record.children.back();
        record.children[i]->childIndex = index;
    }
    record.children.pop_back();
}

} // namespace

// --- backend ---------------------------------------------------------------------------------

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const ObjectRecord* r0 = RecordOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const ObjectRecord* r1 = RecordOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    // Refuses pairs that could give no useful contact: objects without a record, two static ones,
    // and two objects of the same body, such as its compound and a trigger below it.
    if (!r0 || !r1 || (r0->isStatic && r1->isStatic) || (r0->body && r0->body == r1->body)) {
        return false;
    }
    // Collision group 0 means no group, so two bodies left at 0 are still tested by layer. Two
    // different bodies that share a non-zero group are kept apart.
    if (r0->body && r1->body && r0->body->body->m_CollisionGroup != 0 &&
        r0->body->body->m_CollisionGroup == r1->body->body->m_CollisionGroup) {
        return false;
    }
    // Both directions have to agree. That is what lets a mask of 0 on one side, as PairMask gives
    // a query-only body, shut out every partner.
    return (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0 &&
           (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
}

namespace {

// Contacts of a pair are found again only when one of its objects moved, changed shape or
// joined since the last step's pass (every such change is stamped by Touch): a kinematic
// character standing on the floor costs nothing. An awake dynamic body is always looked at,
// since Bullet moves it.
bool Unchanged(const btCollisionObject* object, std::uint64_t since)
{
    // An object without a record counts as changed, so its contacts are looked for.
    const ObjectRecord* record = RecordOf(object);
    const bool moving = !object->isStaticOrKinematicObject() && object->isActive();
    return record && !moving && record->changed <= since;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const std::uint64_t since = static_cast<const Dispatcher&>(dispatcher).contactsFoundAt;
    // A pair without an algorithm has not been through the narrow phase yet, so it goes to
    // Bullet's callback even when both objects are at rest.
    if (pair.m_algorithm && Unchanged(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject), since) &&
        Unchanged(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject), since)) {
        return;   // the manifold keeps the contacts of the last pass
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (5 MB, cleared
// when the world is made: a tenth of the game's start-up); a hundred characters touching their
// neighbours use a few hundred of each. Past a pool Bullet takes them from the heap.
btDefaultCollisionConstructionInfo PoolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

} // namespace

btScalar GroupSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                 int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                 const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher)
{
    // Finds the iteration count of one island: the highest limit among its dynamic bodies,
    // provided that each of them has one. With a world count of 20, limits 4 and 6 give 6, while 4
    // and 0 give 20, because one body without a limit needs the full count.
    int limit = 0;
    for (int i = 0; i < numBodies; ++i) {
        if (bodies[i]->isStaticOrKinematicObject()) {
            continue;
        }
        const ObjectRecord* record = RecordOf(bodies[i]);
        const int own = record && record->body ? record->body->body->m_SolverIterationLimit : 0;
        if (own <= 0) {
            limit = 0;
            break;
        }
        limit = std::max(limit, own);
    }
    // A limit can lower the count but not raise it. An island without dynamic bodies also lands
    // here, with limit 0.
    if (limit <= 0 || limit >= info.m_numIterations) {
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, info, debugDrawer, dispatcher);
    }
    // The settings are copied because `info` is const and belongs to the whole step; the other
    // islands must still see the full count.
    btContactSolverInfo limited = info;
    limited.m_numIterations = limit;
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, limited, debugDrawer, dispatcher);
}

Backend::Backend()
    : configuration(PoolSizes()), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
{
    // The filter has no layer masks at this point; the PhysicsWorld constructor points it at its
    // own array before anything is added.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&NearCallback);
    // Static objects sleep and are refreshed by hand when they move: a map of many boxes then
    // costs nothing per step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Islands are solved one by one (Bullet batches small ones together), so that a fallen
    // ragdoll's island can take fewer iterations than a character's (GroupSolver).
    world.getSolverInfo().m_minimumSolverBatchSize = 1;
}

Backend::~Backend() = default;

namespace {

// The layers an object pairs with in the broadphase: none for a query-only body.
int PairMask(const ObjectRecord& record, const std::array<std::uint32_t, 32>& masks)
{
    // Trigger objects carry their body in the record too. Comparing the record's address limits
    // the empty mask to the body's own compound, so triggers below a query-only body still find
    // pairs.
    const bool queryOnly = record.body && &record.body->record == &record && record.body->queryOnly;
    return queryOnly ? 0 : static_cast<int>(CollideMask(record.layers, masks));
}

void AddObject(Backend& be, btCollisionObject& object, ObjectRecord& record, const std::array<std::uint32_t, 32>& masks)
{
    // The record is attached before the object joins the world, since joining can already put
    // pairs in front of LayerFilter, which refuses objects without one.
    object.setUserPointer(&record);
    const int group = static_cast<int>(record.layers);
    const int mask = PairMask(record, masks);
    // Rigid bodies need addRigidBody, which also enters them in the lists Bullet simulates; static
    // objects and triggers are plain collision objects.
    if (btRigidBody* rigid = btRigidBody::upcast(&object)) {
        be.world.addRigidBody(rigid, group, mask);
    } else {
        be.world.addCollisionObject(&object, group, mask);
    }
    be.Touch(record);
}

void RefreshFilter(Backend& be, btCollisionObject& object, const ObjectRecord& record,
                   const std::array<std::uint32_t, 32>& masks)
{
    btBroadphaseProxy* handle = object.getBroadphaseHandle();
    // Without a handle the object is not in the world; AddObject will work out its group and mask
    // when it joins.
    if (!handle) {
        return;
    }
    // Group and mask are written first because Bullet makes a new broadphase proxy from the values
    // on the old one. The handle held here must not be used after the refresh.
    handle->m_collisionFilterGroup = static_cast<int>(record.layers);
    handle->m_collisionFilterMask = PairMask(record, masks);
    be.world.refreshBroadphaseProxy(&object);
}

} // namespace

// --- lifetime --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_world(world), m_backend(std::make_unique<Backend>())
{
    m_layerMasks.fill(LayerMask::All);
    // The filter keeps a pointer to this member array, so later changes to the masks are made in
    // place.
    m_backend->filter.masks = &m_layerMasks;
    m_previous = g_current;
    g_current = this;
    g_worlds.push_back(this);
    m_world.AddSystem(*this);

    // Components enabled before the physics world existed join now.
    std::vector<PhysicsBody*> bodies;
    // Bodies register before colliders so that a collider finds its body at once, and joints come
    // last because they need the rigid bodies at both ends. Register ignores a component that
    // already has a proxy.
    m_world.FindObjectsOfType(bodies);
    for (PhysicsBody* body : bodies) {
        if (body->IsActiveAndEnabled()) {
            Register(*body);
        }
    }
    std::vector<Collider*> colliders;
    m_world.FindObjectsOfType(colliders);
    for (Collider* collider : colliders) {
        if (collider->IsActiveAndEnabled()) {
            Register(*collider);
        }
    }
    std::vector<Joint*> joints;
    m_world.FindObjectsOfType(joints);
    for (Joint* joint : joints) {
        if (joint->IsActiveAndEnabled()) {
            Register(*joint);
        }
    }
}

PhysicsWorld::~PhysicsWorld()
{
    Backend& be = *m_backend;
    // Joints go first because their constraints refer to rigid bodies, then colliders, then
    // bodies. With the colliders gone, no body leaves any behind to be queued for attaching again.
    // Taking the last collider each time avoids moving another one into its slot.
    while (!be.joints.empty()) {
        Unregister(*be.joints.back()->joint);
    }
    while (!be.colliders.empty()) {
        Unregister(*be.colliders.back()->collider);
    }
    while (!be.bodies.empty()) {
        Unregister(*be.bodies.back()->body);
    }
    for (auto& batch : be.batches) {
        if (batch->inWorld) {
            be.world.removeCollisionObject(batch->object.get());
        }
    }
    m_world.RemoveSystem(*this);
    g_worlds.erase(std::remove(g_worlds.begin(), g_worlds.end(), this), g_worlds.end());
    if (g_current == this) {
        g_current = m_previous;
    }
}

PhysicsWorld* PhysicsWorld::TryCurrent() { return g_current; }

// Looks up the physics world of the component's scene, or of the current World if the component is
// in no scene. The search runs from the newest, so the later of two physics worlds on one World
// wins. Returns null when there is no match.
PhysicsWorld* PhysicsWorld::For(const Component& component)
{
    const Scene* scene = component.GetSceneObject().GetScene();
    const World* world = scene ? &scene->GetWorld() : World::TryCurrent();
    for (auto it = g_worlds.rbegin(); it != g_worlds.rend(); ++it) {
        if (&(*it)->m_world == world) {
            return *it;
        }
    }
    return nullptr;
}

// --- settings --------------------------------------------------------------------------------

Vec3 PhysicsWorld::GetGravity() const { return FromBt(m_backend->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& gravity)
{
    m_backend->world.setGravity(ToBt(gravity));
    // Bullet only updates awake bodies; sleeping ones would wake up under the old gravity.
    for (auto& body : m_backend->bodies) {
        // Bodies that use no gravity keep their zero vector. The others are woken as well, so that
        // a resting stack reacts to the new direction.
        if (body->gravity && !body->kinematic) {
            body->rigid->setGravity(ToBt(gravity));
            body->rigid->activate(true);
        }
    }
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        return false;
    }
    return (m_layerMasks[static_cast<std::size_t>(layerA)] & LayerMask::Of(layerB)) != 0;
}

// Keeps the table symmetric: switching off 3 against 5 clears bit 5 in mask 3 and bit 3 in mask 5.
// With equal layers both references name the same entry, which works too. Layers out of range are
// logged and change nothing.
void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide)
{
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Error("Layer collision: layers must be 0..31 (got {} and {})", layerA, layerB);
        return;
    }
    auto& a = m_layerMasks[static_cast<std::size_t>(layerA)];
    auto& b = m_layerMasks[static_cast<std::size_t>(layerB)];
    if (collide) {
        a |= LayerMask::Of(layerB);
        b |= LayerMask::Of(layerA);
    } else {
        a &= ~LayerMask::Of(layerB);
        b &= ~LayerMask::Of(layerA);
    }
    RefreshFilters();
}

void PhysicsWorld::SetLayerCollisionMatrix(const LayerCollisionMatrix& matrix)
{
    m_layerMasks = matrix.BuildMasks();
    RefreshFilters();
}

std::uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const
{
    return (layer >= 0 && layer < 32) ? m_layerMasks[static_cast<std::size_t>(layer)] : 0u;
}

// Objects in the world carry their own copy of group and mask, so a changed table has no effect on
// them until each handle is rewritten. The cost grows with the number of Bullet objects.
void PhysicsWorld::RefreshFilters()
{
    Backend& be = *m_backend;
    btCollisionObjectArray& objects = be.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (const ObjectRecord* record = RecordOf(objects[i])) {
            RefreshFilter(be, *objects[i], *record, m_layerMasks);
        }
    }
}

// Takes effect when a collider is next attached; those already in the world stay as they are.
void PhysicsWorld::SetStaticBatching(bool enabled) { m_staticBatching = enabled; }

void PhysicsWorld::SetDefaultSolverIterations(int iterations)
{
    // Keeps the count at 1 or more, so 0 or a negative argument still gives one iteration.
    m_defaultSolverIterations = std::max(1, iterations);
    // A parked body was parked for asking no more than the old count.
    for (auto& body : m_backend->bodies) {
        Unpark(*body);
    }
}

bool PhysicsWorld::HitsTriggers(QueryTriggers triggers) const
{
    return triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && m_queriesHitTriggers);
}

// --- statistics ------------------------------------------------------------------------------

int PhysicsWorld::GetColliderCount() const { return static_cast<int>(m_backend->colliders.size()); }
int PhysicsWorld::GetBodyCount() const { return static_cast<int>(m_backend->bodies.size()); }
// Usually differs from the collider count: a compound body or a static batch is one object however
// many colliders it holds, and a body without colliders is an object as well.
int PhysicsWorld::GetBulletObjectCount() const { return m_backend->world.getNumCollisionObjects(); }
int PhysicsWorld::GetStaticBatchCount() const
{
    // Emptied batches stay in the list for reuse, so those outside the world are not counted.
    return static_cast<int>(std::count_if(m_backend->batches.begin(), m_backend->batches.end(),
                                          [](const auto& b) { return b->inWorld; }));
}

// --- bodies ----------------------------------------------------------------------------------

namespace {

// Has to run again whenever the compound's children, the mass, the frozen rotation or the
// kinematic state change, because the inertia follows from them.
void UpdateMassProperties(BodyProxy& body)
{
    btRigidBody& rigid = *body.rigid;
    if (body.kinematic) {
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // setMassProps marks a massless body static; kinematic bodies must stay kinematic.
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btVector3 inertia(1.0f, 1.0f, 1.0f);
        if (body.compound->getNumChildShapes() > 0) {
            body.compound->calculateLocalInertia(body.mass, inertia);
        } else {
            // An empty compound has no volume to take inertia from. Each axis gets the mass
            // itself, since Bullet reads zero inertia as a body that cannot be turned.
            inertia *= body.mass;
        }
        rigid.setMassProps(body.mass, inertia);
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // An angular factor of 0 cancels rotation from contacts and torques, while the body still
    // moves freely in a line.
    rigid.setAngularFactor(body.freezeRotation ? 0.0f : 1.0f);
    rigid.updateInertiaTensor();
}

void ApplyGravity(BodyProxy& body, const btVector3& worldGravity)
{
    btRigidBody& rigid = *body.rigid;
    if (body.gravity) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(worldGravity);
    } else {
        // The flag keeps Bullet from handing the world's gravity to this body when the world's
        // gravity is set or the body is added.
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

// A kinematic body that asks for no contacts: rays and overlaps may find it, but it takes part in
// no pairs.
bool QueryOnly(const PhysicsBody& body) { return body.m_IsKinematic && !body.m_KinematicContacts; }

void ApplyActivation(BodyProxy& body)
{
    if (body.queryOnly || (body.kinematic && body.asleep)) {
        // Asleep, Bullet neither saves its kinematic state nor moves its bounds: poses are
        // written by hand (TeleportBody, MovePosition), with the bounds.
        body.rigid->forceActivationState(ISLAND_SLEEPING);
    } else if (body.kinematic) {
        // A kinematic body that makes contacts must stay awake, so that Bullet goes on deriving
        // its velocity and it can push dynamic bodies.
        body.rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // The state is forced because a plain change of state is ignored while deactivation is
        // disabled, which is how a formerly kinematic body arrives here.
        body.rigid->forceActivationState(ACTIVE_TAG);
        body.rigid->activate(true);
    }
}

} // namespace

// Builds the rigid body from the component's fields, adds it to the world with an empty compound,
// then takes over the colliders and joints that belong to it. A second call for a registered body
// does nothing.
void PhysicsWorld::Register(PhysicsBody& body)
{
    if (Access::Proxy(body)) {
        return;
    }
    Backend& be = *m_backend;
    auto proxy = std::make_unique<BodyProxy>();
    BodyProxy& p = *proxy;
    p.body = &body;
    p.depth = DepthOf(body.GetTransform());
    p.kinematic = body.m_IsKinematic;
    p.queryOnly = QueryOnly(body);
    p.asleep = body.m_KinematicAsleep;
    // Bullet treats zero mass as immovable, so a mass of 0 or less becomes 0.0001.
    p.mass = std::max(body.m_Mass, 1e-4f);
    p.gravity = body.m_UseGravity;
    p.drag = body.m_Drag;
    p.angularDrag = body.m_AngularDrag;
    p.freezeRotation = body.m_FreezeRotation;
    p.compound = std::make_unique<btCompoundShape>();
    // No motion state is given: poses are copied by hand in SyncAll, TeleportBody and PhysicsStep.
    btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, p.compound.get());
    p.rigid = std::make_unique<btRigidBody>(info);
    p.rigid->setWorldTransform(PoseOf(body.GetTransform()));
    p.rigid->setInterpolationWorldTransform(p.rigid->getWorldTransform());
    p.rigid->setDamping(std::clamp(p.drag, 0.0f, 1.0f), std::clamp(p.angularDrag, 0.0f, 1.0f));
    p.collisionGroup = body.m_CollisionGroup;
    p.sleepVelocity = body.m_SleepVelocity;
    p.sleepAngularVelocity = body.m_SleepAngularVelocity;
    // The component's angular values are in degrees and Bullet's in radians, here as well as for
    // the velocities.
    p.rigid->setSleepingThresholds(p.sleepVelocity, p.sleepAngularVelocity * Math::Deg2Rad);
    p.rigid->setLinearVelocity(ToBt(Access::StoredVelocity(body)));
    p.rigid->setAngularVelocity(ToBt(Access::StoredAngularVelocity(body) * Math::Deg2Rad));
    // Must be set before AddObject, because PairMask and LayerFilter recognise the body through
    // its record.
    p.record.body = &p;
    UpdateMassProperties(p);
    ApplyGravity(p, be.world.getGravity());
    ApplyActivation(p);
    AddObject(be, *p.rigid, p.record, m_layerMasks);
    if (!p.gravity) {
        ApplyGravity(p, be.world.getGravity());   // addRigidBody may have set the world's
    }
    p.inWorld = true;
    p.version = body.GetTransform().GetVersion();

    // Inserts after bodies of equal depth, so the list stays sorted with parents ahead of
    // children. PhysicsStep writes transforms in this order.
    const auto at = std::upper_bound(be.bodies.begin(), be.bodies.end(), p.depth,
                                     [](int depth, const std::unique_ptr<BodyProxy>& b) { return depth < b->depth; });
    be.bodies.insert(at, std::move(proxy));
    // Both lists hold at most one entry per body, so reserving here spares the step from
    // allocating.
    be.active.reserve(be.bodies.size());
    be.written.reserve(be.bodies.size());
    // A fallen ragdoll's bones touch the floor and one another: room for a few pairs a body.
    be.contacts.Reserve(4 * be.bodies.size());
    be.activeDirty = true;
    Access::Proxy(body) = &p;
    Access::Owner(body) = this;

    // Colliders below it that so far moved with another body (or were static) now move with it.
    std::vector<Collider*> colliders;
    body.GetSceneObject().GetComponentsInChildren(colliders, false);
    for (Collider* collider : colliders) {
        ColliderProxy* cp = Access::Proxy(*collider);
        // The search finds the new body only because its proxy was published just above. Colliders
        // below a nearer registered body give another result and stay where they are, and so do
        // those attached to this body already.
        if (cp && cp->attached && FindBodyFor(*collider) == &p && cp->body != &p) {
            DetachCollider(*cp);
            AttachCollider(*cp);
        }
    }
    // Joints that were waiting for this body can be built now; RebuildJoint returns early for
    // those already complete.
    for (auto& joint : be.joints) {
        RebuildJoint(*joint);
    }
}

// Takes the body out in dependency order: constraints, colliders, rigid body, then the lists that
// point at the proxy. Its joints keep their own proxies and can be built again if the body comes
// back.
void PhysicsWorld::Unregister(PhysicsBody& body)
{
    BodyProxy* p = Access::Proxy(body);
    if (!p) {
        return;
    }
    Backend& be = *m_backend;
    for (auto& joint : be.joints) {
        if (joint->a == p || joint->b == p) {
            DestroyJoint(*joint);
        }
    }
    // Its colliders move with the next body up, or become static, at the next sync.
    std::vector<ColliderProxy*> attached = p->attached;
    // Works on a copy because DetachCollider erases from the body's own list. The flag keeps a
    // collider from being queued twice.
    for (ColliderProxy* cp : attached) {
        DetachCollider(*cp);
        if (!cp->pendingAttach) {
            cp->pendingAttach = true;
            be.pendingAttach.push_back(cp);
        }
    }
    // Velocities are kept on the component, the angular one in degrees, so that a later Register
    // continues with the same motion.
    Access::StoredVelocity(body) = FromBt(p->rigid->getLinearVelocity());
    Access::StoredAngularVelocity(body) = FromBt(p->rigid->getAngularVelocity()) * Math::Rad2Deg;
    if (p->inWorld) {
        be.world.removeRigidBody(p->rigid.get());
        be.Touch(p->record);
    }
    Access::Proxy(body) = nullptr;
    Access::Owner(body) = nullptr;
    // The active list holds raw pointers and may be used before it is next rebuilt, so the entry
    // goes now, before the proxy is destroyed below.
    if (const auto it = std::find(be.active.begin(), be.active.end(), p); it != be.active.end()) {
        be.active.erase(it);
    }
    be.bodies.erase(std::find_if(be.bodies.begin(), be.bodies.end(), [p](const auto& b) { return b.get() == p; }));
}

// Compares the component's fields with the copies in the proxy, so a field written directly is
// picked up at the next sync without a setter. Unequal fields cost Bullet calls; equal ones cost
// just the comparison.
void PhysicsWorld::ApplyBodySettings(BodyProxy& p)
{
    const PhysicsBody& body = *p.body;
    const float mass = std::max(body.m_Mass, 1e-4f);
    // Read before the copy is overwritten on the next line; the last branch below needs to know
    // whether it changed.
    const bool asleepChanged = body.m_KinematicAsleep != p.asleep;
    p.asleep = body.m_KinematicAsleep;
    if (body.m_IsKinematic != p.kinematic) {
        // Bullet wants a body re-added when it changes between kinematic and dynamic.
        Backend& be = *m_backend;
        be.world.removeRigidBody(p.rigid.get());
        p.kinematic = body.m_IsKinematic;
        p.queryOnly = QueryOnly(body);
        p.mass = mass;
        UpdateMassProperties(p);
        // A body turning kinematic drops its momentum, so old velocities do not return when it
        // becomes dynamic again.
        if (p.kinematic) {
            p.rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            p.rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        }
        // Start from where the transform stands now (an animated bone moves between steps).
        p.rigid->setWorldTransform(PoseOf(body.GetTransform()));
        p.rigid->setInterpolationWorldTransform(p.rigid->getWorldTransform());
        p.version = body.GetTransform().GetVersion();
        p.poseStale = false;
        AddObject(be, *p.rigid, p.record, m_layerMasks);
        // Gravity comes after AddObject, which can replace it with the world's, and the activation
        // state is chosen for the new kind of body.
        ApplyGravity(p, be.world.getGravity());
        ApplyActivation(p);
    } else if (QueryOnly(body) != p.queryOnly) {
        // Contacts switched on or off while kinematic.
        p.queryOnly = QueryOnly(body);
        Backend& be = *m_backend;
        RefreshFilter(be, *p.rigid, p.record, m_layerMasks);
        // The handle is fetched after RefreshFilter because that call may have replaced it.
        // Cleaning the pairs drops contacts cached while the body still collided.
        if (btBroadphaseProxy* handle = p.rigid->getBroadphaseHandle(); handle && p.queryOnly) {
            be.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &be.dispatcher);
        }
        ApplyActivation(p);
    } else {
        if (mass != p.mass || body.m_FreezeRotation != p.freezeRotation) {
            p.mass = mass;
            p.freezeRotation = body.m_FreezeRotation;
            UpdateMassProperties(p);
        }
        if (asleepChanged && p.kinematic) {
            ApplyActivation(p);
        }
    }
    if (body.m_UseGravity != p.gravity) {
        p.gravity = body.m_UseGravity;
        ApplyGravity(p, m_backend->world.getGravity());
    }
    if (body.m_Drag != p.drag || body.m_AngularDrag != p.angularDrag) {
        p.drag = body.m_Drag;
        p.angularDrag = body.m_AngularDrag;
        p.rigid->setDamping(std::clamp(p.drag, 0.0f, 1.0f), std::clamp(p.angularDrag, 0.0f, 1.0f));
    }
    if (body.m_CollisionGroup != p.collisionGroup) {
        // Pairs already found were let through by the old group: find them again.
        p.collisionGroup = body.m_CollisionGroup;
        RefreshFilter(*m_backend, *p.rigid, p.record, m_layerMasks);
    }
    if (body.m_SleepVelocity != p.sleepVelocity || body.m_SleepAngularVelocity != p.sleepAngularVelocity) {
        p.sleepVelocity = body.m_SleepVelocity;
        p.sleepAngularVelocity = body.m_SleepAngularVelocity;
        p.rigid->setSleepingThresholds(p.sleepVelocity, p.sleepAngularVelocity * Math::Deg2Rad);
    }
}

// Call after a child is added to or removed from the compound. Layers, bounds, inertia and cached
// contacts all depend on the list of children and are renewed together.
void PhysicsWorld::RefreshBodyShape(BodyProxy& p)
{
    Backend& be = *m_backend;
    std::uint32_t layers = 0;
    for (const ColliderProxy* child : p.record.children) {
        // The body's group is the union of its children's layers: children in layers 0 and 3 give
        // 1 + 8 = 9. With no children it is 0, and the body then pairs with nothing.
        layers |= child->layerBit;
    }
    p.compound->recalculateLocalAabb();
    const std::uint32_t before = p.record.layers;
    if (layers != p.record.layers) {
        p.record.layers = layers;
        RefreshFilter(be, *p.rigid, p.record, m_layerMasks);
    }
    // The previous layers are passed along because a layer that has just lost its last child here
    // has changed as well.
    be.Touch(p.record, before);
    UpdateMassProperties(p);
    // Cached contacts name children by index; drop them so that none points at the wrong one.
    if (btBroadphaseProxy* handle = p.rigid->getBroadphaseHandle()) {
        be.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &be.dispatcher);
    }
    // Comes after recalculateLocalAabb, since the world bounds are computed from the compound's
    // local ones.
    be.world.updateSingleAabb(p.rigid.get());
    if (!p.kinematic) {
        p.rigid->activate(true);
    }
}

// --- colliders -------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider)
{
    if (Access::Proxy(collider)) {
        return;
    }
    Backend& be = *m_backend;
    std::unique_ptr<ColliderProxy> proxy;
    // Takes a spare proxy if there is one, so colliders prepared in advance register without
    // allocating a proxy.
    if (be.spareColliders.empty()) {
        proxy = std::make_unique<ColliderProxy>();
    } else {
        proxy = std::move(be.spareColliders.back());
        be.spareColliders.pop_back();
    }
    proxy->collider = &collider;
    // The index must match the slot in be.colliders; Unregister uses it to remove the proxy
    // without searching.
    proxy->index = be.colliders.size();
    ColliderProxy& p = *proxy;
    be.colliders.push_back(std::move(proxy));
    Access::Proxy(collider) = &p;
    Access::Owner(collider) = this;
    AttachCollider(p);
}

// Announces a collider that may register later. Live and spare proxies together are kept at no
// fewer than the prepared count: with 10 prepared, 6 live and 3 spare, one more is made. Repeated
// calls count once.
void PhysicsWorld::Prepare(Collider& collider)
{
    if (collider.m_prepared) {
        return;
    }
    collider.m_prepared = true;
    Backend& be = *m_backend;
    ++be.preparedColliders;
    if (be.colliders.size() + be.spareColliders.size() < be.preparedColliders) {
        be.spareColliders.push_back(std::make_unique<ColliderProxy>());
    }
    be.colliders.reserve(be.preparedColliders);
    be.spareColliders.reserve(be.preparedColliders);
}

void PhysicsWorld::Unprepare(Collider& collider)
{
    if (!collider.m_prepared) {
        return;
    }
    collider.m_prepared = false;
    // Lowers the count but keeps the spare proxies for others to use.
    --m_backend->preparedColliders;
}

void PhysicsWorld::Unregister(Collider& collider)
{
    ColliderProxy* p = Access::Proxy(collider);
    if (!p) {
        return;
    }
    Backend& be = *m_backend;
    DetachCollider(*p);
    // A proxy left in the queue would be attached by FlushPendingAttach after it had become a
    // spare without a collider.
    if (p->pendingAttach) {
        be.pendingAttach.erase(std::remove(be.pendingAttach.begin(), be.pendingAttach.end(), p), be.pendingAttach.end());
    }
    Access::Proxy(collider) = nullptr;
    Access::Owner(collider) = nullptr;
    const std::size_t index = p->index;
    // The proxy is moved out before its slot is overwritten. Removing slot 2 of 5 puts the last
    // proxy there with index 2, so removal takes constant time but the order of colliders changes.
    std::unique_ptr<ColliderProxy> leaving = std::move(be.colliders[index]);
    if (index + 1 < be.colliders.size()) {
        be.colliders[index] = std::move(be.colliders.back());
        be.colliders[index]->index = index;
    }
    be.colliders.pop_back();
    *leaving = ColliderProxy{};
    be.spareColliders.push_back(std::move(leaving));
    // Every spare may come back at once (the ragdolls of a round's dead): room for them now.
    be.colliders.reserve(be.colliders.size() + be.spareColliders.size());
}

// Applies a change at once instead of at the next sync. SyncCollider compares layer, trigger flag
// and shape with the built ones, so calling it without a real change is cheap.
void PhysicsWorld::OnShapeChanged(Collider& collider)
{
    if (ColliderProxy* p = Access::Proxy(collider)) {
        SyncCollider(*p);
    }
}

// Finds or makes the compound for static colliders of one scene and layer. One layer per batch
// keeps the filter exact, as a Bullet object has a single group and mask. The new batch stays out
// of the world until its first child arrives.
StaticBatch& PhysicsWorld::BatchFor(const Scene* scene, int layer)
{
    Backend& be = *m_backend;
    for (auto& batch : be.batches) {
        if (batch->scene == scene && batch->layer == layer) {
            return *batch;
        }
    }
    auto batch = std::make_unique<StaticBatch>();
    batch->scene = scene;
    batch->layer = layer;
    batch->compound = std::make_unique<btCompoundShape>();
    batch->object = std::make_unique<btCollisionObject>();
    batch->object->setCollisionShape(batch->compound.get());
    batch->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    batch->object->forceActivationState(ISLAND_SLEEPING);   // pairs of it and a sleeping body are skipped
    batch->record.isStatic = true;
    batch->record.layers = LayerMask::Of(layer);
    be.batches.push_back(std::move(batch));
    return *be.batches.back();
}

// Builds the Bullet side of a collider in one of three forms. Solid colliders of a body join its
// compound, solid ones without a body join a batch if allowed, and the rest get an object of their
// own. DetachCollider undoes whichever form was chosen.
void PhysicsWorld::AttachCollider(ColliderProxy& p)
{
    if (p.attached) {
        return;
    }
    Backend& be = *m_backend;
    Collider& c = *p.collider;
    const Transform& t = c.GetTransform();
    // These copies record what the shape was built from; SyncCollider compares against them to
    // decide between moving and rebuilding.
    p.layer = c.GetLayer();
    p.layerBit = LayerMask::Of(p.layer);
    p.trigger = c.m_IsTrigger;
    p.builtShape = c.GetShape();
    p.builtScale = t.GetLossyScale();
    p.version = t.GetVersion();
    const ScaledShape scaled = ScaleShape(p.builtShape, p.builtScale);
    p.shape = MakeShape(scaled);
    const btTransform pose = ShapePose(scaled, t.GetPosition(), t.GetRotation());

    BodyProxy* body = FindBodyFor(c);
    p.body = body;
    p.attached = true;
    if (body) {
        // A kinematic body without colliders may have been parked or left at an old pose. From now
        // on it carries one, so its pose must be current and SyncAll has to visit it again.
        WriteStalePose(*body);
        Unpark(*body);
        body->attached.push_back(&p);
    }
    if (body && !p.trigger) {
        // The child's pose relative to the body: with the body at (10, 0, 0), the collider at (12,
        // 0, 0) and no rotation, it is (2, 0, 0).
        p.localPose = PoseOf(body->body->GetTransform()).inverse() * pose;
        // The count before adding is the index the new child will get. record.children must grow
        // in the same order as the compound, because indices are used for both.
        p.childIndex = body->compound->getNumChildShapes();
        body->compound->addChildShape(p.localPose, p.shape.get());
        body->record.children.push_back(&p);
        RefreshBodyShape(*body);
        return;
    }
    // Triggers stay out because the flag for no contact response belongs to the whole object and
    // would apply to the solid children too.
    if (!body && !p.trigger && m_staticBatching && !p.unbatchable) {
        StaticBatch& batch = BatchFor(c.GetSceneObject().GetScene(), p.layer);
        p.batch = &batch;
        p.childIndex = batch.compound->getNumChildShapes();
        // The world pose is used unchanged as the child's pose, as the batch object itself is not
        // moved.
        batch.compound->addChildShape(pose, p.shape.get());
        batch.record.children.push_back(&p);
        // The first child is in the compound before the object joins the world, so the object
        // enters the broadphase with real bounds.
        if (!batch.inWorld) {
            batch.inWorld = true;
            batch.object->forceActivationState(ISLAND_SLEEPING);
            AddObject(be, *batch.object, batch.record, m_layerMasks);
        } else {
            be.world.updateSingleAabb(batch.object.get());
            be.Touch(batch.record);
        }
        return;
    }
    // Reached by triggers and by static colliders kept out of batches. With a body the object is
    // kinematic and stays awake; without one it is static and asleep.
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setWorldTransform(pose);
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    p.object->setCollisionFlags(flags);
    p.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Filled in before AddObject, which takes the layers from the record and hands its address to
    // Bullet.
    p.record = ObjectRecord{};
    p.record.single = &p;
    p.record.body = body;
    p.record.layers = p.layerBit;
    p.record.isStatic = body == nullptr;
    p.record.isTrigger = p.trigger;
    AddObject(be, *p.object, p.record, m_layerMasks);
}

// Takes the collider out of Bullet but leaves its proxy registered, so AttachCollider can build it
// anew. Does nothing if it is not attached.
void PhysicsWorld::DetachCollider(ColliderProxy& p)
{
    if (!p.attached) {
        return;
    }
    Backend& be = *m_backend;
    if (p.object) {
        be.world.removeCollisionObject(p.object.get());
        be.Touch(p.record);
        p.object.reset();
        p.record = ObjectRecord{};
    } else if (p.batch) {
        StaticBatch& batch = *p.batch;
        RemoveCompoundChild(*batch.compound, batch.record, p.childIndex);
        be.Touch(batch.record);
        if (batch.record.children.empty()) {
            be.world.removeCollisionObject(batch.object.get());
            batch.inWorld = false;
            // An emptied batch may be filled again later, so its bounds are reset here rather than
            // left covering the old children.
            batch.compound->recalculateLocalAabb();
        } else {
            batch.aabbDirty = true;   // recomputed once per sync, not once per removal
        }
    } else if (p.body && p.childIndex >= 0) {
        RemoveCompoundChild(*p.body->compound, p.body->record, p.childIndex);
        RefreshBodyShape(*p.body);
    }
    if (p.body) {
        auto& list = p.body->attached;
        list.erase(std::remove(list.begin(), list.end(), &p), list.end());
    }
    p.body = nullptr;
    p.batch = nullptr;
    p.childIndex = -1;
    // The shape is released last; until the branches above have run, a compound or an object still
    // points to it.
    p.shape.reset();
    p.attached = false;
}

// Finds the cheapest way to bring an attached collider up to date. Changed layer, trigger flag,
// shape, parent body or scale means attaching anew; a mere move updates the pose in place, except
// in a batch; an unchanged transform version ends the work early.
void PhysicsWorld::SyncCollider(ColliderProxy& p)
{
    if (!p.attached) {
        return;
    }
    Backend& be = *m_backend;
    Collider& c = *p.collider;
    const Transform& t = c.GetTransform();
    // Checked before the version because these fields can change without the transform moving.
    if (c.GetLayer() != p.layer || c.m_IsTrigger != p.trigger || !(c.GetShape() == p.builtShape)) {
        DetachCollider(p);
        AttachCollider(p);
        return;
    }
    const std::uint32_t version = t.GetVersion();
    if (version == p.version) {
        return;
    }
    p.version = version;
    // Bodies joining or leaving the world re-attach the colliders below them (Register,
    // Unregister); a collider whose object was moved to another parent is found here.
    if (!MovesWith(p, t)) {
        DetachCollider(p);
        AttachCollider(p);
        return;
    }
    // The lossy scale read through an animated rig's turning parents wobbles in its last bits:
    // only a real change rebuilds the shape.
    if (!SameScale(t.GetLossyScale(), p.builtScale)) {
        DetachCollider(p);
        AttachCollider(p);
        return;
    }
    if (p.batch) {
        // A static collider that moves leaves its batch for good.
        p.unbatchable = true;
        DetachCollider(p);
        AttachCollider(p);
        return;
    }
    // Uses the scale the shape was built with, so tiny changes in the lossy scale do not shift the
    // pose.
    const btTransform pose = ShapePose(ScaleShape(p.builtShape, p.builtScale), t.GetPosition(), t.GetRotation());
    if (p.object) {
        p.object->setWorldTransform(pose);
        be.world.updateSingleAabb(p.object.get());
        be.Touch(p.record);
    } else if (p.body && p.childIndex >= 0) {
        // A collider riding along with its body keeps its local pose: body from 10 to 11 and
        // collider from 12 to 13 still gives 2, and nothing is written. A real change is movement
        // relative to the body.
        const btTransform local = PoseOf(p.body->body->GetTransform()).inverse() * pose;
        if (!SamePose(local, p.localPose)) {
            p.localPose = local;
            p.body->compound->updateChildTransform(p.childIndex, local, true);
            be.world.updateSingleAabb(p.body->rigid.get());
            be.Touch(p.body->record);
        }
    }
}

void PhysicsWorld::FlushPendingAttach()
{
    Backend& be = *m_backend;
    if (be.pendingAttach.empty()) {
        return;
    }
    std::vector<ColliderProxy*> pending;
    // The queue is emptied by the swap and flags are cleared before attaching, so a collider
    // detached again later can be queued afresh.
    pending.swap(be.pendingAttach);
    for (ColliderProxy* p : pending) {
        p->pendingAttach = false;
        AttachCollider(*p);
    }
}

// --- joints ----------------------------------------------------------------------------------

void PhysicsWorld::Register(Joint& joint)
{
    if (Access::Proxy(joint)) {
        return;
    }
    auto proxy = std::make_unique<JointProxy>();
    proxy->joint = &joint;
    Access::Proxy(joint) = proxy.get();
    Access::Owner(joint) = this;
    JointProxy& p = *proxy;
    m_backend->joints.push_back(std::move(proxy));
    // The proxy stays in the list even if nothing can be built yet; SyncAll tries again while it
    // has no constraint.
    RebuildJoint(p);
}

void PhysicsWorld::Unregister(Joint& joint)
{
    JointProxy* p = Access::Proxy(joint);
    if (!p) {
        return;
    }
    DestroyJoint(*p);
    Access::Proxy(joint) = nullptr;
    Access::Owner(joint) = nullptr;
    auto& joints = m_backend->joints;
    joints.erase(std::find_if(joints.begin(), joints.end(), [p](const auto& j) { return j.get() == p; }));
}

// Drops the constraint but keeps the proxy. SyncAll may have taken the constraint out of the world
// already, hence the check before removing it. A null `a` marks the joint as not built.
void PhysicsWorld::DestroyJoint(JointProxy& p)
{
    if (p.constraint) {
        if (p.inWorld) {
            m_backend->world.removeConstraint(p.constraint.get());
            p.inWorld = false;
        }
        p.constraint.reset();
    }
    p.a = nullptr;
    p.b = nullptr;
}

void PhysicsWorld::RebuildJoint(JointProxy& p)
{
    const Joint& joint = *p.joint;
    const PhysicsBody* connected = joint.m_ConnectedBody.Get();
    // A built joint keeps its own body until that body leaves the world (which destroys the
    // joint), so only the connected body can change under it: no component search per step.
    if (p.constraint && p.a && &p.a->body->GetSceneObject() == &joint.GetSceneObject() &&
        p.b == (connected ? Access::Proxy(*connected) : nullptr)) {
        return;
    }
    const PhysicsBody* own = joint.GetSceneObject().GetComponent<PhysicsBody>();
    BodyProxy* a = own ? Access::Proxy(*own) : nullptr;
    BodyProxy* b = connected ? Access::Proxy(*connected) : nullptr;
    if (p.constraint && p.a == a && p.b == b) {
        return;
    }
    DestroyJoint(p);
    // A connected body that is named but not registered makes the joint wait; no connected body at
    // all ties it to the world. A body cannot be joined to itself.
    if (!a || (connected && !b) || a == b) {
        return;   // waits until both bodies are in the world
    }
    WriteStalePose(*a);   // the frames are taken from the bodies' poses
    if (b) {
        WriteStalePose(*b);
    }

    const Transform& t = joint.GetTransform();
    const Vec3 anchor = t.TransformPoint(joint.m_Anchor);
    const Vec3 axis = Math::Normalized(t.TransformDirection(joint.m_Axis));
    // A normalised axis has squared length 1, so a value below 0.5 means there was no direction to
    // work with.
    if (Math::SqrMagnitude(axis) < 0.5f) {
        Log::Error("Joint on '{}' has a zero axis", joint.GetSceneObject().GetName());
        return;
    }
    btTransform frame;
    frame.setOrigin(ToBt(anchor));
    btVector3 x;
    btVector3 y;
    btVector3 z;
    if (const auto* cone = dynamic_cast<const ConeTwistJoint*>(&joint)) {
        // Twist about the frame's x axis; the swings about its y and z axes.
        Vec3 swing = t.TransformDirection(cone->m_SwingAxis);
        // Removes the part of the swing axis that runs along the twist axis, so the frame's axes
        // are perpendicular: axis (1, 0, 0) and swing (1, 1, 0) leave (0, 1, 0).
        swing = swing - axis * Math::Dot(swing, axis);
        if (Math::SqrMagnitude(swing) < 1e-8f) {
            // With the swing axis parallel to the twist axis or zero, a perpendicular is made from
            // world up, or from world x if the axis is nearly vertical. Axis (0, 1, 0) gives (0,
            // 0, 1).
            swing = std::abs(axis.y) < 0.9f ? Math::Cross(Vec3(0, 1, 0), axis) : Math::Cross(Vec3(1, 0, 0), axis);
        }
        x = ToBt(axis);
        y = ToBt(Math::Normalized(swing));
        z = x.cross(y);
    } else {
        // A hinge turns about the frame's z axis.
        z = ToBt(axis);
        btPlaneSpace1(z, x, y);
    }
    // btMatrix3x3 takes its values row by row, so this order puts x, y and z into the columns.
    frame.setBasis(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));

    btRigidBody& rigidA = *a->rigid;
    // Expresses the shared frame relative to body A. The same is done for B, so the pose in which
    // the joint is built becomes its rest pose.
    const btTransform frameA = rigidA.getWorldTransform().inverse() * frame;
    std::unique_ptr<btTypedConstraint> constraint;
    if (const auto* cone = dynamic_cast<const ConeTwistJoint*>(&joint)) {
        std::unique_ptr<btConeTwistConstraint> c;
        if (b) {
            c = std::make_unique<btConeTwistConstraint>(rigidA, *b->rigid, frameA, b->rigid->getWorldTransform().inverse() * frame);
        } else {
            c = std::make_unique<btConeTwistConstraint>(rigidA, frameA);
        }
        // Bullet's first span limits the swing about z and its second the one about y. y was built
        // from m_SwingAxis, so m_SwingSpan1 goes second.
        c->setLimit(cone->m_SwingSpan2 * Math::Deg2Rad, cone->m_SwingSpan1 * Math::Deg2Rad, cone->m_TwistSpan * Math::Deg2Rad);
        constraint = std::move(c);
    } else {
        // Joints that are not cone twists are built as hinges; limits are set for a HingeJoint
        // with m_UseLimits, and otherwise the hinge turns freely.
        const auto* hinge = dynamic_cast<const HingeJoint*>(&joint);
        std::unique_ptr<btHingeConstraint> c;
        if (b) {
            c = std::make_unique<btHingeConstraint>(rigidA, *b->rigid, frameA, b->rigid->getWorldTransform().inverse() * frame);
        } else {
            c = std::make_unique<btHingeConstraint>(rigidA, frameA);
        }
        if (hinge && hinge->m_UseLimits) {
            c->setLimit(hinge->m_MinAngle * Math::Deg2Rad, hinge->m_MaxAngle * Math::Deg2Rad);
        }
        constraint = std::move(c);
    }
    p.a = a;
    p.b = b;
    // SyncAll compares this handle with the joint's current one to notice a new connected body
    // without looking up components.
    p.connected = joint.m_ConnectedBody.GetHandle();
    p.constraint = std::move(constraint);
    // The second argument switches off collisions between the two joined bodies, which would
    // otherwise push each other apart where they overlap at the joint.
    m_backend->world.addConstraint(p.constraint.get(), true);
    p.inWorld = true;
}

// --- body motion -----------------------------------------------------------------------------

void PhysicsWorld::RefreshBodySettings(PhysicsBody& body)
{
    if (BodyProxy* p = Access::Proxy(body)) {
        Unpark(*p);
        ApplyBodySettings(*p);
    }
}

// SyncAll does not visit parked bodies, so a change in how a body is to move has to put it back on
// the list.
void PhysicsWorld::OnBodyMotionChanged(PhysicsBody& body)
{
    if (BodyProxy* p = Access::Proxy(body)) {
        Unpark(*p);
    }
}

// Puts the body back among those SyncAll visits. The pose is just marked as stale here;
// WriteStalePose or a later sync writes it if it is needed.
void PhysicsWorld::Unpark(BodyProxy& p)
{
    if (!p.parked) {
        return;
    }
    p.parked = false;
    m_backend->activeDirty = true;
    // What the passes it missed would have found: its bones moved by the animation.
    if (p.body->GetTransform().GetVersion() != p.version) {
        p.poseStale = true;
    }
}

// Rebuilds the list of bodies that are not parked, in the order of be.bodies, so parents still
// come first.
void PhysicsWorld::RefreshActiveBodies()
{
    Backend& be = *m_backend;
    be.active.clear();
    for (auto& body : be.bodies) {
        if (!body->parked) {
            be.active.push_back(body.get());
        }
    }
    be.activeDirty = false;
}

Vec3 PhysicsWorld::GetBodyVelocity(const PhysicsBody& body) const
{
    const BodyProxy* p = Access::Proxy(body);
    return p ? FromBt(p->rigid->getLinearVelocity()) : Vec3(0.0f);
}

// Ignored for kinematic and unregistered bodies. Setting a velocity other than zero wakes the
// body.
void PhysicsWorld::SetBodyVelocity(PhysicsBody& body, const Vec3& velocity)
{
    RefreshBodySettings(body);
    if (BodyProxy* p = Access::Proxy(body); p && !p->kinematic) {
        const btVector3 v = ToBt(velocity);
        if (v.isZero() && p->rigid->getLinearVelocity().isZero()) {
            return;   // telling a body at rest to stay at rest does not wake it
        }
        p->rigid->setLinearVelocity(v);
        p->rigid->activate(true);
    }
}

Vec3 PhysicsWorld::GetBodyAngularVelocity(const PhysicsBody& body) const
{
    const BodyProxy* p = Access::Proxy(body);
    return p ? FromBt(p->rigid->getAngularVelocity()) * Math::Rad2Deg : Vec3(0.0f);
}

void PhysicsWorld::SetBodyAngularVelocity(PhysicsBody& body, const Vec3& degreesPerSecond)
{
    RefreshBodySettings(body);
    if (BodyProxy* p = Access::Proxy(body); p && !p->kinematic) {
        const btVector3 w = ToBt(degreesPerSecond * Math::Deg2Rad);
        if (w.isZero() && p->rigid->getAngularVelocity().isZero()) {
            return;
        }
        p->rigid->setAngularVelocity(w);
        p->rigid->activate(true);
    }
}

void PhysicsWorld::AddBodyForce(PhysicsBody& body, const Vec3& force, const Vec3* worldPoint, ForceMode mode)
{
    RefreshBodySettings(body);   // a kinematic flag just cleared by a field write
    BodyProxy* p = Access::Proxy(body);
    if (!p || p->kinematic) {
        return;
    }
    btRigidBody& rigid = *p->rigid;
    // The force acts at an offset from the centre of mass and so adds torque; without a point the
    // offset is zero and it does not turn the body.
    const btVector3 relative = worldPoint ? ToBt(*worldPoint) - rigid.getCenterOfMassPosition() : btVector3(0, 0, 0);
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Acceleration:
        // Multiplying by the mass cancels Bullet's later division: an acceleration of 10 on mass 2
        // is applied as a force of 20, and a velocity change of 3 as an impulse of 6.
        f *= p->mass;
        [[fallthrough]];
    case ForceMode::Force:
        rigid.applyForce(f, relative);
        break;
    case ForceMode::VelocityChange:
        f *= p->mass;
        [[fallthrough]];
    case ForceMode::Impulse:
        rigid.applyImpulse(f, relative);
        break;
    }
    rigid.activate(true);
}

// Copies the transform's pose to Bullet at once. Both poses are set alike so that the jump is not
// read as velocity, and the version is stored so that the next sync does not repeat it.
void PhysicsWorld::TeleportBody(PhysicsBody& body)
{
    BodyProxy* p = Access::Proxy(body);
    if (!p) {
        return;
    }
    const btTransform pose = PoseOf(body.GetTransform());
    p->rigid->setWorldTransform(pose);
    p->rigid->setInterpolationWorldTransform(pose);
    p->version = body.GetTransform().GetVersion();
    p->poseStale = false;
    m_backend->world.updateSingleAabb(p->rigid.get());
    m_backend->Touch(p->record);
    if (!p->kinematic) {
        p->rigid->activate(true);
    }
}

void PhysicsWorld::WriteStalePose(BodyProxy& p)
{
    // A parked body is not checked each sync, so its stale flag may be unset although it moved;
    // comparing versions covers that case.
    if (p.poseStale || (p.parked && p.body->GetTransform().GetVersion() != p.version)) {
        TeleportBody(*p.body);
    }
}

bool PhysicsWorld::IsBodySleeping(const PhysicsBody& body) const
{
    const BodyProxy* p = Access::Proxy(body);
    // Kinematic bodies are reported as awake, although ApplyActivation puts some of them into
    // Bullet's sleeping state.
    return p && !p->kinematic && !p->rigid->isActive();
}

void PhysicsWorld::WakeBody(PhysicsBody& body)
{
    RefreshBodySettings(body);
    if (BodyProxy* p = Access::Proxy(body); p && !p->kinematic) {
        p->rigid->activate(true);
    }
}

// --- stepping --------------------------------------------------------------------------------

int PhysicsWorld::SyncAll(bool applyMoves)
{
    Backend& be = *m_backend;
    FlushPendingAttach();
    int iterations = m_defaultSolverIterations;
    if (be.activeDirty) {
        RefreshActiveBodies();
    }
    for (BodyProxy* bp : be.active) {
        BodyProxy& p = *bp;
        ApplyBodySettings(p);
        PhysicsBody& body = *p.body;
        Transform& t = body.GetTransform();
        iterations = std::max(iterations, body.GetSolverVelocityIterations());
        if (applyMoves && body.HasPendingMove()) {
            // A request may hold just a position or just a rotation; the missing half is taken
            // from the transform.
            const Vec3 position = Access::HasMovePosition(body) ? Access::MovePosition(body) : t.GetPosition();
            const Quat rotation = Access::HasMoveRotation(body) ? Access::MoveRotation(body) : t.GetRotation();
            Access::HasMovePosition(body) = false;
            Access::HasMoveRotation(body) = false;
            t.SetPositionAndRotation(position, rotation);
            const btTransform target = ToBt(position, rotation);
            // Exact comparison here and a tolerant one below: the smallest change marks the record
            // as changed, but waking the body takes a difference above the tolerance.
            if (!(target == p.rigid->getWorldTransform())) {
                be.Touch(p.record);   // a move to where it stands changes nothing a query sees
            }
            // A move within float noise of where it stands does not wake it: a body held still
            // by its mover then sleeps, and its contacts with the sleeping scenery cost nothing.
            const bool wakes = !SamePose(target, p.rigid->getWorldTransform());
            p.rigid->setWorldTransform(target);
            if (!p.kinematic) {
                p.rigid->setInterpolationWorldTransform(target);
                if (wakes) {
                    p.rigid->activate(true);
                }
            }
            // A kinematic body keeps its previous interpolation pose: Bullet derives the
            // velocity that pushes dynamic bodies from the difference.
            p.version = t.GetVersion();
            be.world.updateSingleAabb(p.rigid.get());
        } else if (t.GetVersion() != p.version) {
            // A living character's ragdoll bones follow the animated rig without a collider:
            // writing them each step would only move empty bounds through the broadphase.
            if (p.kinematic && p.attached.empty()) {
                p.poseStale = true;
            } else {
                TeleportBody(body);
            }
        }
        // A living character's ragdoll bones, nearly every body of a round: parked until
        // they carry a collider or change.
        if (p.kinematic && p.queryOnly && p.attached.empty() && !body.HasPendingMove() &&
            body.GetSolverVelocityIterations() <= m_defaultSolverIterations) {
            p.parked = true;
            // The list is being walked, so it is just marked here and rebuilt after the loop by
            // whoever uses it next.
            be.activeDirty = true;
        }
    }
    for (std::size_t i = 0; i < be.colliders.size(); ++i) {
        SyncCollider(*be.colliders[i]);
    }
    for (auto& joint : be.joints) {
        // Built on the body it still names: nothing to rebuild (a body that leaves the world
        // destroys its joints first).
        if (!joint->constraint || !(joint->joint->m_ConnectedBody.GetHandle() == joint->connected)) {
            RebuildJoint(*joint);
        }
        if (joint->constraint) {
            // Between two kinematic bodies (a living or frozen ragdoll) the joint has nothing
            // to do: it leaves Bullet's list until a side turns dynamic.
            const bool working = !joint->a->kinematic || (joint->b && !joint->b->kinematic);
            if (working != joint->inWorld) {
                if (working) {
                    be.world.addConstraint(joint->constraint.get(), true);
                } else {
                    be.world.removeConstraint(joint->constraint.get());
                }
                joint->inWorld = working;
            }
            if (working) {
                // A working joint reads both rigid bodies, and a kinematic side without colliders
                // may have had its pose left unwritten above.
                WriteStalePose(*joint->a);
                if (joint->b) {
                    WriteStalePose(*joint->b);
                }
            }
        }
    }
    for (auto& batch : be.batches) {
        // However many children left the batch since the last sync, its bounds are computed once.
        if (batch->aabbDirty) {
            batch->aabbDirty = false;
            batch->compound->recalculateLocalAabb();
            if (batch->inWorld) {
                be.world.updateSingleAabb(batch->object.get());
            }
        }
    }
    return iterations;
}

void PhysicsWorld::SyncTransforms() { SyncAll(false); }

std::uint64_t PhysicsWorld::GetQueryRevision(std::uint32_t layerMask)
{
    // Colliders still waiting to be attached would change what a query finds, so they join before
    // the revision is read.
    FlushPendingAttach();
    return m_backend->Revision(layerMask);
}

// Runs one step: sync, simulate, write back, report contacts. With dt of 0 or less the simulation
// is skipped while the rest still runs.
void PhysicsWorld::PhysicsStep(World& /*world*/, float dt)
{
    Backend& be = *m_backend;
    be.world.getSolverInfo().m_numIterations = SyncAll(true);
    if (dt > 0.0f) {
        // Read after SyncAll, whose changes this pass will see, and before the step. Records
        // stamped later compare as newer, so the next step looks at their contacts again.
        const std::uint64_t now = Backend::Clock().load(std::memory_order_relaxed);
        // Zero substeps make Bullet advance once by exactly dt, without saving up time or
        // interpolating.
        be.world.stepSimulation(dt, 0, dt);
        be.dispatcher.contactsFoundAt = now;
    }

    // Dynamic bodies write back parents first, so that a child's world pose is the last word;
    // the versions are taken once every write is done.
    be.written.clear();
    if (be.activeDirty) {
        RefreshActiveBodies();
    }
    for (BodyProxy* bp : be.active) {
        BodyProxy& p = *bp;
        // Sleeping bodies have not moved, so their transforms are left alone and queries need not
        // see a change.
        if (p.kinematic || !p.rigid->isActive()) {
            continue;
        }
        const btTransform& pose = p.rigid->getWorldTransform();
        p.body->GetTransform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        be.written.push_back(&p);
        be.Touch(p.record);
    }
    for (BodyProxy* p : be.written) {
        // Without the new version the next sync would take this write for a move from outside and
        // teleport the body.
        p->version = p->body->GetTransform().GetVersion();
    }

    // Done last, so that the transforms already hold the poses of this step when contacts are
    // reported.
    be.contacts.Gather(be.dispatcher, m_layerMasks);
    be.contacts.Dispatch();
}

} // namespace Engine
