// Sphere and capsule sweeps against boxes answer as Bullet's general convex sweep does: the same
// hit or miss, distance, point and normal, whether the box is a collider of its own, a child of
// a static batch or part of a kinematic body.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Engine;

namespace {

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
    bool hit = false;
    float distance = 0;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

Reference BulletSweep(const Case& c)
{
    struct Closest final : btCollisionWorld::ClosestConvexResultCallback {
        Closest() : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)) {}
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool world) override
        {
            return result.m_hitFraction <= 1e-6f ? m_closestHitFraction : ClosestConvexResultCallback::addSingleResult(result, world);
        }
    };
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape box(btVector3(c.boxSize.x, c.boxSize.y, c.boxSize.z) * 0.5f);
    btCollisionObject object;
    object.setCollisionShape(&box);
    const Quat rotation = Math::Euler(c.boxEuler.x, c.boxEuler.y, c.boxEuler.z);
    object.setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                         btVector3(c.boxCenter.x, c.boxCenter.y, c.boxCenter.z)));
    world.addCollisionObject(&object);

    const float half = Math::Magnitude(c.axis);
    const Quat turn = half > 0 ? Math::FromToRotation(Vec3(0, 1, 0), c.axis / half) : Quat(1, 0, 0, 0);
    std::unique_ptr<btConvexShape> shape;
    if (half > 0) {
        shape = std::make_unique<btCapsuleShape>(c.radius, 2 * half);
    } else {
        shape = std::make_unique<btSphereShape>(c.radius);
    }
    const Vec3 end = c.start + Math::Normalized(c.direction) * c.maxDistance;
    const btQuaternion q(turn.x, turn.y, turn.z, turn.w);
    Closest result;
    world.convexSweepTest(shape.get(), btTransform(q, btVector3(c.start.x, c.start.y, c.start.z)),
                          btTransform(q, btVector3(end.x, end.y, end.z)), result);
    world.removeCollisionObject(&object);
    Reference out;
    out.hit = result.hasHit();
    out.distance = result.m_closestHitFraction * c.maxDistance;
    out.point = Vec3(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
    out.normal = Vec3(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
    return out;
}

enum class Holder { OwnObject, StaticBatch, KinematicBody };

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
        object.AddComponent<PhysicsBody>().SetKinematic(true);
    }
    auto& box = object.AddComponent<BoxCollider>();
    box.SetSize(c.boxSize);
    physics.SyncTransforms();

    RaycastHit hit;
    const bool found = Math::Magnitude(c.axis) > 0
                           ? physics.CapsuleCast(c.start + c.axis, c.start - c.axis, c.radius, c.direction, hit,
                                                 c.maxDistance, LayerMask::All)
                           : physics.SphereCast(c.start, c.radius, c.direction, hit, c.maxDistance, LayerMask::All);
    const Reference expected = BulletSweep(c);
    ASSERT_EQ(found, expected.hit);
    if (!found) {
        return;
    }
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, expected.distance, 1e-4f);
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
            SCOPED_TRACE(testing::Message() << c.name << ", holder " << static_cast<int>(holder));
            ExpectSameAsBullet(c, holder);
        }
    }
}

} // namespace
