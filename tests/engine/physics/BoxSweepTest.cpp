// Sphere and capsule queries against boxes answer as Bullet's general routines do: sweeps as its
// convex sweep (the same hit or miss, distance, point and normal), whether the box is a collider
// of its own, a child of a static batch or part of a kinematic body; sphere overlaps as its
// contact test; the way out of a box as its EPA. Rays against boxes, capsules and spheres find
// what Bullet's ray test finds.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

using namespace Engine;

namespace {

// A bare Bullet collision world, for the reference answers.
struct BulletReference {
    // The order of the members matters: the dispatcher points to the configuration and the world
    // to all three, so the world is built last and destroyed first. Its destructor still visits
    // the objects in it, so callers remove theirs before those go away.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

// One sweep against one box. Only the shapes and the motion are given, with no expected result:
// the answer comes from running Bullet on the same numbers.
struct Case {
    const char* name;
    Vec3 boxCenter;
    Vec3 boxSize;
    Vec3 boxEuler;   // degrees
    float radius;
    Vec3 start;      // the sphere's centre, or the capsule's middle
    Vec3 axis{0.0f}; // capsule: from its middle to one end sphere's centre; zero: a sphere
    Vec3 direction;
    float maxDistance;
    bool onePoint = true;   // false: the shapes meet along a line, any point on it will do
};

// Bullet's own sweep of the same shapes, with the engine's rule that what the shape starts in is
// not a hit.
struct Reference {
    // The other fields mean something only when hit is true. After a miss the distance is the full
    // length of the sweep, and point and normal were never set by Bullet.
    bool hit = false;
    float distance = 0;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

// Builds a world with just the case's box, sweeps the round shape through it and turns Bullet's
// fraction into metres.
Reference BulletSweep(const Case& c)
{
    struct Closest final : btCollisionWorld::ClosestConvexResultCallback {
        // The end points handed to the base class can be zero, because it takes the hit point from
        // the result and not from them.
        Closest() : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)) {}
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool world) override
        {
            // A hit at the very start of the sweep is dropped. Returning the closest fraction so
            // far leaves the search as it was, so a later hit can still count. For a sweep of 3 m
            // the limit is 3 micrometres.
            return result.m_hitFraction <= 1e-6f ? m_closestHitFraction : ClosestConvexResultCallback::addSingleResult(result, world);
        }
    };
    BulletReference reference;
    btCollisionWorld& world = reference.world;
    // Bullet takes half extents, the engine full sizes.
    btBoxShape box(btVector3(c.boxSize.x, c.boxSize.y, c.boxSize.z) * 0.5f);
    btCollisionObject object;
    object.setCollisionShape(&box);
    const Quat rotation = Math::Euler(c.boxEuler.x, c.boxEuler.y, c.boxEuler.z);
    // Bullet's quaternion takes w last, while the engine's Quat constructor takes it first.
    object.setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                         btVector3(c.boxCenter.x, c.boxCenter.y, c.boxCenter.z)));
    world.addCollisionObject(&object);

    const float half = Math::Magnitude(c.axis);
    // A capsule in Bullet stands along y, so it is turned from there onto the axis. A sphere has a
    // zero axis, which must not be divided by.
    const Quat turn = half > 0 ? Math::FromToRotation(Vec3(0, 1, 0), c.axis / half) : Quat(1, 0, 0, 0);
    std::unique_ptr<btConvexShape> shape;
    if (half > 0) {
        // Bullet's height is the distance between the centres of the end spheres. An axis of (0,
        // 0.5, 0) with radius 0.3 gives a height of 1 and a capsule 1.6 long.
        shape = std::make_unique<btCapsuleShape>(c.radius, 2 * half);
    } else {
        shape = std::make_unique<btSphereShape>(c.radius);
    }
    // The direction need not have unit length in the table. Normalizing it makes the sweep exactly
    // maxDistance long, on which the conversion of the fraction below relies.
    const Vec3 end = c.start + Math::Normalized(c.direction) * c.maxDistance;
    const btQuaternion q(turn.x, turn.y, turn.z, turn.w);
    Closest result;
    // Both poses have the same rotation, so the shape slides without turning.
    world.convexSweepTest(shape.get(), btTransform(q, btVector3(c.start.x, c.start.y, c.start.z)),
                          btTransform(q, btVector3(end.x, end.y, end.z)), result);
    // The object is destroyed before the world on return, so it has to leave the world first.
    world.removeCollisionObject(&object);
    Reference out;
    out.hit = result.hasHit();
    // For the first case the sphere drops from y 2 to 0.75, where it meets the top at 0.5. That is
    // 1.25 of 3 m, a fraction of about 0.417.
    out.distance = result.m_closestHitFraction * c.maxDistance;
    out.point = Vec3(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
    out.normal = Vec3(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
    return out;
}

// How the engine holds the box. The geometry is the same in each, so the answers must be too,
// whichever way a query takes to reach it.
enum class Holder { OwnObject, StaticBatch, KinematicBody };

// Sets up the box in the engine, runs the cast that fits the case's shape and compares it with
// BulletSweep. A fatal failure here returns from this function alone, so the caller's other cases
// still run.
void ExpectSameAsBullet(const Case& c, Holder holder)
{
    World world;
    PhysicsWorld physics(world);
    physics.SetStaticBatching(holder == Holder::StaticBatch);
    // A far box shares the batch, so that the case's box is one child among others.
    world.CreateObject("Far").AddComponent<BoxCollider>().GetTransform().SetPosition({30, 0, 0});
    SceneObject& object = world.CreateObject("Box");
    object.GetTransform().SetPosition(c.boxCenter);
    object.GetTransform().SetRotation(Math::Euler(c.boxEuler.x, c.boxEuler.y, c.boxEuler.z));
    if (holder == Holder::KinematicBody) {
        // The body is there before the collider is added, and kinematic, so the box belongs to it
        // and stays where it was put.
        object.AddComponent<PhysicsBody>().SetKinematic(true);
    }
    auto& box = object.AddComponent<BoxCollider>();
    box.SetSize(c.boxSize);
    // The sizes and poses are set before this and the casts run after it.
    physics.SyncTransforms();

    RaycastHit hit;
    // CapsuleCast takes the centres of the two end spheres, which lie one axis to either side of
    // the middle.
    const bool found = Math::Magnitude(c.axis) > 0
                           ? physics.CapsuleCast(c.start + c.axis, c.start - c.axis, c.radius, c.direction, hit,
                                                 c.maxDistance, LayerMask::All)
                           : physics.SphereCast(c.start, c.radius, c.direction, hit, c.maxDistance, LayerMask::All);
    const Reference expected = BulletSweep(c);
    ASSERT_EQ(found, expected.hit);
    if (!found) {
        return;
    }
    // In a batch the hit has to name the child's own collider, neither the batch nor the far box.
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, expected.distance, 1e-4f);
    // The distance between two unit vectors is close to the angle between them in radians, so 1e-3
    // is about 0.06 degrees.
    EXPECT_NEAR(Math::Distance(hit.normal, expected.normal), 0.0f, 1e-3f);
    if (c.onePoint) {
        EXPECT_NEAR(Math::Distance(hit.point, expected.point), 0.0f, 1e-4f);
    } else {
        // On the same plane through Bullet's point.
        EXPECT_NEAR(Math::Dot(hit.point - expected.point, expected.normal), 0.0f, 1e-4f);
    }
}

