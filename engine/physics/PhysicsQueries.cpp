// Ray, sweep, overlap and penetration queries of PhysicsWorld.
//
// Bullet's broadphase filters whole objects (a compound holds many colliders), so every collider
// reported is checked again for its own layer and trigger flag.
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Backend.h"
#include "engine/physics/detail/BoxSweep.h"
#include "engine/physics/detail/Shapes.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace Engine {

using namespace PhysicsDetail;

namespace {

// A sweep that reports a hit at its very start overlapped that collider already: not a hit.
constexpr btScalar StartFraction = 1e-6f;

// Filters in two stages. Passes is the cheap test on a whole object, and Accept repeats it for the
// one collider that was hit. An object whose record carries layer bits 3 and 8 passes a mask of
// bit 8, yet its child on layer 3 is still refused by Accept.
struct QueryFilter {
    std::uint32_t mask = LayerMask::All;
    bool triggers = true;

    bool Passes(const btCollisionObject* object) const
    {
        const ObjectRecord* record = RecordOf(object);
        return record && (record->layers & mask) != 0 && (triggers || !record->isTrigger);
    }
    ColliderProxy* Accept(const btCollisionObject* object, int childIndex) const
    {
        // A child index of -1 stands for an object that is not a compound. Objects without a
        // record and children that do not resolve give null, which callers treat as no hit.
        const ObjectRecord* record = RecordOf(object);
        ColliderProxy* proxy = record ? record->Resolve(childIndex) : nullptr;
        if (!proxy || (proxy->layerBit & mask) == 0 || (proxy->trigger && !triggers)) {
            return nullptr;
        }
        return proxy;
    }
};

// Bullet puts the child index of a compound in m_triangleIndex. Without shape info there is no
// child, hence the -1 that Accept passes on.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

void Fill(RaycastHit& hit, const ColliderProxy& proxy, const btVector3& point, const btVector3& normal, float distance)
{
    Collider* collider = proxy.collider;
    hit.collider = collider;
    hit.sceneObject = &collider->GetSceneObject();
    hit.body = proxy.body ? proxy.body->body : nullptr;
    // A collider that belongs to a body reports the body's transform, so callers reach the moving
    // object and not the child that carries the shape.
    hit.transform = hit.body ? &hit.body->GetTransform() : &collider->GetTransform();
    hit.point = FromBt(point);
    // A near-zero normal is passed through as it is, because normalizing it would divide by almost
    // nothing.
    hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
    hit.distance = distance;
}

btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace)
{
    // Only the basis is applied: a normal is a direction, so the object's origin must not be
    // added.
    return inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
}

// Ray queries walk Bullet's trees themselves: boxes (nearly every map collider) are tested with
// Bullet's exact ray-box routine, spheres and capsules (characters and their bones) by
// CastRayAgainstRound, which answers as Bullet's ray test of them does at a fraction of its cost
// (Bullet runs GJK at every step). Any other shape goes to Bullet's ray test.
class RaySink {
public:
    virtual ~RaySink() = default;
    virtual btScalar Limit() const = 0;   // fraction beyond which hits are of no interest
    virtual bool Full() const { return false; }
    // RayWalker::Test calls this only with a fraction above 0 and below Limit(), so a sink may
    // overwrite its last hit without comparing.
    virtual void Report(ColliderProxy& proxy, btScalar fraction, const btVector3& normal) = 0;
};

struct RoundShapeResult final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Drops rays that start inside the shape and hits no nearer than the current one, matching
        // the box and round branches of RayWalker::Test. Returning the unchanged closest fraction
        // leaves Bullet's search range as it was.
        if (result.m_hitFraction <= 0.0f || result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        found = true;
        m_closestHitFraction = result.m_hitFraction;
        normal = WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        return m_closestHitFraction;
    }
};

