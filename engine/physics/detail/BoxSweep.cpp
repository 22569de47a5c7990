/*
 * Answers sphere and capsule sweeps, sphere contact queries and ray casts by measuring distances
 * to a core, a point or segment that is grown by a margin. A query builds bounds and a walker, a
 * ProxySource feeds the walker candidate objects, and the walker either solves boxes here or
 * passes the object to Bullet. Sweep hits from both routes meet in one callback, whose closest
 * fraction is the shared state that lets later candidates be dropped early. Contacts are split
 * instead: boxes solved here go to BoxContacts, the rest to Bullet's contact callback. The casts
 * work on the box without its margin and add the margins afterwards, so they give no answer once
 * the bare cores overlap.
 */
#include "engine/physics/detail/BoxSweep.h"

#include "engine/physics/detail/StaticIndex.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <array>

namespace Engine::PhysicsDetail {

namespace {

// Bullet's conservative advancement stops once the gap is below this, or after this many steps.
constexpr btScalar StopGap = 0.001f;
constexpr int MaxSteps = 64;
// Paths up to this long find their candidates by the bounds of the whole path, which is cheaper
// per tree node than Bullet's ray walk and, for a short path, visits about as many.
constexpr btScalar ShortPath = 2.0f;

// The closest points of a core and a box centred on the origin, in the box's frame.
struct Gap {
    btScalar distance = 0;     // between the core and the box, margins not taken off
    // At zero distance the two points coincide and give no direction, so callers test the distance
    // before dividing by it to get a normal.
    btVector3 onBox{0, 0, 0};
    btVector3 onCore{0, 0, 0};
};

// Gives the point of the box nearest to p, which is p itself when p lies inside. The half extents
// must not be negative, since std::clamp needs its low bound no greater than its high one.
btVector3 Clamp(const btVector3& p, const btVector3& half)
{
    return {std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
            std::clamp(p.z(), -half.z(), half.z())};
}

// Squared distance from a + t d to the box is convex and quadratic between the parameters where
// the segment crosses a face plane: the least of each piece's minimum is the segment's.
btScalar ClosestOnSegment(const btVector3& a, const btVector3& d, const btVector3& half)
{
    // Room for the start, two face planes on each of three axes, and the end: 1 + 6 + 1 = 8.
    std::array<btScalar, 8> cuts{};
    int count = 0;
    cuts[static_cast<std::size_t>(count++)] = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to this pair of planes never crosses them, and the division below
        // would be by zero.
        if (d[axis] == 0) {
            continue;
        }
        for (const btScalar plane : {-half[axis], half[axis]}) {
            const btScalar t = (plane - a[axis]) / d[axis];
            // Crossings at the very ends are left out because 0 and 1 are stored separately. Two
            // equal crossings inside just make a piece of zero length, which does no harm.
            if (t > 0 && t < 1) {
                int at = count++;   // kept in order as they come
                // Stopping at index 1 keeps the leading 0 in its place.
                for (; at > 1 && cuts[static_cast<std::size_t>(at - 1)] > t; --at) {
                    cuts[static_cast<std::size_t>(at)] = cuts[static_cast<std::size_t>(at - 1)];
                }
                cuts[static_cast<std::size_t>(at)] = t;
            }
        }
    }
    cuts[static_cast<std::size_t>(count++)] = 1;

