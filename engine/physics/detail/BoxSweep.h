#pragma once
// Internal to engine/physics: sphere and capsule sweeps with the boxes answered in closed form, and
// rays against spheres and capsules.
//
// Bullet's convex sweep finds a time of impact by conservative advancement: it measures the gap
// between the two shapes with GJK, moves the cast shape on by gap / approach speed, and stops
// once the gap is under a millimetre. For a sphere (a point with a margin) or a capsule (a
// segment with a margin) against a box (a smaller box with a margin) that gap is a point-box or
// segment-box distance, which costs a few dozen operations instead of a GJK run. SweepTest
// walks Bullet's broadphase and compound trees as Bullet's own sweep does, answers box children
// with that distance and hands every other candidate to Bullet, into the same callback: the
// results match Bullet's to float noise (hit fraction, point, normal, collider).
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace Engine::PhysicsDetail {

class StaticIndex;

// The moving shape's core: a point (a == b) or a segment, grown by its margin.
struct SweepCore {
    btVector3 a{0, 0, 0};
    btVector3 b{0, 0, 0};
    btScalar margin = 0;
};

struct BoxImpact {
    btScalar fraction = 1;   // of the motion
    btVector3 normal{0, 0, 0};   // from the box towards the moving shape
    btVector3 point{0, 0, 0};    // on the box's surface
};

// Time of impact of `core` moving by `motion` against the box at `pose`, with Bullet's
// stopping rule. False when they never come within the stopping gap, or already are at the
// start (a sweep does not report what it starts in).
bool CastAgainstBox(const SweepCore& core, const btVector3& motion, const btBoxShape& box, const btTransform& pose,
                    BoxImpact& impact);

// The core of a sphere or capsule at `pose` (Bullet's shapes are their core grown by a margin of
// their radius). False for every other shape.
bool RoundCore(const btCollisionShape& shape, const btTransform& pose, SweepCore& core);

// A ray from `from` along `motion` against a sphere or capsule's core, with the stopping rule of
// Bullet's ray test of a convex shape (a point advanced conservatively until within a millimetre
// of the surface): its fraction of the motion and the normal from the shape towards the ray.
// False when the ray misses, turns away short of it, or starts within it. A ray that passes
// farther than that millimetre from the shape is answered by one segment distance.
bool CastRayAgainstRound(const btVector3& from, const btVector3& motion, const SweepCore& round, btScalar& fraction,
                         btVector3& normal);

// How far the core (with its margin) reaches into the box at `pose` (negative: the gap between
// them) and the way out, from the box towards the core. False when the cores themselves
// overlap: then only a general solver (EPA) finds the shortest way out.
bool DepthInBox(const SweepCore& core, const btBoxShape& box, const btTransform& pose, btVector3& normal, btScalar& depth);

// The broadphase proxies a shape whose bounds are [min, max] about a point meets on its way from
// `from` to `to` (zero bounds: a ray), handed to callback.process in the order of Bullet's ray
// walk (btDbvtBroadphase::rayTest, which long paths still use). A short path may hand over a few
// proxies more, whose bounds meet the path's bounds but not the path.
void ForEachProxy(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to, const btVector3& min,
                  const btVector3& max, btBroadphaseRayCallback& callback);

// Whether a path is short enough to find its candidates by its bounds rather than by Bullet's
// ray walk.
bool IsShortPath(const btVector3& from, const btVector3& to);

// Where a query's candidates come from: Bullet's broadphase, or the static index when the
// query's layers hold nothing but static objects (it hands over the same proxies in the same order).
struct ProxySource {
    btDbvtBroadphase& broadphase;
    StaticIndex* statics = nullptr;
    std::uint32_t layers = 0;   // the query's, when statics is set

    void ForEach(const btVector3& from, const btVector3& to, const btVector3& min, const btVector3& max,
                 btBroadphaseRayCallback& callback) const;
    void ForEachOverlap(const btVector3& min, const btVector3& max, btBroadphaseAabbCallback& callback) const;
};

// btCollisionWorld::convexSweepTest of a sphere or capsule (no rotation along the way), with
// every box (an object's own shape or a compound's child) answered by CastAgainstBox.
void SweepTest(btCollisionWorld& world, const ProxySource& source, const btConvexShape& shape, const btTransform& from,
               const btTransform& to, btCollisionWorld::ConvexResultCallback& callback);

// btCollisionWorld::contactTest of a sphere `probe` (an object outside the world): the boxes it
// touches, their margin included, go to Touch in the order Bullet would report them; every
// other candidate object goes to Bullet's contactPairTest into `callback`.
class BoxContacts {
public:
    virtual ~BoxContacts() = default;
    virtual void Touch(const btCollisionObject& object, int child) = 0;   // child -1: the object's own box
};
void SphereContactTest(btCollisionWorld& world, const ProxySource& source, btCollisionObject& probe,
                       btCollisionWorld::ContactResultCallback& callback, BoxContacts& boxes);

} // namespace Engine::PhysicsDetail