// Takes one ray down from objects to colliders: process filters the object, Leaves picks the
// children of a compound, and Test intersects a single shape and reports to the sink. The filter
// and the sink are held by reference, so both must outlive the walker.
class RayWalker final : public btBroadphaseRayCallback {
public:
    RayWalker(const btVector3& from, const btVector3& to, const QueryFilter& filter, RaySink& sink)
        : m_from(from), m_to(to), m_filter(filter), m_sink(sink)
    {
        // Fills the base class fields that Bullet's tree traversal reads. The points must differ,
        // which callers ensure by rejecting tiny directions and distances. A ray 10 units straight
        // down has direction (0, -1, 0), a set sign on y only and a lambda_max of 10; its zero
        // components get a huge inverse instead of a division by zero.
        const btVector3 dir = (to - from).normalized();
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = dir[a] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_sink.Full()) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ObjectRecord* record = RecordOf(object);
        if (!record || !m_filter.Passes(object)) {
            return true;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (!shape->isCompound()) {
            if (ColliderProxy* collider = m_filter.Accept(object, -1)) {
                Test(*collider, object, shape, pose);
            }
            return true;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        Leaves leaves(*this, object, *record, *compound, pose);
        // A body of one collider (a ragdoll bone, a character's capsule): its shape's own test
        // is all the compound's tree would lead to.
        if (compound->getNumChildShapes() == 1) {
            leaves.Visit(0);
        } else if (const btDbvt* tree = compound->getDynamicAabbTree()) {
            // The tree stores child bounds in the compound's own space, so the ray is brought
            // there. This serves only to find candidates; Test starts again from the world-space
            // ray.
            const btTransform inverse = pose.inverse();
            btDbvt::rayTest(tree->m_root, inverse * m_from, inverse * m_to, leaves);
        } else {
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                leaves.Visit(i);
            }
        }
        return true;
    }

private:
    // Adapter between Bullet's tree callback and RayWalker::Test. It holds references to locals of
    // process, so it must not outlive that call.
    struct Leaves final : btDbvt::ICollide {
        Leaves(RayWalker& w, btCollisionObject* o, const ObjectRecord& r, const btCompoundShape& c, const btTransform& p)
            : walker(w), object(o), record(r), compound(c), pose(p)
        {
        }
        // Bullet stores the child's index as the leaf's data, so it can go straight to Visit.
        void Process(const btDbvtNode* leaf) override { Visit(leaf->dataAsInt); }
        void Visit(int child)
        {
            // The tree's Process callback returns nothing and cannot stop the walk, so a full sink
            // is checked at each leaf.
            if (walker.m_sink.Full()) {
                return;
            }
            ColliderProxy* collider = record.Resolve(child);
            if (collider && walker.m_filter.Accept(object, child)) {
                walker.Test(*collider, object, compound.getChildShape(child), pose * compound.getChildTransform(child));
            }
        }
        RayWalker& walker;
        btCollisionObject* object;
        const ObjectRecord& record;
        const btCompoundShape& compound;
        const btTransform& pose;
    };