    // Measures the true squared distance at t, so the candidates of different pieces are compared
    // on the same footing whatever quadratic they came from.
    auto squared = [&](btScalar t) { const btVector3 p = a + d * t; return (p - Clamp(p, half)).length2(); };
    btScalar bestT = 0;
    btScalar best = squared(0);
    for (int i = 0; i + 1 < count; ++i) {
        const btScalar t0 = cuts[static_cast<std::size_t>(i)];
        const btScalar t1 = cuts[static_cast<std::size_t>(i + 1)];
        // Which faces the piece lies outside of, from its middle; their terms make the quadratic.
        const btVector3 mid = a + d * ((t0 + t1) * 0.5f);
        btScalar slope = 0;
        btScalar curve = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // Within one piece an axis stays on one side of its planes, so the bound found at the
            // middle holds for the whole piece. An axis inside its planes adds nothing to the
            // distance.
            const btScalar bound = mid[axis] > half[axis] ? half[axis] : (mid[axis] < -half[axis] ? -half[axis] : mid[axis]);
            if (bound != mid[axis]) {
                // On the piece, half the derivative of the squared distance is slope + t * curve,
                // which is zero at t = -slope / curve. For a = (3, 0, 0), d = (-3, 3, 0) and half
                // extents of 1, the cuts are 0, 1/3, 2/3 and 1. The middle piece has slope -6 - 3
                // = -9 and curve 18, so t = 0.5, the point (1.5, 1.5, 0) and a squared distance of
                // 0.5.
                slope += d[axis] * (a[axis] - bound);
                curve += d[axis] * d[axis];
            }
        }
        // A zero curve means the distance does not change along the piece, so its start serves as
        // well as any other point.
        const btScalar t = curve > 0 ? std::clamp(-slope / curve, t0, t1) : t0;
        for (const btScalar candidate : {t, t1}) {
            const btScalar value = squared(candidate);
            // The strict comparison keeps the candidate found first on a tie, so for a segment
            // parallel to a face the result leans towards a.
            if (value < best) {
                best = value;
                bestT = candidate;
            }
        }
    }
    return bestT;
}

// Finds the nearest core point first and then clamps it to the box, which gives the matching box
// point. A segment of negligible length, such as a sphere's core, is treated as the point a.
Gap Measure(const btVector3& a, const btVector3& b, const btVector3& half)
{
    Gap gap;
    const btVector3 d = b - a;
    gap.onCore = d.fuzzyZero() ? a : a + d * ClosestOnSegment(a, d, half);
    gap.onBox = Clamp(gap.onCore, half);
    gap.distance = (gap.onCore - gap.onBox).length();
    return gap;
}

// Reports one child of a compound under its index, as Bullet's compound sweep does.
struct ChildResult final : btCollisionWorld::ConvexResultCallback {
    ChildResult(btCollisionWorld::ConvexResultCallback& user, int child) : user(user), child(child)
    {
        m_closestHitFraction = user.m_closestHitFraction;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        if (!result.m_localShapeInfo) {
            // The info lives on this call's stack, so the user's callback must copy the child
            // index if it needs it after returning. Info already present is left alone.
            result.m_localShapeInfo = &info;
        }
        const btScalar out = user.addSingleResult(result, normalInWorldSpace);
        m_closestHitFraction = user.m_closestHitFraction;
        return out;
    }
    btCollisionWorld::ConvexResultCallback& user;
    int child;
};

// Calls visit(leaf) for the leaves of a tree that meet `bounds`, in the order of Bullet's own
// walks (last pushed, first visited).
template <typename Visit>
void ForEachLeaf(const btDbvt& tree, const btDbvtVolume& bounds, Visit&& visit)
{
    // A fixed stack keeps the walk free of heap allocation. It holds nodes still to be tested, and
    // an empty tree leaves it empty.
    std::array<const btDbvtNode*, 128> stack{};
    std::size_t size = 0;
    if (tree.m_root) {
        stack[size++] = tree.m_root;
    }
    while (size > 0) {
        const btDbvtNode* node = stack[--size];
        if (!Intersect(node->volume, bounds)) {
            continue;
        }
        if (!node->isinternal()) {
            // The current node has already been popped, so room for its two children is enough to
            // go on.
            visit(node);
        } else if (size + 2 <= stack.size()) {
            stack[size++] = node->childs[0];
            stack[size++] = node->childs[1];
        } else {
            // Deeper than the stack: Bullet's own walk below this node.
            struct Leaves final : btDbvt::ICollide {
                explicit Leaves(Visit& v) : visit(v) {}
                void Process(const btDbvtNode* leaf) override { visit(leaf); }
                Visit& visit;
            } leaves(visit);
            // The node was on top of the stack, so walking its whole subtree now, before the
            // remaining entries, keeps the visiting order.
            tree.collideTV(node, bounds, leaves);
        }
    }
}

