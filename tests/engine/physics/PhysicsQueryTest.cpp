/*
 * Pins down what spatial queries on the physics world report: rays, sphere and capsule sweeps,
 * overlaps, penetration and the static facade, plus the revision number that tells a caller
 * whether a kept answer may still hold. The query tests share a row of boxes along +z built before
 * each test, so most expected distances follow from those face positions minus the radius of the
 * moving shape. Filters act by layer mask and by a trigger setting that can defer to a switch on
 * the world. The revision tests change a small scene and compare the number before and after.
 */
#include "PhysicsTestScene.h"

#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <vector>

using namespace Engine;

namespace {

class PhysicsQuery : public PhysicsTest::Scene {
protected:
    // Along +z from the origin: a trigger at 1..2, a box on layer 0 at 2.5..3.5, one on layer 8
    // at 5.5..6.5.
    void SetUp() override
    {
        trigger = &Box({0, 0, 1.5f}, Vec3(1), 0, true);
        nearBox = &Box({0, 0, 3}, Vec3(1), 0);
        farBox = &Box({0, 0, 6}, Vec3(1), 8);
    }
    BoxCollider* trigger = nullptr;
    BoxCollider* nearBox = nullptr;
    BoxCollider* farBox = nullptr;
};

TEST_F(PhysicsQuery, RaycastFindsTheClosestColliderThatPassesTheFilters)
{
    struct Case {
        std::uint32_t mask;
        QueryTriggers triggers;
        bool globalHitsTriggers;
        float distance;   // < 0: no hit
    };
    // UseGlobal lets the world's switch decide, while Ignore and Collide each win over a switch
    // set the other way. Layer 8 skips both nearer boxes and reaches 5.5; layer 3 holds no
    // collider, so that ray misses.
    const Case cases[] = {
        {LayerMask::All, QueryTriggers::UseGlobal, true, 1.0f},
        {LayerMask::All, QueryTriggers::UseGlobal, false, 2.5f},
        {LayerMask::All, QueryTriggers::Ignore, true, 2.5f},
        {LayerMask::All, QueryTriggers::Collide, false, 1.0f},
        {LayerMask::Of(8), QueryTriggers::Collide, true, 5.5f},
        {LayerMask::Of(3), QueryTriggers::Collide, true, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << int(c.triggers) << " global "
                                        << c.globalHitsTriggers);
        // The switch belongs to the world and outlives a query, so each case sets it afresh rather
        // than inheriting the previous one.
        physics.SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        // The direction has length 2 on purpose. Distances must still come out in world units, so
        // the trigger's face at z 1 is reported as 1.0 and not 0.5.
        const bool found = physics.Raycast(Vec3(0), Vec3(0, 0, 2), hit, 100.0f, c.mask, c.triggers);
        ASSERT_EQ(found, c.distance >= 0.0f);
        if (!found) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        ASSERT_NE(hit.collider, nullptr);
        // These boxes have no physics body above them, so the hit names the collider's own object
        // and transform, and the body stays null.
        EXPECT_EQ(hit.sceneObject, &hit.collider->GetSceneObject());
        EXPECT_EQ(hit.transform, &hit.collider->GetTransform());
        EXPECT_EQ(hit.body, nullptr);
    }
}

TEST_F(PhysicsQuery, RaycastNonAllocReportsEveryHitUpToTheBufferAndTheDistance)
{
    std::array<RaycastHit, 8> hits;
    // Sorts the first n distances, so the tests don't depend on the order in which hits are
    // written. Rounding to hundredths lets them be compared exactly: 2.50001 becomes 2.5.
    auto distancesOf = [&](int n) {
        std::vector<float> d;
        for (int i = 0; i < n; ++i) {
            d.push_back(std::round(hits[static_cast<std::size_t>(i)].distance * 100.0f) / 100.0f);
        }
        std::sort(d.begin(), d.end());
        return d;
    };
    // An infinite length is a valid reach and must find all three boxes.
    EXPECT_EQ(distancesOf(physics.RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), hits, Math::Infinity, LayerMask::All)),
              (std::vector<float>{1.0f, 2.5f, 5.5f}));
    // A reach of 4 ends before the far box's face at 5.5.
    EXPECT_EQ(distancesOf(physics.RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), hits, 4.0f, LayerMask::All)),
              (std::vector<float>{1.0f, 2.5f}));
    // Three colliders lie on the ray but the span has room for two. The return value is the number
    // of hits written, so a caller can loop up to it without leaving the buffer.
    EXPECT_EQ(physics.RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), std::span(hits).first(2), 100.0f, LayerMask::All), 2);
    EXPECT_EQ(distancesOf(physics.RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), hits, 100.0f, LayerMask::All,
                                                  QueryTriggers::Ignore)),
              (std::vector<float>{2.5f, 5.5f}));
}