    // The three branches keep one rule: a hit counts only strictly after the start and strictly
    // before the sink's limit. Of two hits at the same fraction, a closest-hit sink therefore
    // keeps the first one tested.
    void Test(ColliderProxy& collider, btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose)
    {
        const btScalar limit = m_sink.Limit();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Bullet keeps a box's half extents with the margin taken off; this call gives the
            // full size back.
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btTransform inverse = pose.inverse();
            const btVector3 localFrom = inverse * m_from;
            const btVector3 localTo = inverse * m_to;
            // btRayAabb reads this value as the far end of the search and overwrites it with the
            // entry fraction, so it must start at the limit.
            btScalar fraction = limit;
            btVector3 axis;
            // A ray that starts inside enters at 0: it does not hit the box.
            if (btRayAabb(localFrom, localTo, -half, half, fraction, axis) && fraction > 0.0f && fraction < limit) {
                // The axis marks the face crossed, and the ray's travel along it gives the sign.
                // With half extents of 1, a ray from y = 5 to y = -5 enters at fraction 0.4;
                // delta.y is -10, so the normal is +y.
                const btVector3 delta = localTo - localFrom;
                btVector3 normal(0, 0, 0);
                for (int a = 0; a < 3; ++a) {
                    if (axis[a] != 0.0f) {
                        normal[a] = delta[a] > 0.0f ? -1.0f : 1.0f;   // the face it enters through
                    }
                }
                m_sink.Report(collider, fraction, pose.getBasis() * normal);
            }
            return;
        }
        SweepCore round;
        if (RoundCore(*shape, pose, round)) {
            btScalar fraction = 0;
            btVector3 normal;
            if (CastRayAgainstRound(m_from, m_to - m_from, round, fraction, normal) && fraction > 0.0f && fraction < limit) {
                // The normal goes out unrotated, unlike the box's, because the core was built from
                // the shape's world pose.
                m_sink.Report(collider, fraction, normal);
            }
            return;
        }
        RoundShapeResult result;
        // Starting from the sink's limit makes Bullet skip anything farther than the best hit so
        // far.
        result.m_closestHitFraction = limit;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), m_from),
                                        btTransform(btQuaternion::getIdentity(), m_to), object, shape, pose, result);
        if (result.found) {
            m_sink.Report(collider, result.m_closestHitFraction, result.normal);
        }
    }

    btVector3 m_from;
    btVector3 m_to;
    const QueryFilter& m_filter;
    RaySink& m_sink;
};

// Every report lowers the limit, so later shapes must be nearer to be reported at all. The
// starting value of 1 is the ray's end, and a hit exactly there does not count.
struct ClosestRay final : RaySink {
    ColliderProxy* best = nullptr;
    btScalar fraction = 1.0f;
    btVector3 normal{0, 0, 0};
    btScalar Limit() const override { return fraction; }
    void Report(ColliderProxy& proxy, btScalar f, const btVector3& n) override
    {
        best = &proxy;
        fraction = f;
        normal = n;
    }
};

// Keeps its limit at the ray's end, so each shape crossed is reported. Hits land in the order the
// walk finds them, not by distance, and once the buffer is full the rest are lost, even nearer
// ones.
struct AllRays final : RaySink {
    std::span<RaycastHit> out;
    int count = 0;
    btVector3 from;
    btVector3 to;
    float length = 0.0f;
    btScalar Limit() const override { return 1.0f; }
    bool Full() const override { return count >= static_cast<int>(out.size()); }
    void Report(ColliderProxy& proxy, btScalar f, const btVector3& n) override
    {
        if (!Full()) {
            // The fraction turns into both point and distance: on a ray of length 20, a fraction
            // of 0.25 gives a distance of 5.
            Fill(out[static_cast<std::size_t>(count++)], proxy, from.lerp(to, f), n, f * length);
        }
    }
};

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    ColliderProxy* best = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction <= StartFraction || result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        // The collider must be accepted before the closest fraction shrinks. Otherwise a child on
        // an unwanted layer would hide a wanted one behind it.
        ColliderProxy* proxy = filter.Accept(result.m_hitCollisionObject, ChildOf(result.m_localShapeInfo));
        if (!proxy) {
            return m_closestHitFraction;
        }
        best = proxy;
        m_closestHitFraction = result.m_hitFraction;
        point = result.m_hitPointLocal;   // Bullet reports sweep hit points in world space
        normal = WorldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        return result.m_hitFraction;
    }
};

