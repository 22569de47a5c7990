// Ray, sweep, overlap and penetration queries of PhysicsWorld.
//
// Bullet's broadphase filters whole objects (a compound holds many colliders), so the callbacks
// check each reported collider again for its own layer and trigger flag.
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Backend.h"
#include "engine/physics/detail/Shapes.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace Engine {

using namespace PhysicsDetail;

namespace {

// A sweep that reports a hit at its very start overlapped that collider already: not a hit.
constexpr btScalar StartFraction = 1e-6f;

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
        const ObjectRecord* record = RecordOf(object);
        ColliderProxy* proxy = record ? record->Resolve(childIndex) : nullptr;
        if (!proxy || (proxy->layerBit & mask) == 0 || (proxy->trigger && !triggers)) {
            return nullptr;
        }
        return proxy;
    }
};

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

void Fill(RaycastHit& hit, const ColliderProxy& proxy, const btVector3& point, const btVector3& normal, float distance)
{
    Collider* collider = proxy.collider;
    hit.collider = collider;
    hit.sceneObject = &collider->GetSceneObject();
    hit.body = proxy.body ? proxy.body->body : nullptr;
    hit.transform = hit.body ? &hit.body->GetTransform() : &collider->GetTransform();
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
    hit.distance = distance;
}

btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace)
{
    return inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
}

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderProxy* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction <= 0.0f || result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        ColliderProxy* proxy = filter.Accept(result.m_collisionObject, ChildOf(result.m_localShapeInfo));
        if (!proxy) {
            return m_closestHitFraction;
        }
        best = proxy;
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction = result.m_hitFraction;
        normal = WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        return result.m_hitFraction;
    }
};

struct AllRays final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    std::span<RaycastHit> out;
    int count = 0;
    btVector3 from;
    btVector3 to;
    float length = 0.0f;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction <= 0.0f) {
            return m_closestHitFraction;
        }
        ColliderProxy* proxy = filter.Accept(result.m_collisionObject, ChildOf(result.m_localShapeInfo));
        if (!proxy) {
            return m_closestHitFraction;
        }
        m_collisionObject = result.m_collisionObject;
        Fill(out[static_cast<std::size_t>(count++)], *proxy, from.lerp(to, result.m_hitFraction),
             WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace),
             result.m_hitFraction * length);
        if (count >= static_cast<int>(out.size())) {
            m_closestHitFraction = 0.0f;   // full: shortening the ray to nothing ends the query
        }
        return m_closestHitFraction;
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

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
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
        if (point.getDistance() > 0.0f || count >= static_cast<int>(out.size())) {
            return 0.0f;
        }
        const bool otherIs1 = wrap0->getCollisionObject() == query;
        const btCollisionObject* other = otherIs1 ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        ColliderProxy* proxy = filter.Accept(other, otherIs1 ? index1 : index0);
        if (!proxy) {
            return 0.0f;
        }
        const auto used = out.first(static_cast<std::size_t>(count));
        if (std::find(used.begin(), used.end(), proxy->collider) == used.end()) {
            out[static_cast<std::size_t>(count++)] = proxy->collider;
        }
        return 0.0f;
    }
};

} // namespace

// The longest useful ray: past the farthest corner of everything there is. Keeps "infinite"
// rays finite so that hit fractions stay precise.
static float ClampLength(Backend& be, const Vec3& origin, float maxDistance)
{
    btVector3 min;
    btVector3 max;
    be.broadphase.getBroadphaseAabb(min, max);
    float farthest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 c((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(), (corner & 4) ? max.z() : min.z());
        farthest = std::max(farthest, (c - ToBt(origin)).length());
    }
    return std::min(maxDistance, farthest + 1.0f);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggers triggers)
{
    hit = RaycastHit{};
    const float dirLength = Math::Magnitude(direction);
    if (!(dirLength > 1e-6f) || !(maxDistance > 0.0f)) {
        return false;
    }
    FlushPendingAttach();
    Backend& be = *m_backend;
    const float length = ClampLength(be, origin, maxDistance);
    const Vec3 dir = direction / dirLength;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    ClosestRay callback;
    callback.filter = {layerMask, HitsTriggers(triggers)};
    be.world.rayTest(from, to, callback);
    if (!callback.best) {
        return false;
    }
    Fill(hit, *callback.best, from.lerp(to, callback.m_closestHitFraction), callback.normal,
         callback.m_closestHitFraction * length);
    return true;
}

int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                                  float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    const float dirLength = Math::Magnitude(direction);
    if (hits.empty() || !(dirLength > 1e-6f) || !(maxDistance > 0.0f)) {
        return 0;
    }
    FlushPendingAttach();
    Backend& be = *m_backend;
    AllRays callback;
    callback.filter = {layerMask, HitsTriggers(triggers)};
    callback.out = hits;
    callback.length = ClampLength(be, origin, maxDistance);
    callback.from = ToBt(origin);
    callback.to = ToBt(origin + direction / dirLength * callback.length);
    be.world.rayTest(callback.from, callback.to, callback);
    return callback.count;
}

namespace {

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
    be.world.convexSweepTest(&shape, from, to, callback);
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
    const btSphereShape sphere(std::max(radius, 1e-4f));
    return Sweep(*m_backend, sphere, btQuaternion::getIdentity(), origin, direction, maxDistance,
                 {layerMask, HitsTriggers(triggers)}, hit);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers)
{
    FlushPendingAttach();
    const Vec3 axis = point2 - point1;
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
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector callback;
    callback.filter = {layerMask, HitsTriggers(triggers)};
    callback.query = &probe;
    callback.out = results;
    m_backend->world.contactTest(&probe, callback);
    return callback.count;
}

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
    btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (guess.fuzzyZero()) {
        guess.setValue(1.0f, 0.0f, 0.0f);
    }
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Penetration(convexA.Get(), poseA, convexB.Get(), poseB, guess, result) ||
        result.distance >= -1e-6f || result.normal.fuzzyZero()) {
        return false;
    }
    // EPA's normal points from B towards A: the way A has to go.
    direction = FromBt(result.normal.normalized());
    distance = -result.distance;
    return true;
}

} // namespace Engine