TEST(BoxSweep, MatchesBulletsConvexSweep)
{
    const Vec3 down(0, -1, 0);
    const Vec3 unit(1.0f);
    // Several cases sit just on one side of a limit. The sphere that stops short has 2 - 0.25 -
    // 0.5 = 1.25 m to go and travels 1.2. The one that grazes the edge is 0.24 beside the box with
    // a radius of 0.25, while the one that passes is 0.3 away. The starts inside or touching cover
    // the rule that what a shape starts in is no hit.
    const Case cases[] = {
        {"onto the top face", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0.1f, 2, -0.2f}, {}, down, 3},
        {"stops short of it", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0, 2, 0}, {}, down, 1.2f},
        {"passes beside it", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0.8f, 2, 0}, {}, down, 3},
        {"onto an edge", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0.6f, 2, 0}, {}, down, 3},
        {"grazing an edge", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0.74f, 2, 0}, {}, down, 3},
        {"onto a corner", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0.6f, 2, 0.65f}, {}, down, 3},
        {"slanting at a corner", {0, 0, 0}, unit, {0, 0, 0}, 0.2f, {-2, 1.5f, -1.8f}, {}, {1, -0.7f, 0.9f}, 5},
        {"along a face, clear of it", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {-2, 0.8f, 0}, {}, {1, 0, 0}, 4},
        {"starting inside", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0, 0.3f, 0}, {}, down, 3},
        {"starting touching, moving off", {0, 0, 0}, unit, {0, 0, 0}, 0.25f, {0, 0.75f, 0}, {}, {0, 1, 0}, 3},
        {"a turned box", {1, 0, 2}, {2, 0.6f, 1.4f}, {20, 35, -15}, 0.3f, {-1, 1.2f, 0}, {}, {1, -0.4f, 1}, 5},
        {"down onto a ramp", {0, 0.4f, 0}, {3, 0.5f, 5}, {-12, 0, 0}, 0.24f, {0.5f, 2.5f, 1.5f}, {}, down, 3},
        {"up a ramp's foot", {0, 0.4f, 0}, {3, 0.5f, 5}, {-12, 0, 0}, 0.24f, {0.2f, 0.35f, 4.5f}, {}, {0, 0, -1}, 3},
        {"capsule upright onto a face", {0, 0, 0}, unit, {0, 0, 0}, 0.3f, {0, 2, 0}, {0, 0.5f, 0}, down, 3},
        {"capsule lying onto a face", {0, 0, 0}, {3, 1, 3}, {0, 0, 0}, 0.3f, {0, 2, 0}, {0.6f, 0, 0}, down, 3, false},
        {"capsule tilted onto an edge", {0, 0, 0}, unit, {0, 0, 0}, 0.2f, {0.7f, 2, 0}, {0.3f, 0.4f, 0.1f}, down, 3},
        {"capsule into a turned box", {0, 0, 0}, {1, 2, 1}, {0, 30, 10}, 0.25f, {-3, 0.2f, 0.3f}, {0, 0.6f, 0}, {1, 0, 0}, 5},
        {"capsule into a wall, side on", {0, 0, 2}, {4, 3, 0.5f}, {0, 0, 0}, 0.3f, {0, 0.5f, 0}, {0, 0.6f, 0}, {0, 0, 1}, 3, false},
        {"capsule starting inside", {0, 0, 0}, unit, {0, 0, 0}, 0.3f, {0, 0.9f, 0}, {0, 0.5f, 0}, down, 3},
    };
    for (const Holder holder : {Holder::OwnObject, Holder::StaticBatch, Holder::KinematicBody}) {
        for (const Case& c : cases) {
            // The holder is printed as its number: 0 for an own object, 1 for the static batch and
            // 2 for the kinematic body.
            SCOPED_TRACE(testing::Message() << c.name << ", holder " << static_cast<int>(holder));
            ExpectSameAsBullet(c, holder);
        }
    }
}