TEST_F(PhysicsQuery, RayStartingInsideAColliderPassesOutOfIt)
{
    RaycastHit hit;
    // The ray starts at the centre of the near box, which must not be reported. The far box's face
    // at 5.5 is 2.5 further on.
    ASSERT_TRUE(physics.Raycast({0, 0, 3}, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All));
    EXPECT_EQ(hit.collider, farBox);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

TEST_F(PhysicsQuery, SweepsStopWhereTheShapeTouches)
{
    RaycastHit hit;
    // Capsule: end spheres at y 0.5 and 1.5, radius 0.5, its front 0.5 ahead of its axis.
    ASSERT_TRUE(physics.CapsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All,
                                    QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, nearBox);
    // The distance is how far the shape travels, while the point lies on the surface touched: the
    // face at 2.5 minus the radius 0.5 gives 2.0. Sweeps get a wider tolerance than rays.
    EXPECT_NEAR(hit.distance, 2.0f, 2e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 2e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(physics.SphereCast(Vec3(0), 0.25f, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All));
    EXPECT_EQ(hit.collider, trigger);
    // The trigger's face at 1 minus the radius 0.25. No trigger argument is passed here, so the
    // trigger counts as a hit.
    EXPECT_NEAR(hit.distance, 0.75f, 2e-3f);

    // A capsule lying along x, 0.3 above the box's top, clips it only when thick enough.
    EXPECT_TRUE(physics.CapsuleCast({-3, 0.8f, 0}, {-0.4f, 0.8f, 0}, 0.35f, Vec3(0, 0, 1), hit, 100.0f,
                                    LayerMask::Of(0), QueryTriggers::Ignore));
    // With its axis at y 0.8, radius 0.25 reaches down to 0.55 and clears the box top at 0.5,
    // whereas 0.35 reaches 0.45 and hits.
    EXPECT_FALSE(physics.CapsuleCast({-3, 0.8f, 0}, {-0.4f, 0.8f, 0}, 0.25f, Vec3(0, 0, 1), hit, 100.0f,
                                     LayerMask::Of(0), QueryTriggers::Ignore));
    // Contact would need 0.75 of travel, more than the 0.5 allowed.
    EXPECT_FALSE(physics.SphereCast(Vec3(0), 0.25f, Vec3(0, 0, 1), hit, 0.5f, LayerMask::All));
}

TEST_F(PhysicsQuery, SweepIgnoresWhatItOverlapsAtTheStart)
{
    RaycastHit hit;
    // Starts half inside the near box: the far box is the first thing it runs into.
    ASSERT_TRUE(physics.SphereCast({0, 0, 2.2f}, 0.5f, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All));
    // The sphere covers z 1.7 to 2.7 at the start, so it overlaps the end of the trigger as well
    // as the near box, and both are skipped.
    EXPECT_EQ(hit.collider, farBox);
    EXPECT_NEAR(hit.distance, 5.5f - 0.5f - 2.2f, 2e-3f);
}

TEST_F(PhysicsQuery, OverlapSphereListsEachTouchingColliderOnce)
{
    // One body with two overlapping spheres, its own at z -3 and a child's at -2.7. They must be
    // listed as separate colliders although they move as one.
    SceneObject& body = Object("Body", {0, 0, -3});
    body.AddComponent<PhysicsBody>().SetKinematic(true);
    body.AddComponent<SphereCollider>().SetRadius(0.5f);
    SceneObject& part = world.CreateObject("Part", &body.GetTransform());
    part.GetTransform().SetLocalPosition({0, 0, 0.3f});
    part.AddComponent<SphereCollider>().SetRadius(0.5f);

    std::array<Collider*, 8> found{};
    auto count = [&](Vec3 centre, float radius, std::uint32_t mask, QueryTriggers triggers) {
        return physics.OverlapSphereNonAlloc(centre, radius, found, mask, triggers);
    };
    // The sphere covers z 1.2 to 3.2, reaching into the trigger (up to 2) and the near box (from
    // 2.5).
    EXPECT_EQ(count({0, 0, 2.2f}, 1.0f, LayerMask::All, QueryTriggers::Collide), 2);   // trigger and near box
    EXPECT_EQ(count({0, 0, 2.2f}, 1.0f, LayerMask::All, QueryTriggers::Ignore), 1);
    EXPECT_EQ(found[0], nearBox);
    EXPECT_EQ(count({0, 0, 2.2f}, 1.0f, LayerMask::Of(8), QueryTriggers::Collide), 0);
    EXPECT_EQ(count({0, 5, 0}, 1.0f, LayerMask::All, QueryTriggers::Collide), 0);
    EXPECT_EQ(count({0, 0, -3}, 0.2f, LayerMask::All, QueryTriggers::Collide), 2);   // both parts of the body
    EXPECT_NE(found[0], found[1]);
    // Both spheres overlap, but the count stops at the one slot available.
    EXPECT_EQ(physics.OverlapSphereNonAlloc({0, 0, -3}, 0.2f, std::span(found).first(1)), 1);
}

TEST_F(PhysicsQuery, ComputePenetrationGivesTheWayOut)
{
    // The shapes are parked far from the origin because the poses passed to the query, not their
    // places in the scene, must decide the result.
    auto& probeBox = Box({50, 0, 0}, Vec3(1));
    auto& probeSphere = Sphere({60, 0, 0}, 0.5f);
    SceneObject& capsuleObject = Object("Capsule", {70, 0, 0});
    auto& capsule = capsuleObject.AddComponent<CapsuleCollider>();
    auto& bigBox = Box({80, 0, 0}, Vec3(1));
    // Scale is not among the query's arguments, so it has to come from the collider itself: the
    // box's half size becomes 1.
    bigBox.GetTransform().SetLocalScale(Vec3(2));

    struct Case {
        const char* name;
        const Collider* a;
        Vec3 posA;
        const Collider* b;
        Vec3 posB;
        Vec3 direction;   // zero: no overlap
        float distance;
    };
    // The direction moves the first collider out of the second. A sphere of radius 0.5 at z 0.8
    // reaches back to 0.3, which is 0.2 inside the face at 0.5. The capsule case relies on the
    // default half height being 1: its lower end is at 0.4, 0.1 below the box top.
    const Case cases[] = {
        {"sphere beside box", &probeSphere, {0, 0, 0.8f}, &probeBox, Vec3(0), {0, 0, 1}, 0.2f},
        {"box beside box", &probeBox, {0.7f, 0, 0}, &probeBox, Vec3(0), {1, 0, 0}, 0.3f},
        {"capsule on box", &capsule, {0, 1.4f, 0}, &probeBox, Vec3(0), {0, 1, 0}, 0.1f},
        {"sphere by scaled box", &probeSphere, {0, 0, 1.3f}, &bigBox, Vec3(0), {0, 0, 1}, 0.2f},
        {"apart", &probeSphere, {0, 0, 1.1f}, &probeBox, Vec3(0), Vec3(0), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 direction;
        float distance = 0;
        // One case passes the same box as both sides, which works only if each side takes its pose
        // from the arguments.
        const bool overlaps = PhysicsWorld::ComputePenetration(*c.a, c.posA, Quat(1, 0, 0, 0), *c.b, c.posB,
                                                               Quat(1, 0, 0, 0), direction, distance);
        EXPECT_EQ(overlaps, c.distance > 0.0f);
        EXPECT_NEAR(distance, c.distance, 2e-3f);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-3f);
        EXPECT_NEAR(direction.z, c.direction.z, 1e-3f);
    }
}

TEST_F(PhysicsQuery, HitsOnABodyReportTheBodyAndItsTransform)
{
    SceneObject& root = Object("Character", {0, 0, -4});
    auto& body = root.AddComponent<PhysicsBody>();
    body.SetKinematic(true);
    SceneObject& limb = world.CreateObject("Limb", &root.GetTransform());
    limb.GetTransform().SetLocalPosition({2, 0, 0});
    auto& limbCollider = limb.AddComponent<SphereCollider>();

    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({2, 0, -10}, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All));
    EXPECT_EQ(hit.collider, &limbCollider);
    EXPECT_EQ(hit.body, &body);
    // The transform is that of the body which moves the collider, while the scene object stays the
    // one holding the collider.
    EXPECT_EQ(hit.transform, &root.GetTransform());
    EXPECT_EQ(hit.sceneObject, &limb);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

    // Without the body the limb is a static collider of its own.
    body.SetEnabled(false);
    // No step runs after the body is disabled, so the limb must already have let go of it when
    // this ray is cast.
    ASSERT_TRUE(physics.Raycast({2, 0, -10}, Vec3(0, 0, 1), hit, 100.0f, LayerMask::All));
    EXPECT_EQ(hit.body, nullptr);
    EXPECT_EQ(limbCollider.GetAttachedBody(), nullptr);
    EXPECT_EQ(hit.transform, &limb.GetTransform());
}

TEST_F(PhysicsQuery, FacadeAnswersThroughTheCurrentWorld)
{
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f, LayerMask::All, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, nearBox);
    // The end point bounds the query: a segment to z 6 crosses the far box's face at 5.5, and the
    // next one, to z 5, falls short.
    EXPECT_TRUE(Physics::Linecast(Vec3(0), {0, 0, 6}, hit, LayerMask::Of(8)));
    EXPECT_FALSE(Physics::Linecast(Vec3(0), {0, 0, 5}, hit, LayerMask::Of(8)));
    EXPECT_EQ(Physics::GetGravity(), Vec3(0, -9.81f, 0));

    // "As far as a float goes" still measures hits to the millimetre.
    ASSERT_TRUE(Physics::Raycast({0, 0, -100}, Vec3(0, 0, 1), hit, std::numeric_limits<float>::max(), LayerMask::Of(8)));
    EXPECT_NEAR(hit.distance, 105.5f, 1e-3f);
}

} // namespace