// Lives for one sweep and holds references to the caller's shape, core, transforms and callback,
// which must outlive it. Its base class fields serve Bullet's ray walk; the bounds walk in
// ForEachProxy only calls process.
class SweepWalker final : public btBroadphaseRayCallback {
public:
    SweepWalker(const btConvexShape& shape, const SweepCore& core, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& callback)
        : m_shape(shape), m_core(core), m_from(from), m_to(to), m_motion(to.getOrigin() - from.getOrigin()),
          m_callback(callback)
    {
        const btVector3 dir = m_motion.normalized();
        for (int a = 0; a < 3; ++a) {
            // A large finite number stands in for the inverse of zero, because an infinity
            // multiplied by zero in the ray-against-bounds test would give NaN.
            m_rayDirectionInverse[a] = dir[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[a];
            // The sign tells the ray walk which of the two planes on this axis is entered first.
            m_signs[a] = m_rayDirectionInverse[a] < 0;
        }
        // The unit direction dotted with the motion is the path's length: for a motion of (0, 3,
        // 4) it is 0.6 * 3 + 0.8 * 4 = 5.
        m_lambda_max = dir.dot(m_motion);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        // Nothing can beat a hit at fraction 0. The bounds walk in ForEachProxy ignores the
        // returned value, so this test has to come first on every call to save the remaining work.
        if (m_callback.m_closestHitFraction == 0) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!m_callback.needsCollision(object->getBroadphaseHandle())) {
            return true;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            Box(object, -1, *static_cast<const btBoxShape*>(shape), pose);
        } else if (shape->isCompound()) {
            Compound(object, *static_cast<const btCompoundShape*>(shape), pose);
        } else {
            // Shapes that are neither a box nor a compound use Bullet's own sweep, which reports
            // straight into the shared callback.
            btCollisionWorld::objectQuerySingle(&m_shape, m_from, m_to, object, shape, pose, m_callback, 0);
        }
        return true;
    }

private:
    void Box(const btCollisionObject* object, int child, const btBoxShape& box, const btTransform& pose)
    {
        BoxImpact impact;
        // An impact at exactly the closest fraction so far is dropped. Of two equal hits the one
        // visited first wins, which is why the order of the walks matters.
        if (!CastAgainstBox(m_core, m_motion, box, pose, impact) || impact.fraction >= m_callback.m_closestHitFraction) {
            return;
        }
        btCollisionWorld::LocalShapeInfo info{-1, child};
        // Child -1 means the object's own shape, which is reported with no shape info. The info is
        // on the stack and valid only during addSingleResult.
        btCollisionWorld::LocalConvexResult result(object, child >= 0 ? &info : nullptr, impact.normal, impact.point,
                                                   impact.fraction);
        // The flag says that the normal is already in world space, as CastAgainstBox returns it.
        m_callback.addSingleResult(result, true);
    }