// A floor, a crate on it, a turned block and a ramp; spheres about them list the boxes they touch
// as Bullet's contact test of the same sphere does.
TEST(BoxSweep, SphereOverlapsListWhatBulletsContactTestFinds)
{
    struct Box {
        Vec3 center;
        Vec3 size;
        Vec3 euler;
    };
    // A box's place in this table is its identity in the whole test: the user index in Bullet and
    // the index into colliders both follow it.
    const Box boxes[] = {
        {{0, -0.5f, 0}, {10, 1, 10}, {0, 0, 0}},
        {{2, 0.5f, 0}, {1, 1, 1}, {0, 0, 0}},
        {{-2, 0.6f, 1}, {1.5f, 1.2f, 0.6f}, {10, 40, 5}},
        {{0, 0.4f, -3}, {3, 0.5f, 5}, {-12, 0, 0}},
    };
    struct Probe {
        const char* name;
        Vec3 center;
        float radius;
    };
    // The probe short of the crate's edge is 0.19 away in x and in y, less than its radius of
    // 0.24, but 0.27 away along the diagonal. A test against bounds alone would list the crate
    // there. The first probe sinks 1 cm into the floor.
    const Probe probes[] = {
        {"standing on the floor", {0, 0.9f, 0}, 0.91f},
        {"clear above the floor", {0, 1.5f, 0}, 0.5f},
        {"against the crate's side", {3.2f, 0.6f, 0}, 0.25f},
        {"just short of the crate's edge", {2.5f + 0.19f, 1.0f + 0.19f, 0}, 0.24f},
        {"inside the crate", {2, 0.5f, 0}, 0.1f},
        {"by the turned block", {-2.6f, 0.8f, 1.6f}, 0.4f},
        {"over the ramp and the floor", {0.5f, 0.9f, -4.5f}, 0.9f},
    };

    // The reference world outlives both passes of the loop, while the engine's world is built anew
    // for each.
    BulletReference bullet;
    btCollisionWorld& reference = bullet.world;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const Holder holder : {Holder::OwnObject, Holder::StaticBatch}) {
        World world;
        PhysicsWorld physics(world);
        physics.SetStaticBatching(holder == Holder::StaticBatch);
        std::vector<const Collider*> colliders;
        for (const Box& b : boxes) {
            SceneObject& o = world.CreateObject("Box");
            o.GetTransform().SetPosition(b.center);
            o.GetTransform().SetRotation(Math::Euler(b.euler.x, b.euler.y, b.euler.z));
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize(b.size);
            colliders.push_back(&box);
            // The reference boxes are added in the first pass only. A second set would overlap the
            // first and report indices from 4 up, which no collider has.
            if (holder == Holder::OwnObject) {
                const Quat q = Math::Euler(b.euler.x, b.euler.y, b.euler.z);
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
                objects.push_back(std::make_unique<btCollisionObject>());
                objects.back()->setCollisionShape(shapes.back().get());
                objects.back()->setWorldTransform(
                    btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.center.x, b.center.y, b.center.z)));
                objects.back()->setUserIndex(static_cast<int>(objects.size() - 1));
                reference.addCollisionObject(objects.back().get());
            }
        }
        physics.SyncTransforms();
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << p.name << ", holder " << static_cast<int>(holder));
            // Gathers the indices of the boxes that the probe touches, each of them once.
            struct Touched final : btCollisionWorld::ContactResultCallback {
                std::vector<int> boxes;
                btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                         const btCollisionObjectWrapper* b, int, int) override
                {
                    // The probe may come as either of the two objects. Its index is -1 and those
                    // of the boxes start at 0, so the larger one is the box's.
                    const int index = std::max(a->getCollisionObject()->getUserIndex(), b->getCollisionObject()->getUserIndex());
                    // Bullet also reports points that are still a little apart, with a positive
                    // distance, and may give several points for one pair.
                    if (point.getDistance() <= 0 && std::find(boxes.begin(), boxes.end(), index) == boxes.end()) {
                        boxes.push_back(index);
                    }
                    return 0;
                }
            } expected;
            btSphereShape sphere(p.radius);
            btCollisionObject probe;
            probe.setCollisionShape(&sphere);
            probe.setUserIndex(-1);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.center.x, p.center.y, p.center.z)));
            // The probe is tested without being added to the world, so it needs no removal and
            // never meets the next probe.
            reference.contactTest(&probe, expected);

            // Eight slots are more than the four boxes, so the result can't be cut short.
            std::array<Collider*, 8> found{};
            const int count = physics.OverlapSphereNonAlloc(p.center, p.radius, found, LayerMask::All);
            std::vector<int> touched;
            for (int i = 0; i < count; ++i) {
                // A collider that isn't in the list gives index 4, one past the last box, and so
                // fails the comparison.
                touched.push_back(static_cast<int>(std::find(colliders.begin(), colliders.end(), found[static_cast<std::size_t>(i)]) -
                                                   colliders.begin()));
            }
            // The lists are compared as sets, since neither side's order is part of what is
            // tested.
            std::sort(touched.begin(), touched.end());
            std::sort(expected.boxes.begin(), expected.boxes.end());
            EXPECT_EQ(touched, expected.boxes);
        }
    }
    // The objects are declared after the world and so destroyed before it. They have to be taken
    // out while they still exist.
    for (auto& object : objects) {
        reference.removeCollisionObject(object.get());
    }
}