namespace {

// The revision of a set of layers moves with whatever a query on them could see, and only then.
class QueryRevision : public PhysicsTest::Scene {
protected:
    void SetUp() override
    {
        ground = &Box({0, -0.5f, 0}, {10, 1, 10}, 0);
        other = &Box({0, 2, 0}, Vec3(1), 8);
        kinematic = &Ball({3, 1, 0}, 0.5f, true, 0);
        falling = &Ball({0, 5, 0}, 0.5f, false, 9);
        // One step runs first, so the cases start from a world that has already been stepped.
        Steps(1);
    }
    BoxCollider* ground = nullptr;
    BoxCollider* other = nullptr;
    PhysicsBody* kinematic = nullptr;
    PhysicsBody* falling = nullptr;
};

TEST_F(QueryRevision, MovesWithEveryChangeOnItsLayersOnly)
{
    struct Case {
        const char* change;
        std::uint32_t layers;
        bool moves;
        // Each action runs its own step if it needs one. Adding or disabling a box does not step,
        // so those changes must show in the revision at once.
        std::function<void()> act;
    };
    // The cases share one scene and run in order, each starting from what the last one left: the
    // box on layer 8 goes to y 3 and then 4, and the ground is disabled last. The ball on layer 9
    // is still in the air when its case comes. Keep this in mind when inserting or reordering
    // cases.
    const Case cases[] = {
        {"a step with nothing changed", LayerMask::Of(0), false, [&] { Steps(1); }},
        {"a kinematic move to where it stands", LayerMask::Of(0), false,
         [&] { kinematic->MovePosition(kinematic->GetPosition()); Steps(1); }},
        {"a kinematic move", LayerMask::Of(0), true, [&] { kinematic->MovePosition({3, 1, 1}); Steps(1); }},
        {"a falling body elsewhere", LayerMask::Of(0), false, [&] { Steps(1); }},
        {"a falling body", LayerMask::Of(9), true, [&] { Steps(1); }},
        {"a moved box on another layer", LayerMask::Of(0), false,
         [&] { other->GetTransform().SetPosition({0, 3, 0}); Steps(1); }},
        {"a moved box", LayerMask::Of(8), true, [&] { other->GetTransform().SetPosition({0, 4, 0}); Steps(1); }},
        {"a resized box", LayerMask::Of(0), true, [&] { ground->SetSize({12, 1, 12}); Steps(1); }},
        {"a new box", LayerMask::Of(0), true, [&] { Box({4, 0, 4}, Vec3(1), 0); }},
        {"a new box on another layer", LayerMask::Of(0), false, [&] { Box({4, 0, 4}, Vec3(1), 8); }},
        {"a disabled box", LayerMask::Of(0), true, [&] { ground->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::uint64_t before = physics.GetQueryRevision(c.layers);
        c.act();
        // Only a difference matters. Callers can't read anything into the size of the change.
        EXPECT_EQ(physics.GetQueryRevision(c.layers) != before, c.moves);
    }
}

TEST_F(QueryRevision, TwoWorldsBuiltAlikeDoNotShareARevision)
{
    // A caller that kept an answer from one world must not take it for the other's.
    std::uint64_t revisions[2] = {};
    for (std::uint64_t& revision : revisions) {
        // Each world is destroyed before the next is built, so the second may even occupy the same
        // memory. Neither a count starting afresh in every world nor the world's address would
        // keep the two revisions apart.
        World world;
        PhysicsWorld physics(world);
        world.CreateObject("Box").AddComponent<BoxCollider>();
        revision = physics.GetQueryRevision(LayerMask::All);
    }
    EXPECT_NE(revisions[0], revisions[1]);
}

} // namespace