    void Child(const btCollisionObject* object, const btCollisionObjectWrapper& parent, const btCompoundShape& compound,
               const btTransform& pose, int child)
    {
        const btCollisionShape* shape = compound.getChildShape(child);
        const btTransform childPose = pose * compound.getChildTransform(child);
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            Box(object, child, *static_cast<const btBoxShape*>(shape), childPose);
            return;
        }
        // Made anew for this child, so it picks up the closest fraction that earlier children have
        // left in the callback.
        ChildResult result(m_callback, child);
        const btCollisionObjectWrapper wrapper(&parent, shape, object, childPose, -1, child);
        btCollisionWorld::objectQuerySingleInternal(&m_shape, m_from, m_to, &wrapper, result, 0);
    }

    void Compound(const btCollisionObject* object, const btCompoundShape& compound, const btTransform& pose)
    {
        const btCollisionObjectWrapper parent(nullptr, &compound, object, pose, -1, -1);
        const btDbvt* tree = compound.getDynamicAabbTree();
        // Without a tree the children are tried in index order, with no test of their bounds
        // beforehand.
        if (!tree) {
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                Child(object, parent, compound, pose, i);
            }
            return;
        }
        // The swept bounds in the compound's frame, and the tree walked in Bullet's order.
        const btTransform inverse = pose.inverse();
        btVector3 min;
        btVector3 max;
        btVector3 toMin;
        btVector3 toMax;
        // The shape keeps its rotation along the way, so its bounds at the start and at the end,
        // merged, also hold it everywhere in between. A turning shape could swing outside them.
        m_shape.getAabb(inverse * m_from, min, max);
        m_shape.getAabb(inverse * m_to, toMin, toMax);
        min.setMin(toMin);
        max.setMax(toMax);
        // A leaf of the compound's tree stores the child's index as its data.
        ForEachLeaf(*tree, btDbvtVolume::FromMM(min, max),
                    [&](const btDbvtNode* leaf) { Child(object, parent, compound, pose, leaf->dataAsInt); });
    }

    const btConvexShape& m_shape;
    const SweepCore& m_core;
    const btTransform& m_from;
    const btTransform& m_to;
    btVector3 m_motion;
    btCollisionWorld::ConvexResultCallback& m_callback;
};

// A compound without children also gives true, and ContactWalker then finds no leaves to visit in
// it.
bool AllBoxes(const btCompoundShape& compound)
{
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            return false;
        }
    }
    return true;
}

// Compares squares to avoid a root, and exact contact counts as touching. With a radius of 0.5 and
// a margin of 0.04 the reach is 0.54, so a centre 0.5 from the bare box touches: 0.25 <= 0.2916. A
// centre inside the box has distance 0 and touches too.
bool Touches(const btVector3& center, btScalar radius, const btBoxShape& box, const btTransform& pose)
{
    const btVector3 local = pose.invXform(center);
    const btScalar reach = radius + box.getMargin();
    return (local - Clamp(local, box.getHalfExtentsWithoutMargin())).length2() <= reach * reach;
}

// The probe's centre and radius are read once at construction, so the probe must not move while
// the walk runs. Its shape must be a sphere, because the cast to btSphereShape is not checked.
class ContactWalker final : public btBroadphaseAabbCallback {
public:
    ContactWalker(btCollisionWorld& world, btCollisionObject& probe, btCollisionWorld::ContactResultCallback& callback,
                  BoxContacts& boxes)
        : m_world(world), m_probe(probe), m_callback(callback), m_boxes(boxes),
          m_center(probe.getWorldTransform().getOrigin()),
          m_radius(static_cast<const btSphereShape*>(probe.getCollisionShape())->getRadius())
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The probe is never tested against itself, should it turn up among the candidates.
        if (object == &m_probe || !m_callback.needsCollision(object->getBroadphaseHandle())) {
            return true;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (Touches(m_center, m_radius, *static_cast<const btBoxShape*>(shape), pose)) {
                m_boxes.Touch(*object, -1);
            }
            return true;
        }
        const auto* compound = shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr;
        // A compound is handled here only if it has a tree and holds nothing but boxes. Otherwise
        // the whole object goes to Bullet, so its contacts never arrive partly through m_boxes and
        // partly through m_callback.
        if (!compound || !compound->getDynamicAabbTree() || !AllBoxes(*compound)) {
            m_world.contactPairTest(&m_probe, object, m_callback);
            return true;
        }
        btVector3 min;
        btVector3 max;
        // The tree's bounds are in the compound's frame, so the probe's bounds are taken there as
        // well.
        m_probe.getCollisionShape()->getAabb(pose.inverse() * m_probe.getWorldTransform(), min, max);
        ForEachLeaf(*compound->getDynamicAabbTree(), btDbvtVolume::FromMM(min, max), [&](const btDbvtNode* leaf) {
            const int child = leaf->dataAsInt;
            if (Touches(m_center, m_radius, *static_cast<const btBoxShape*>(compound->getChildShape(child)),
                        pose * compound->getChildTransform(child))) {
                m_boxes.Touch(*object, child);
            }
        });
        return true;
    }