// The way a capsule or sphere has to go to leave a box, against EPA's answer for the same shapes
// (A is the round shape unless it is the box).
TEST(BoxSweep, PenetrationOutOfABoxMatchesEpa)
{
    struct Case {
        const char* name;
        Vec3 size;       // the box's, at the origin, turned by euler
        Vec3 euler;
        float radius;
        float height;    // 0: a sphere
        Vec3 at;         // the round shape's centre
        bool boxFirst;
    };
    // The capsule sunk into the floor ends at 1.38 - 0.9 = 0.48, 2 cm below the top at 0.5. The
    // one apart by a hair ends at 0.5001 and must not count as overlapping. The sphere over the
    // box reaches down to 0.4, so the box has to go 0.1 downwards.
    const Case cases[] = {
        {"capsule sunk into a floor", {10, 1, 10}, {0, 0, 0}, 0.3f, 1.8f, {0, 1.38f, 0}, false},
        {"capsule against a wall", {0.5f, 3, 4}, {0, 0, 0}, 0.3f, 1.8f, {0.5f, 0, 0.3f}, false},
        {"capsule at a turned block's edge", {1, 1, 1}, {0, 45, 0}, 0.3f, 1.8f, {0.8f, 1.2f, 0}, false},
        {"capsule on a ramp", {3, 0.5f, 5}, {-12, 0, 0}, 0.3f, 1.8f, {0, 1.1f, 0.5f}, false},
        {"sphere at a corner", {1, 1, 1}, {0, 0, 0}, 0.4f, 0, {0.7f, 0.7f, 0.7f}, false},
        {"box pushed off a sphere", {1, 1, 1}, {0, 0, 0}, 0.4f, 0, {0, 0.8f, 0}, true},
        {"apart by a hair", {1, 1, 1}, {0, 0, 0}, 0.3f, 1.8f, {0, 1.4001f, 0}, false},
    };
    World world;
    PhysicsWorld physics(world);
    SceneObject& boxObject = world.CreateObject("Box");
    auto& box = boxObject.AddComponent<BoxCollider>();
    SceneObject& roundObject = world.CreateObject("Round");
    // Both round colliders sit on one object and are resized for each case. Their transforms are
    // never set, because ComputePenetration is given the poses as arguments.
    auto& capsule = roundObject.AddComponent<CapsuleCollider>();
    auto& sphere = roundObject.AddComponent<SphereCollider>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.SetSize(c.size);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        sphere.SetRadius(c.radius);
        // A height of 0 picks the sphere. The cast gives both branches a common type, which two
        // sibling classes would not have on their own.
        const Collider& round = c.height > 0 ? static_cast<const Collider&>(capsule) : sphere;
        const Quat turn = Math::Euler(c.euler.x, c.euler.y, c.euler.z);
        const Quat none(1, 0, 0, 0);
        Vec3 direction;
        float distance = 0;
        // The direction is the way the first shape has to move, so putting the box first turns it
        // around. The call to Bullet below keeps the same order.
        const bool overlaps = c.boxFirst
                                  ? PhysicsWorld::ComputePenetration(box, Vec3(0), turn, round, c.at, none, direction, distance)
                                  : PhysicsWorld::ComputePenetration(round, c.at, none, box, Vec3(0), turn, direction, distance);

        btBoxShape bulletBox(btVector3(c.size.x, c.size.y, c.size.z) * 0.5f);
        // Bullet's height leaves out the two caps: 1.8 - 0.6 = 1.2. The capsule is built for the
        // sphere cases too, where 0 - 0.8 would be negative without the clamp.
        btCapsuleShape bulletCapsule(c.radius, std::max(c.height - 2 * c.radius, 0.0f));
        btSphereShape bulletSphere(c.radius);
        const btConvexShape* roundShape = c.height > 0 ? static_cast<const btConvexShape*>(&bulletCapsule) : &bulletSphere;
        const btTransform boxPose(btQuaternion(turn.x, turn.y, turn.z, turn.w), btVector3(0, 0, 0));
        const btTransform roundPose(btQuaternion::getIdentity(), btVector3(c.at.x, c.at.y, c.at.z));
        btGjkEpaSolver2::sResults result;
        const bool bulletOverlaps =
            c.boxFirst ? btGjkEpaSolver2::Penetration(&bulletBox, boxPose, roundShape, roundPose, btVector3(0, 1, 0), result)
                       : btGjkEpaSolver2::Penetration(roundShape, roundPose, &bulletBox, boxPose, btVector3(0, 1, 0), result);
        // Bullet gives the depth of an overlap as a negative distance. Shapes that merely touch,
        // within a millionth, count as apart.
        const bool expected = bulletOverlaps && result.distance < -1e-6f;
        ASSERT_EQ(overlaps, expected);
        if (!expected) {
            continue;
        }
        // EPA builds the rounded edges of a box's margin out of flat faces: its way out there is
        // good to about a degree.
        const btVector3 normal = result.normal.normalized();
        // The sign is flipped because the engine reports the depth as a positive distance.
        EXPECT_NEAR(distance, -result.distance, 2e-4f);
        EXPECT_NEAR(Math::Distance(direction, Vec3(normal.x(), normal.y(), normal.z())), 0.0f, 0.03f);
    }

    // At a corner the way out runs from the corner's rounding centre to the sphere's.
    box.SetSize(Vec3(1));
    // Symmetric on purpose: the exact answer is known here, so the engine can be held to 1e-5
    // rather than to EPA's coarser result.
    sphere.SetRadius(0.4f);
    Vec3 direction;
    float distance = 0;
    ASSERT_TRUE(PhysicsWorld::ComputePenetration(sphere, Vec3(0.7f), Quat(1, 0, 0, 0), box, Vec3(0), Quat(1, 0, 0, 0),
                                                 direction, distance));
    EXPECT_NEAR(Math::Distance(direction, Math::Normalized(Vec3(1))), 0.0f, 1e-5f);
    // With the margin of 0.04 the rounding centre is at 0.46 on each axis, 0.24 from the sphere's
    // 0.7, or 0.4157 in a straight line. The two radii add up to 0.44, so the depth is about
    // 0.0243.
    EXPECT_NEAR(distance, 0.4f + 0.04f - std::sqrt(3.0f) * 0.24f, 1e-5f);   // Bullet's 0.04 margin
}

} // namespace


