// Queries on layers of static scenery only are answered from the static index; they must give
// what the walk of Bullet's broadphase gives, bit for bit: the same colliders in the same order
// (ties between floor tiles of one height included), distances, points and normals, before the
// scenery settles in Bullet's fixed tree and after, and as scenery comes and goes.
#include "PhysicsTestScene.h"

#include "engine/math/Math.h"
#include "engine/physics/detail/StaticIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace PhysicsTest {
namespace {

using Engine::PhysicsDetail::StaticIndex;

constexpr int SceneryLayer = 0;
constexpr int RoofLayer = 5;
constexpr int MovingLayer = 3;

// A small deterministic generator: the same queries on every platform.
struct Lcg {
    std::uint32_t state = 12345;
    float Next(float low, float high)
    {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

struct Query {
    Vec3 origin;
    Vec3 direction;
    float length;
    float radius;
    std::uint32_t mask;
};

// One answer, every field compared exactly.
struct Answer {
    std::array<RaycastHit, 4> hits{};
    std::array<Collider*, 4> overlaps{};
    int count = 0;
    bool hit = false;
};

void ExpectSame(const Answer& expected, const Answer& actual, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(expected.hit, actual.hit);
    ASSERT_EQ(expected.count, actual.count);
    for (int i = 0; i < 4; ++i) {
        const RaycastHit& e = expected.hits[static_cast<std::size_t>(i)];
        const RaycastHit& a = actual.hits[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.collider, a.collider) << "hit " << i;
        EXPECT_EQ(e.distance, a.distance) << "hit " << i;
        EXPECT_EQ(e.point, a.point) << "hit " << i;
        EXPECT_EQ(e.normal, a.normal) << "hit " << i;
        EXPECT_EQ(expected.overlaps[static_cast<std::size_t>(i)], actual.overlaps[static_cast<std::size_t>(i)]) << "overlap " << i;
    }
}

class StaticIndexTest : public Scene {
protected:
    void SetUp() override
    {
        // Floor tiles overlapping at one height: a cast straight down onto an overlap meets two
        // of them at the same distance.
        for (int x = -3; x <= 3; ++x) {
            for (int z = -3; z <= 3; ++z) {
                Box({x * 5.0f, -0.5f, z * 5.0f}, {6.0f, 1.0f, 6.0f}, SceneryLayer);
            }
        }
        for (int i = 0; i < 4; ++i) {   // walls around the edge
            const float along = (i % 2 == 0) ? 0.0f : 17.5f * (i == 1 ? 1.0f : -1.0f);
            const float across = (i % 2 == 0) ? 17.5f * (i == 0 ? 1.0f : -1.0f) : 0.0f;
            Box({along, 2.0f, across}, i % 2 == 0 ? Vec3(36, 4, 1) : Vec3(1, 4, 36), SceneryLayer);
        }
        for (int step = 0; step < 5; ++step) {   // stairs
            Box({-8.0f, 0.15f + 0.3f * step, -4.0f + 0.4f * step}, {2.0f, 0.3f, 0.4f}, SceneryLayer);
        }
        BoxCollider& ramp = Box({6.0f, 0.8f, -6.0f}, {3.0f, 0.2f, 5.0f}, SceneryLayer);
        ramp.GetTransform().SetRotation(Math::Euler(20.0f, 35.0f, 0.0f));
        for (int i = 0; i < 6; ++i) {   // crates, some turned
            BoxCollider& crate = Box({-10.0f + 4.0f * i, 0.6f, 7.0f - 2.5f * (i % 3)}, {1.2f, 1.2f, 1.2f}, SceneryLayer);
            crate.GetTransform().SetRotation(Math::Euler(0.0f, 15.0f * i, 0.0f));
        }
        Sphere({3.0f, 1.0f, 3.0f}, 0.8f, SceneryLayer);                   // not every static shape is a box
        Box({-3.0f, 1.0f, -12.0f}, {3.0f, 2.0f, 3.0f}, SceneryLayer, true);   // a static trigger
        Box({0.0f, 3.5f, 0.0f}, {10.0f, 0.3f, 10.0f}, RoofLayer);         // scenery on a second layer
        Ball({2.0f, 0.5f, -2.0f}, 0.5f, true, MovingLayer);
        Ball({-5.0f, 3.0f, 5.0f}, 0.4f, false, MovingLayer);
        physics.SyncTransforms();
    }
    void TearDown() override { StaticIndex::SetEnabled(true); }

public:
    using Ask = std::function<Answer(PhysicsWorld&, const Query&)>;

protected:

    // Every query asked with the index and without it.
    void ExpectAgreement(const Ask& ask, int count, const char* phase)
    {
        Lcg random;
        const std::array<std::uint32_t, 4> masks = {LayerMask::Of(SceneryLayer),
                                                     LayerMask::Of(SceneryLayer) | LayerMask::Of(RoofLayer),
                                                     LayerMask::Of(RoofLayer),
                                                     LayerMask::Of(SceneryLayer) | LayerMask::Of(MovingLayer)};
        for (int i = 0; i < count; ++i) {
            Query q;
            q.origin = {random.Next(-18, 18), random.Next(-0.5f, 5.0f), random.Next(-18, 18)};
            if (i % 3 == 0) {
                // Straight down, over the tiles' overlaps half of the time.
                q.direction = {0, -1, 0};
                if (i % 2 == 0) {
                    q.origin.x = 2.5f + 5.0f * static_cast<float>(static_cast<int>(random.Next(-3, 3)));
                }
            } else {
                q.direction = {random.Next(-1, 1), random.Next(-1, 0.5f), random.Next(-1, 1)};
            }
            q.length = (i % 4 == 0) ? random.Next(0.1f, 1.5f) : random.Next(1.5f, 40.0f);   // short and long paths
            q.radius = random.Next(0.1f, 0.6f);
            q.mask = masks[static_cast<std::size_t>(i) % masks.size()];
            StaticIndex::SetEnabled(false);
            const Answer expected = ask(physics, q);
            StaticIndex::SetEnabled(true);
            const Answer actual = ask(physics, q);
            ExpectSame(expected, actual, std::string(phase) + ", query " + std::to_string(i));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
};

struct Kind {
    const char* name;
    StaticIndexTest::Ask ask;
};

const Kind Kinds[] = {
    {"Raycast", [](PhysicsWorld& p, const Query& q) {
         Answer a;
         a.hit = p.Raycast(q.origin, q.direction, a.hits[0], q.length, q.mask, QueryTriggers::Collide);
         return a;
     }},
    {"RaycastNonAlloc", [](PhysicsWorld& p, const Query& q) {
         Answer a;   // room for fewer hits than a long ray finds: which ones are kept depends on the order
         a.count = p.RaycastNonAlloc(q.origin, q.direction, std::span(a.hits).first(3), q.length, q.mask, QueryTriggers::Collide);
         return a;
     }},
    {"SphereCast", [](PhysicsWorld& p, const Query& q) {
         Answer a;
         a.hit = p.SphereCast(q.origin, q.radius, q.direction, a.hits[0], q.length, q.mask, QueryTriggers::Ignore);
         return a;
     }},
    {"CapsuleCast", [](PhysicsWorld& p, const Query& q) {
         Answer a;
         const Vec3 up(0, 0.5f, 0);
         a.hit = p.CapsuleCast(q.origin + up, q.origin - up, q.radius, q.direction, a.hits[0], q.length, q.mask,
                               QueryTriggers::Ignore);
         return a;
     }},
    {"OverlapSphere", [](PhysicsWorld& p, const Query& q) {
         Answer a;
         a.count = p.OverlapSphereNonAlloc(q.origin, q.radius * 6.0f, std::span(a.overlaps).first(3), q.mask,
                                           QueryTriggers::Collide);
         return a;
     }},
};

TEST_F(StaticIndexTest, AgreesWithTheBroadphaseWalk)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        ExpectAgreement(kind.ask, 1500, "scenery in the moving tree");
    }
    Steps(5);   // the scenery settles in Bullet's fixed tree, the falling ball keeps moving
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        ExpectAgreement(kind.ask, 1500, "scenery in the fixed tree");
    }
}

TEST_F(StaticIndexTest, FollowsSceneryThatComesAndGoes)
{
    Steps(5);
    const Kind& sweep = Kinds[2];
    ExpectAgreement(sweep.ask, 300, "before");
    BoxCollider& added = Box({1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, SceneryLayer);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({1.0f, 5.0f, 1.0f}, {0, -1, 0}, hit, 10.0f, LayerMask::Of(SceneryLayer)));
    EXPECT_EQ(hit.collider, &added);
    ExpectAgreement(sweep.ask, 300, "a box added");
    Steps(5);
    world.Destroy(added.GetSceneObject());
    Steps(1);
    ASSERT_TRUE(physics.Raycast({1.0f, 5.0f, 1.0f}, {0, -1, 0}, hit, 10.0f, LayerMask::Of(SceneryLayer)));
    EXPECT_NE(hit.collider, &added);
    ExpectAgreement(sweep.ask, 300, "the box removed");
}

// A body that stops moving sits in Bullet's fixed tree beside the scenery; a query on its layer
// must still find it.
TEST_F(StaticIndexTest, FindsBodiesAtRestOnTheQueriedLayers)
{
    SceneObject& o = Object("Resting", {4.0f, 0.5f, 4.0f}, SceneryLayer);
    o.AddComponent<PhysicsBody>().SetKinematic(true);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize({1.0f, 1.0f, 1.0f});
    Steps(10);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({4.0f, 5.0f, 4.0f}, {0, -1, 0}, hit, 10.0f, LayerMask::Of(SceneryLayer)));
    EXPECT_EQ(hit.collider, &box);
    ExpectAgreement(Kinds[3].ask, 300, "a resting body");
}

} // namespace
} // namespace PhysicsTest