private:
    btCollisionWorld& m_world;
    btCollisionObject& m_probe;
    btCollisionWorld::ContactResultCallback& m_callback;
    BoxContacts& m_boxes;
    btVector3 m_center;
    btScalar m_radius;
};

// Bullet's GJK ray cast gives up after this many advances.
constexpr int MaxRaySteps = 32;

// Projects p onto the core's line and clamps to its ends. With a core from (0, 0, 0) to (0, 2, 0)
// and p = (1, 3, 0), the parameter 6 / 4 = 1.5 becomes 1, the far end.
btVector3 ClosestOnCore(const SweepCore& core, const btVector3& p)
{
    const btVector3 d = core.b - core.a;
    const btScalar length2 = d.length2();
    // A sphere's core has no length, and dividing by it would give NaN.
    if (!(length2 > 0)) {
        return core.a;
    }
    return core.a + d * std::clamp((p - core.a).dot(d) / length2, btScalar(0), btScalar(1));
}

// The least distance between the segments p + s u and q + t v (s, t in [0, 1]).
btScalar SegmentGap(const btVector3& p, const btVector3& u, const btVector3& q, const btVector3& v)
{
    const btVector3 w = p - q;
    const btScalar a = u.length2();
    const btScalar e = v.length2();
    const btScalar f = v.dot(w);
    btScalar s = 0;
    btScalar t = 0;
    // A segment of zero length is a point and has no parameter to solve for, so the three cases
    // with such a segment are taken apart before any division by a or e.
    if (!(a > 0) && !(e > 0)) {
        return w.length();
    }
    if (!(a > 0)) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = u.dot(w);
        if (!(e > 0)) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = u.dot(v);
            const btScalar denominator = a * e - b * b;
            // Parallel segments make the denominator zero. Any s then serves as a start, and t is
            // fitted to it below.
            s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
            // This is the best t for the chosen s. If it falls off the segment, t is set to that
            // end and s is solved again for it. With p = (0, 0, 0), u = (4, 0, 0), q = (1, 3, 0)
            // and v = (1, -1, 0), s is first 1 and t is 3; t becomes 1, s becomes (4 + 4) / 16 =
            // 0.5, and the distance is 2.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p + u * s) - (q + v * t)).length();
}

} // namespace

// Leaves core as it was when the shape is neither a sphere nor a capsule, so callers must check
// the result before using it.
bool RoundCore(const btCollisionShape& shape, const btTransform& pose, SweepCore& core)
{
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        core.a = core.b = pose.getOrigin();
        core.margin = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 up(0, 0, 0);
        // The half height reaches to the centres of the end caps and does not include them; the
        // radius, kept as the margin, adds them back.
        up[capsule.getUpAxis()] = capsule.getHalfHeight();
        core.a = pose * up;
        core.b = pose * -up;
        core.margin = capsule.getRadius();
        return true;
    }
    default:
        return false;
    }
}