// Gathers distinct colliders from two routes: Bullet's contact points arrive in addSingleResult
// and the BoxContacts interface calls Touch. Both end in Add, which filters the child and removes
// duplicates.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback, BoxContacts {
    QueryFilter filter;
    const btCollisionObject* query = nullptr;
    std::span<Collider*> out;
    int count = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return count < static_cast<int>(out.size()) &&
               filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/, int index0,
                             const btCollisionObjectWrapper* wrap1, int /*part1*/, int index1) override
    {
        // A positive distance means the shapes are close but apart. Exact touching, at distance 0,
        // counts as an overlap.
        if (point.getDistance() > 0.0f || count >= static_cast<int>(out.size())) {
            return 0.0f;
        }
        // The probe can be on either side of the pair, and the child index has to come from the
        // side that is not the probe.
        const bool otherIs1 = wrap0->getCollisionObject() == query;
        const btCollisionObject* other = otherIs1 ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        Add(other, otherIs1 ? index1 : index0);
        return 0.0f;
    }
    void Touch(const btCollisionObject& object, int child) override
    {
        if (count < static_cast<int>(out.size())) {
            Add(&object, child);
        }
    }
    void Add(const btCollisionObject* other, int child)
    {
        ColliderProxy* proxy = filter.Accept(other, child);
        if (!proxy) {
            return;
        }
        // One collider can yield several contact points, so the filled part of the buffer is
        // searched before adding. The cost grows with the number of results.
        const auto used = out.first(static_cast<std::size_t>(count));
        if (std::find(used.begin(), used.end(), proxy->collider) == used.end()) {
            out[static_cast<std::size_t>(count++)] = proxy->collider;
        }
    }
};

} // namespace

// The static index stands in for the broadphase when nothing on the query's layers can move.
static ProxySource SourceFor(Backend& be, std::uint32_t layers)
{
    ProxySource source{be.broadphase};
    // The index may answer only if it agrees for these layers at their current revision; otherwise
    // the source is left with the broadphase alone.
    if (be.statics.Answers(be.world, layers, be.Revision(layers), Backend::Clock().load(std::memory_order_relaxed))) {
        source.statics = &be.statics;
        source.layers = layers;
    }
    return source;
}

// The longest useful ray: past the farthest corner of everything there is. Keeps "infinite"
// rays finite so that hit fractions stay precise.
static float ClampLength(Backend& be, const Vec3& origin, float maxDistance)
{
    btVector3 min;
    btVector3 max;
    be.broadphase.getBroadphaseAabb(min, max);
    float farthest = 0.0f;
    // The three low bits of the counter choose min or max for x, y and z: corner 5 (binary 101) is
    // max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 c((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(), (corner & 4) ? max.z() : min.z());
        farthest = std::max(farthest, (c - ToBt(origin)).length());
    }
    // The extra unit keeps a hit at the farthest corner below fraction 1, which the sinks exclude.
    // With that corner 50 away, an infinite ray becomes 51 long, while a maxDistance of 10 stays
    // 10.
    return std::min(maxDistance, farthest + 1.0f);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggers triggers)
{
    // Cleared before any early return, so a miss never leaves the caller with an older hit.
    hit = RaycastHit{};
    const float dirLength = Math::Magnitude(direction);
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(dirLength > 1e-6f) || !(maxDistance > 0.0f)) {
        return false;
    }
    // Has to run before ClampLength and the walk, since both depend on what the broadphase holds.
    FlushPendingAttach();
    Backend& be = *m_backend;
    const float length = ClampLength(be, origin, maxDistance);
    // Normalizing keeps maxDistance in world units: a direction of (0, -3, 0) with a maxDistance
    // of 10 still reaches 10 units, not 30.
    const Vec3 dir = direction / dirLength;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    const QueryFilter filter{layerMask, HitsTriggers(triggers)};
    ClosestRay sink;
    RayWalker walker(from, to, filter, sink);
    SourceFor(be, layerMask).ForEach(from, to, btVector3(0, 0, 0), btVector3(0, 0, 0), walker);
    if (!sink.best) {
        return false;
    }
    Fill(hit, *sink.best, from.lerp(to, sink.fraction), sink.normal, sink.fraction * length);
    return true;
}