// A floor, a crate, a standing capsule (a character), a tilted capsule and a sphere on a kinematic
// body (its bones): rays through them find what Bullet's own (GJK) ray test of the same shapes finds,
// the closest hit and every hit, with the engine's rule that a ray does not hit what it starts in.
TEST(BoxSweep, RaysHitWhatBulletsRayTestHits)
{
    enum class Kind { Box, Capsule, Sphere };
    struct Shape {
        Kind kind;
        Vec3 center;
        Vec3 euler;
        Vec3 size;   // box: its size; capsule: radius, height; sphere: radius
        bool onBody;
    };
    // As in the overlap test, the position in this table ties the Bullet object to the engine's
    // collider. The last two hang on the kinematic body and the others stand alone.
    const Shape shapes[] = {
        {Kind::Box, {0, -0.5f, 0}, {0, 0, 0}, {20, 1, 20}, false},
        {Kind::Box, {-3, 0.5f, 4}, {0, 30, 0}, {1, 1, 1}, false},
        {Kind::Capsule, {0, 0.9f, 5}, {0, 0, 0}, {0.3f, 1.8f, 0}, false},
        {Kind::Capsule, {2, 1.2f, 5}, {0, 20, 70}, {0.12f, 0.6f, 0}, true},
        {Kind::Sphere, {2, 1.7f, 5.2f}, {0, 0, 0}, {0.15f, 0, 0}, true},
    };
    struct Ray {
        const char* name;
        Vec3 from;
        Vec3 direction;
        float maxDistance;
    };
    // The capsule's side is at z 5 - 0.3 = 4.7, so a ray of 4.6 from z 0 stops short of it. At x
    // 0.299 the ray still cuts the capsule, in a chord about 5 cm long, and at 0.31 it goes by.
    // The ray that starts inside must not report the capsule.
    const Ray rays[] = {
        {"into the capsule's side", {0, 1, 0}, {0, 0, 1}, 20},
        {"onto its top cap", {0.1f, 4, 5.05f}, {0, -1, 0}, 10},
        {"grazing its side", {0.299f, 1, 0}, {0, 0, 1}, 20},
        {"past its side", {0.31f, 1, 0}, {0, 0, 1}, 20},
        {"stopping short of it", {0, 1, 0}, {0, 0, 1}, 4.6f},
        {"out of it from inside", {0, 1, 5}, {0, 0, 1}, 20},
        {"slanting down through it to the floor", {-1, 2.5f, 2}, {0.3f, -0.5f, 1}, 20},
        {"into the tilted bone", {2, 1.2f, 0}, {0, 0, 1}, 20},
        {"into the sphere", {2, 1.75f, 0}, {0, 0, 1}, 20},
        {"along the bones", {-2, 1.25f, 5.05f}, {1, 0.05f, 0}, 20},
        {"across everything", {-4, 1.2f, 5.1f}, {1, 0, 0.02f}, 20},
        {"over the crate onto the floor", {-3, 3, 2}, {0, -1, 0.9f}, 20},
        {"away from everything", {0, 3, 0}, {0, 1, 0}, 20},
    };

    World world;
    PhysicsWorld physics(world);
    BulletReference bullet;
    btCollisionWorld& reference = bullet.world;
    std::vector<std::unique_ptr<btCollisionShape>> bulletShapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<const Collider*> colliders;
    SceneObject& body = world.CreateObject("Body");
    body.AddComponent<PhysicsBody>().SetKinematic(true);
    for (const Shape& s : shapes) {
        SceneObject& o = world.CreateObject("Shape");
        if (s.onBody) {
            // Parented before the pose is set, because the pose that follows is the one that
            // Bullet's object gets as well.
            o.GetTransform().SetParent(&body.GetTransform());
        }
        const Quat rotation = Math::Euler(s.euler.x, s.euler.y, s.euler.z);
        o.GetTransform().SetPosition(s.center);
        o.GetTransform().SetRotation(rotation);
        switch (s.kind) {
        case Kind::Box: {
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize(s.size);
            colliders.push_back(&box);
            bulletShapes.push_back(std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f));
            break;
        }
        case Kind::Capsule: {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(s.size.x);
            capsule.SetHeight(s.size.y);
            colliders.push_back(&capsule);
            // The table holds the full height as the engine takes it. Bullet wants the part
            // between the caps, 1.2 for the standing capsule and 0.36 for the tilted one.
            bulletShapes.push_back(std::make_unique<btCapsuleShape>(s.size.x, s.size.y - 2 * s.size.x));
            break;
        }
        case Kind::Sphere: {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.SetRadius(s.size.x);
            colliders.push_back(&sphere);
            bulletShapes.push_back(std::make_unique<btSphereShape>(s.size.x));
            break;
        }
        }
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(bulletShapes.back().get());
        objects.back()->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                                      btVector3(s.center.x, s.center.y, s.center.z)));
        // Objects and colliders grow together, one per shape, so this index finds the matching
        // collider for a hit.
        objects.back()->setUserIndex(static_cast<int>(objects.size() - 1));
        reference.addCollisionObject(objects.back().get());
    }
    physics.SyncTransforms();

    struct Expected {
        int index;
        float distance;
        Vec3 normal;
    };
    // Bullet's ray test of a box stops within a millimetre of it; the engine's is exact there.
    auto tolerance = [&](int index) { return shapes[index].kind == Kind::Box ? 2e-3f : 1e-5f; };
    for (const Ray& r : rays) {
        SCOPED_TRACE(r.name);
        // A unit direction makes the ray exactly maxDistance long, so Bullet's fraction times that
        // length is the distance the engine reports.
        const Vec3 dir = Math::Normalized(r.direction);
        const Vec3 to = r.from + dir * r.maxDistance;
        // Keeps every hit and not just the nearest, so that one Bullet ray serves both the
        // closest-hit and the all-hits comparison.
        struct All final : btCollisionWorld::RayResultCallback {
            std::vector<Expected> hits;
            float length = 0;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
            {
                if (result.m_hitFraction > 0) {   // what the ray starts in is no hit
                    // For convex shapes like these Bullet hands over the normal in world space in
                    // spite of the field's name, so it isn't rotated by the object's pose.
                    const btVector3 n = result.m_hitNormalLocal.normalized();
                    hits.push_back({result.m_collisionObject->getUserIndex(), result.m_hitFraction * length,
                                    Vec3(n.x(), n.y(), n.z())});
                }
                // The closest fraction is never lowered, so Bullet doesn't shorten the ray and
                // goes on to report shapes farther away.
                return m_closestHitFraction;
            }
        } expected;
        // Set before the ray test, since the callback multiplies by it while the test is running.
        expected.length = r.maxDistance;
        // Bullet's GJK ray cast: its default (the subsimplex cast) stops up to a centimetre short
        // of a round shape, and more at a slant.
        expected.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        reference.rayTest(btVector3(r.from.x, r.from.y, r.from.z), btVector3(to.x, to.y, to.z), expected);
        // Bullet reports hits in the order in which it comes across the objects. Sorted, the front
        // is the closest one.
        std::sort(expected.hits.begin(), expected.hits.end(), [](const Expected& a, const Expected& b) { return a.distance < b.distance; });

        RaycastHit hit;
        const bool found = physics.Raycast(r.from, dir, hit, r.maxDistance, LayerMask::All);
        ASSERT_EQ(found, !expected.hits.empty());
        if (found) {
            const Expected& first = expected.hits.front();
            EXPECT_EQ(hit.collider, colliders[static_cast<std::size_t>(first.index)]);
            // The tolerance depends on the shape that was hit, because Bullet's answer for a box
            // is the less exact one.
            EXPECT_NEAR(hit.distance, first.distance, tolerance(first.index));
            EXPECT_NEAR(Math::Distance(hit.normal, first.normal), 0.0f, 1e-3f);
        }

        // Five convex shapes give at most one hit each, so eight slots hold them all.
        std::array<RaycastHit, 8> all;
        const int count = physics.RaycastNonAlloc(r.from, dir, all, r.maxDistance, LayerMask::All);
        ASSERT_EQ(count, static_cast<int>(expected.hits.size()));
        // Just the filled part is sorted and compared, as the slots after it hold no hits. The
        // clamp keeps the span within the array.
        const std::span<RaycastHit> got = std::span(all).first(std::min(static_cast<std::size_t>(count), all.size()));
        std::sort(got.begin(), got.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        // Both lists are sorted by distance, so equal positions must mean the same shape. Normals
        // are compared for the closest hit only.
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Expected& e = expected.hits[i];
            EXPECT_EQ(got[i].collider, colliders[static_cast<std::size_t>(e.index)]);
            EXPECT_NEAR(got[i].distance, e.distance, tolerance(e.index));
        }
    }
    // As in the overlap test, the objects are destroyed before the world and have to leave it
    // first.
    for (auto& object : objects) {
        reference.removeCollisionObject(object.get());
    }
}