bool CastRayAgainstRound(const btVector3& from, const btVector3& motion, const SweepCore& round, btScalar& fraction,
                         btVector3& normal)
{
    // Conservative advancement only ends within the stopping gap: a ray that never comes that
    // close misses.
    if (SegmentGap(from, motion, round.a, round.b - round.a) > round.margin + StopGap) {
        return false;
    }
    btScalar lambda = 0;
    btVector3 offset = from - ClosestOnCore(round, from);
    btScalar length = offset.length();
    // A ray that starts on the core itself has no direction to the surface to advance along.
    if (!(length > 0)) {
        return false;
    }
    btVector3 n = offset / length;
    btScalar dist = length - round.margin;
    for (int step = 1; dist > StopGap; ++step) {
        if (step > MaxRaySteps) {
            return false;
        }
        const btScalar last = lambda;
        // The dot product is negative while the ray approaches, so lambda grows. From (5, 0, 0)
        // along (-10, 0, 0) towards a sphere of radius 1 at the origin, the gap of 4 gives lambda
        // = 4 / 10 = 0.4, which lands on the surface in one step.
        lambda -= dist / motion.dot(n);
        // Covers a ray that ends before the surface, one that turns away, and a step too small to
        // change lambda. A zero dot product gives an infinite lambda and fails here too.
        if (lambda > 1 || lambda < 0 || lambda <= last) {
            return false;
        }
        const btVector3 p = from + motion * lambda;
        offset = p - ClosestOnCore(round, p);
        length = offset.length();
        if (!(length > 0)) {
            return false;
        }
        n = offset / length;
        dist = length - round.margin;
        if (dist < 0) {   // stepped inside: Bullet takes the step as the hit
            break;
        }
    }
    // Within the gap but outside the surface, a hit counts only while the ray still approaches.
    // After a step inside, the direction is not asked about.
    if (!(lambda > 0) || (dist >= 0 && n.dot(motion) >= 0)) {
        return false;   // started within the gap
    }
    fraction = lambda;
    normal = n;
    return true;
}

bool CastAgainstBox(const SweepCore& core, const btVector3& motion, const btBoxShape& box, const btTransform& pose,
                    BoxImpact& impact)
{
    const btMatrix3x3& basis = pose.getBasis();
    const btTransform inverse = pose.inverse();
    const btVector3 a = inverse * core.a;
    const btVector3 b = inverse * core.b;
    // A vector multiplied by a matrix from the right uses the transposed basis, which for a
    // rotation is its inverse, so this turns the world motion into the box's frame.
    const btVector3 approach = -(motion * basis);   // the box's velocity relative to the core, in its frame
    const btVector3 half = box.getHalfExtentsWithoutMargin();
    const btScalar margins = core.margin + box.getMargin();

    btScalar lambda = 0;
    Gap gap = Measure(a, b, half);
    if (!(gap.distance > 0)) {
        return false;   // the cores overlap at the start
    }
    btVector3 normal = (gap.onCore - gap.onBox) / gap.distance;
    btScalar dist = gap.distance - margins;
    // The dot product is the gap closed over the whole motion. Requiring a gap above StopGap here
    // also means that a reported fraction is greater than zero.
    if (approach.dot(normal) <= SIMD_EPSILON || !(dist > StopGap)) {
        return false;   // moving away, or touching at the start
    }
    for (int step = 0; dist > StopGap; ++step) {
        const btScalar speed = approach.dot(normal);
        if (speed <= SIMD_EPSILON || step >= MaxSteps) {
            return false;
        }
        // Both shapes are convex, so the gap cannot close faster than the speed along the current
        // normal, and this step cannot carry the core past first contact. A gap of 3 at a speed of
        // 10 advances the fraction by 0.3.
        const btScalar next = lambda + dist / speed;
        // Fails when contact would come after the end of the motion, or when rounding leaves the
        // fraction where it was.
        if (next > 1 || next <= lambda) {
            return false;
        }
        lambda = next;
        // Taken from the start each time and not added up step by step, so rounding errors do not
        // pile up.
        const btVector3 offset = -approach * lambda;   // the core's travel so far, in the box's frame
        gap = Measure(a + offset, b + offset, half);
        if (!(gap.distance > 0)) {
            return false;
        }
        normal = (gap.onCore - gap.onBox) / gap.distance;
        dist = gap.distance - margins;
    }
    impact.fraction = lambda;
    impact.normal = basis * normal;
    // onBox lies on the box without its margin, so it is moved out along the normal by that margin
    // to reach the real surface. The sum is in the box's frame until pose is applied.
    impact.point = pose * (gap.onBox + normal * box.getMargin());
    return true;
}

// With a core margin of 0.5, a box margin of 0.04 and a core distance of 0.3, the depth is 0.24;
// at a distance of 1 it is -0.46, a gap.
bool DepthInBox(const SweepCore& core, const btBoxShape& box, const btTransform& pose, btVector3& normal, btScalar& depth)
{
    const btTransform inverse = pose.inverse();
    const Gap gap = Measure(inverse * core.a, inverse * core.b, box.getHalfExtentsWithoutMargin());
    if (!(gap.distance > 0)) {
        return false;
    }
    normal = pose.getBasis() * ((gap.onCore - gap.onBox) / gap.distance);
    depth = core.margin + box.getMargin() - gap.distance;
    return true;
}