// Fills the span from the front and returns how many entries were written; those beyond that count
// keep their old contents. An empty span returns before any work is done.
int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                                  float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    const float dirLength = Math::Magnitude(direction);
    if (hits.empty() || !(dirLength > 1e-6f) || !(maxDistance > 0.0f)) {
        return 0;
    }
    FlushPendingAttach();
    Backend& be = *m_backend;
    const QueryFilter filter{layerMask, HitsTriggers(triggers)};
    AllRays sink;
    sink.out = hits;
    sink.length = ClampLength(be, origin, maxDistance);
    sink.from = ToBt(origin);
    sink.to = ToBt(origin + direction / dirLength * sink.length);
    RayWalker walker(sink.from, sink.to, filter, sink);
    SourceFor(be, layerMask).ForEach(sink.from, sink.to, btVector3(0, 0, 0), btVector3(0, 0, 0), walker);
    return sink.count;
}

namespace {

// Shared by SphereCast and CapsuleCast. The shape slides without turning, as both end transforms
// use the same rotation, and start is the shape's centre. The reported distance is therefore how
// far the centre travels before contact, not the distance to the hit point.
bool Sweep(Backend& be, const btConvexShape& shape, const btQuaternion& rotation, const Vec3& start, const Vec3& direction,
           float maxDistance, const QueryFilter& filter, RaycastHit& hit)
{
    hit = RaycastHit{};
    const float dirLength = Math::Magnitude(direction);
    if (!(dirLength > 1e-6f) || !(maxDistance > 0.0f)) {
        return false;
    }
    const float length = ClampLength(be, start, maxDistance);
    const Vec3 dir = direction / dirLength;
    const btTransform from(rotation, ToBt(start));
    const btTransform to(rotation, ToBt(start + dir * length));
    ClosestSweep callback;
    callback.filter = filter;
    SweepTest(be.world, SourceFor(be, filter.mask), shape, from, to, callback);
    if (!callback.best) {
        return false;
    }
    Fill(hit, *callback.best, callback.point, callback.normal, callback.m_closestHitFraction * length);
    return true;
}

} // namespace

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                              std::uint32_t layerMask, QueryTriggers triggers)
{
    FlushPendingAttach();
    // A zero or negative radius becomes a tiny sphere, so the cast acts almost like a ray.
    // OverlapSphereNonAlloc instead returns 0 for such a radius.
    const btSphereShape sphere(std::max(radius, 1e-4f));
    return Sweep(*m_backend, sphere, btQuaternion::getIdentity(), origin, direction, maxDistance,
                 {layerMask, HitsTriggers(triggers)}, hit);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    FlushPendingAttach();
    const Vec3 axis = point2 - point1;
    // The points are the centres of the end caps, and Bullet's capsule height leaves the caps out
    // too. Points at y = 0.5 and y = 1.5 with radius 0.5 give a height of 1, a centre at y = 1 and
    // a total length of 2. Coinciding points have no axis, so the rotation stays identity and the
    // shape is in effect a sphere.
    const float cylinder = Math::Magnitude(axis);
    // Bullet's capsule lies along its local y axis.
    const Quat rotation = cylinder > 1e-6f ? Math::FromToRotation(Vec3(0, 1, 0), axis / cylinder) : Quat(1, 0, 0, 0);
    const btCapsuleShape capsule(std::max(radius, 1e-4f), cylinder);
    return Sweep(*m_backend, capsule, ToBt(rotation), (point1 + point2) * 0.5f, direction, maxDistance,
                 {layerMask, HitsTriggers(triggers)}, hit);
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                        std::uint32_t layerMask, QueryTriggers triggers)
{
    if (results.empty() || !(radius > 0.0f)) {
        return 0;
    }
    FlushPendingAttach();
    btSphereShape sphere(radius);
    // The probe is never added to the world. It keeps a pointer to the sphere, which must
    // therefore be declared first and outlive it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector callback;
    callback.filter = {layerMask, HitsTriggers(triggers)};
    callback.query = &probe;
    callback.out = results;
    // The collector is passed twice because it plays two roles, Bullet's contact callback and the
    // BoxContacts receiver.
    SphereContactTest(m_backend->world, SourceFor(*m_backend, layerMask), probe, callback, callback);
    return callback.count;
}