void ForEachProxy(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to, const btVector3& min,
                  const btVector3& max, btBroadphaseRayCallback& callback)
{
    if (!IsShortPath(from, to)) {
        broadphase.rayTest(from, to, callback, min, max);
        return;
    }
    // The bounds are given about a moving point, so they are placed at both ends of the path and
    // merged to cover the way between.
    btVector3 low = from + min;
    btVector3 high = from + max;
    low.setMin(to + min);
    high.setMax(to + max);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
    for (const btDbvt& set : broadphase.m_sets) {   // moving proxies first, then the fixed ones, as Bullet does
        ForEachLeaf(set, bounds, [&](const btDbvtNode* leaf) { callback.process(static_cast<const btBroadphaseProxy*>(leaf->data)); });
    }
}

// Comparing squares avoids a root. A path of exactly ShortPath counts as short, and so does one of
// zero length.
bool IsShortPath(const btVector3& from, const btVector3& to) { return (to - from).length2() <= ShortPath * ShortPath; }

void ProxySource::ForEach(const btVector3& from, const btVector3& to, const btVector3& min, const btVector3& max,
                          btBroadphaseRayCallback& callback) const
{
    // When statics is set it is the only source, and the broadphase is not walked at all.
    if (statics) {
        statics->ForEachProxy(layers, from, to, min, max, callback);
    } else {
        ForEachProxy(broadphase, from, to, min, max, callback);
    }
}

void ProxySource::ForEachOverlap(const btVector3& min, const btVector3& max, btBroadphaseAabbCallback& callback) const
{
    if (statics) {
        statics->ForEachOverlap(layers, min, max, callback);
    } else {
        broadphase.aabbTest(min, max, callback);
    }
}

void SweepTest(btCollisionWorld& world, const ProxySource& source, const btConvexShape& shape, const btTransform& from,
               const btTransform& to, btCollisionWorld::ConvexResultCallback& callback)
{
    SweepCore core;
    core.margin = shape.getMargin();
    core.a = core.b = from.getOrigin();
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 up(0, 0, 0);
        up[capsule.getUpAxis()] = capsule.getHalfHeight();
        core.a = from * up;
        core.b = from * -up;
    } else if (shape.getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        // Any other shape leaves the whole query to Bullet, which searches the world itself, so
        // source plays no part here.
        world.convexSweepTest(&shape, from, to, callback);
        return;
    }
    // The cast shape's bounds along the way, as Bullet takes them.
    btVector3 linear;
    btVector3 angular;
    // Only the angular part is used below; the travel from start to end is added by the candidate
    // search.
    btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
    btTransform rotation;
    rotation.setIdentity();
    rotation.setRotation(from.getRotation());
    btVector3 min;
    btVector3 max;
    // Zero linear velocity and a transform without translation give bounds about the origin, the
    // form that ProxySource::ForEach expects with its from and to points.
    shape.calculateTemporalAabb(rotation, btVector3(0, 0, 0), angular, 1, min, max);
    SweepWalker walker(shape, core, from, to, callback);
    source.ForEach(from.getOrigin(), to.getOrigin(), min, max, walker);
}

// The probe must carry a sphere shape, as ContactWalker relies on it. Results arrive through
// callback and boxes before this returns, and neither is kept afterwards.
void SphereContactTest(btCollisionWorld& world, const ProxySource& source, btCollisionObject& probe,
                       btCollisionWorld::ContactResultCallback& callback, BoxContacts& boxes)
{
    btVector3 min;
    btVector3 max;
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), min, max);
    ContactWalker walker(world, probe, callback, boxes);
    source.ForEachOverlap(min, max, walker);
}

} // namespace Engine::PhysicsDetail