// Finds how far and which way to move A so that it leaves B. Shape and scale come from the
// colliders but the poses come from the arguments, so a position can be tried before anything
// moves there. When it returns false, direction and distance are zero.
bool PhysicsWorld::ComputePenetration(const Collider& a, const Vec3& posA, const Quat& rotA, const Collider& b,
                                      const Vec3& posB, const Quat& rotB, Vec3& direction, float& distance)
{
    direction = Vec3(0.0f);
    distance = 0.0f;
    const ScaledShape shapeA = ScaleShape(a.GetShape(), a.GetTransform().GetLossyScale());
    const ScaledShape shapeB = ScaleShape(b.GetShape(), b.GetTransform().GetLossyScale());
    InlineShape convexA(shapeA);
    InlineShape convexB(shapeB);
    const btTransform poseA = ShapePose(shapeA, posA, glm::normalize(rotA));
    const btTransform poseB = ShapePose(shapeB, posB, glm::normalize(rotB));
    // A round shape and a box (a character's capsule and the scenery) in closed form while the
    // cores are apart; EPA for the rest.
    const bool aIsBox = shapeA.kind == ColliderShapeKind::Box;
    // True when exactly one of the two is a box. Two boxes or two round shapes go on to EPA.
    if (aIsBox != (shapeB.kind == ColliderShapeKind::Box)) {
        const ScaledShape& round = aIsBox ? shapeB : shapeA;
        const btTransform& roundPose = aIsBox ? poseB : poseA;
        SweepCore core;
        core.margin = round.radius;
        // Column 1 is the shape's local y axis in world space. A capsule with a cylinder of 1 gets
        // a core reaching 0.5 either way from its centre; for a sphere the offset is zero and both
        // ends coincide.
        const btVector3 half = roundPose.getBasis().getColumn(1) * (round.kind == ColliderShapeKind::Capsule ? round.cylinder * 0.5f : 0.0f);
        core.a = roundPose.getOrigin() + half;
        core.b = roundPose.getOrigin() - half;
        btVector3 outward;
        btScalar depth = 0;
        // A false result is not a miss: it means the closed form gave no answer, and the pair
        // falls through to EPA.
        if (DepthInBox(core, *static_cast<btBoxShape*>((aIsBox ? convexA : convexB).Get()), aIsBox ? poseA : poseB,
                       outward, depth)) {
            if (depth <= 1e-6f) {
                return false;
            }
            // Outward leads the round shape out of the box. The result must move A, so it is
            // reversed when A is the box.
            direction = FromBt(aIsBox ? -outward : outward);
            distance = depth;
            return true;
        }
    }
    // Starting direction for the solver. Shapes with the same centre would give a zero vector, so
    // an arbitrary axis takes its place.
    btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (guess.fuzzyZero()) {
        guess.setValue(1.0f, 0.0f, 0.0f);
    }
    btGjkEpaSolver2::sResults result;
    // The solver's distance is negative while the shapes overlap. Anything shallower than 1e-6
    // counts as touching, as in the closed form above, and a near-zero normal gives no direction
    // to move in.
    if (!btGjkEpaSolver2::Penetration(convexA.Get(), poseA, convexB.Get(), poseB, guess, result) ||
        result.distance >= -1e-6f || result.normal.fuzzyZero()) {
        return false;
    }
    // EPA's normal points from B towards A: the way A has to go.
    direction = FromBt(result.normal.normalized());
    // Callers expect a positive depth: a solver distance of -0.05 is returned as 0.05.
    distance = -result.distance;
    return true;
}

} // namespace Engine
