/*
 * Bakes small box maps in memory and checks what path and position queries answer on them. The
 * query tests share one mesh of the wall-and-island map, baked once for the suite, and don't
 * modify it. The link tests bake their own, since switching a link changes the mesh for later
 * queries. The bake tests cover a tilted solid and inputs that have to give no mesh. CalculatePath
 * returns true for a partial path too, so the tests read the status after it.
 */
#include "NavTestMaps.h"

#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

class NavMeshQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mesh = NavMesh::Bake(NavTest::WallAndIsland()); }
    // Frees the mesh when the suite ends instead of leaving it to the destruction of statics at
    // exit.
    static void TearDownTestSuite() { mesh.reset(); }
    static std::shared_ptr<NavMesh> mesh;
    // Fresh for each test, as GoogleTest builds a new fixture object every time, while the mesh is
    // shared.
    NavMeshPath path;
};
std::shared_ptr<NavMesh> NavMeshQueries::mesh;

TEST_F(NavMeshQueries, PathGoesAroundTheWall)
{
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -5}, {0, 0, 5}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    const auto& corners = path.GetCorners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().z, -5.0f, 0.05f);
    EXPECT_NEAR(corners.back().z, 5.0f, 0.05f);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Vec3 a = corners[i - 1];
        const Vec3 b = corners[i];
        // A change of sign in z means that this segment crosses the wall's centre line. It also
        // keeps the divisor below from being zero.
        if ((a.z < 0) != (b.z < 0)) {
            // The share of the segment that lies before z 0: from z -1 to z 3 it is -1 / -4 =
            // 0.25, so x is taken a quarter of the way along.
            const float t = a.z / (a.z - b.z);
            const float x = a.x + (b.x - a.x) * t;
            // Either end of the wall will do, hence the absolute value. The limit is 6.4, which
            // leaves 0.1 of slack.
            EXPECT_GE(std::abs(x), 6.0f + 0.5f - 0.1f) << "crosses the wall at x " << x;   // wall end + radius
        }
    }
}

TEST_F(NavMeshQueries, UnreachableIslandGivesAPartialPath)
{
    // The block's top is 3 m up and the agent climbs 0.4 m, so the path can only approach it.
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -5}, {7, 3, 7}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_GT(Math::Distance(path.GetCorners().back(), Vec3(7, 3, 7)), 1.0f);
    EXPECT_LT(path.GetCorners().back().y, 0.5f);   // ends on the floor beside the block

    // The floor ends at 10, so this start is off the mesh. The path object still holds the partial
    // route from above, and the failed call has to clear it.
    EXPECT_FALSE(mesh->CalculatePath({40, 0, 40}, {0, 0, 5}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.GetCorners().empty());
}

TEST_F(NavMeshQueries, SamplePositionFindsTheNearestPointWithinReach)
{
    struct Case {
        const char* name;
        Vec3 point;
        float maxDistance;
        bool found;
    };
    const Case cases[] = {
        {"above the floor", {3, 0.3f, -5}, 1.0f, true},
        {"off the map", {30, 0, 30}, 2.0f, false},
        {"on the island top", {7, 3.2f, 7}, 0.5f, true},
        {"mask without the walkable area", {3, 0.3f, -5}, 1.0f, false},
        {"unbounded reach", {3, 8, -5}, Math::Infinity, true},
        {"not a number", {std::nanf(""), 0.3f, -5}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        // The case's name picks the mask: a name that starts with "mask" leaves the walkable area
        // out. Renaming that case changes what it tests.
        const std::uint32_t mask = std::string_view(c.name).starts_with("mask") ? ~NavArea::MaskOf(NavArea::Walkable)
                                                                                 : NavArea::AllAreas;
        ASSERT_EQ(mesh->SamplePosition(c.point, hit, c.maxDistance, mask), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_LE(hit.distance, c.maxDistance);
            // The found cases lie straight above a walkable surface, so the nearest point keeps
            // their x and z. For the island top it is 0.2 below, within the reach of 0.5.
            EXPECT_NEAR(hit.position.x, c.point.x, 0.05f);
            EXPECT_NEAR(hit.position.z, c.point.z, 0.05f);
            EXPECT_EQ(hit.area, NavArea::Walkable);
            // Walkable is area 0, so its mask is bit 0.
            EXPECT_EQ(hit.mask, 1u);
        }
    }
}

TEST_F(NavMeshQueries, NothingIsWalkableInsideSolidBoxes)
{
    // Floor level inside the wall and inside the block: the nearest mesh is beyond reach.
    for (const Vec3 inside : {Vec3(-4, 0.05f, 0), Vec3(4, 0.05f, 0), Vec3(7, 0.05f, 7), Vec3(6, 1.0f, 6)}) {
        NavMeshHit hit;
        // At the wall the nearest floor is 0.25 + 0.5 = 0.75 from the centre line, wall half plus
        // agent radius, which is more than the 0.6 of reach.
        EXPECT_FALSE(mesh->SamplePosition(inside, hit, 0.6f, NavArea::AllAreas))
            << inside.x << " " << inside.y << " " << inside.z << " -> " << hit.position.x << " " << hit.position.y
            << " " << hit.position.z;
    }
    // From the middle of the block the nearest walkable point lies outside it.
    NavMeshHit hit;
    // The floor beside the block begins 1.5 + 0.5 = 2 m away and its top is 2.95 m up, so a reach
    // of 3.5 finds something either way.
    ASSERT_TRUE(mesh->SamplePosition({7, 0.05f, 7}, hit, 3.5f, NavArea::AllAreas));
    const bool inFootprint = std::abs(hit.position.x - 7) < 1.5f && std::abs(hit.position.z - 7) < 1.5f;
    // A point over the footprint is accepted on the block's top, but not at floor level inside it.
    EXPECT_FALSE(inFootprint && hit.position.y < 2.5f);
}

TEST_F(NavMeshQueries, AreasByName)
{
    EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    // An unknown name gives -1, which is no area's index.
    EXPECT_EQ(NavMesh::GetAreaFromName("Swim"), -1);
    EXPECT_EQ(NavMesh::GetAreaName(2), "Jump");
}

TEST(NavMeshLinks, JumpLinkJoinsTheFloorsUntilSwitchedOff)
{
    auto mesh = NavMesh::Bake(NavTest::Gap());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_TRUE(mesh->GetLink(0).valid);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);

    // Without the jump area the far floor is out of reach.
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -6}, {0, 0, 6}, ~NavArea::MaskOf(NavArea::Jump), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);

    mesh->SetLinkActivated(0, false);
    ASSERT_TRUE(mesh->CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    mesh->SetLinkActivated(0, true);
    // Run the other way, which also shows that a link switched on again works in both directions.
    ASSERT_TRUE(mesh->CalculatePath({0, 0, 6}, {0, 0, -6}, NavArea::AllAreas, path));   // both ways
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);

    // A link authored switched off is in the mesh all the same, out of paths until switched on.
    NavMeshBuildInput dormantInput = NavTest::Gap();
    dormantInput.links[0].activated = false;
    auto dormant = NavMesh::Bake(dormantInput);
    ASSERT_NE(dormant, nullptr);
    // Counting the link proves that it was baked in. Otherwise switching it on later could have no
    // effect.
    ASSERT_EQ(dormant->GetLinkCount(), 1);
    EXPECT_FALSE(dormant->GetLink(0).activated);
    ASSERT_TRUE(dormant->CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    dormant->SetLinkActivated(0, true);
    ASSERT_TRUE(dormant->CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

TEST(NavMeshLinks, DropDownIsOneWay)
{
    auto mesh = NavMesh::Bake(NavTest::Ledge());
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({0, 1.5f, 0}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // The platform is 1.5 m high, far above the climb of 0.4, so without a way back along the link
    // the path stops below.
    ASSERT_TRUE(mesh->CalculatePath({0, 0, 6}, {0, 1.5f, 0}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
}

TEST(NavMeshBake, TiltedBoxIsSolidButItsTopIsWalkable)
{
    NavMeshBuildInput input = NavTest::BaseInput();
    input.sources.push_back(NavTest::BoxSource({0, -0.5f, 0}, {20, 1, 20}));
    // A thick block tilted by 10 degrees (+z rises), sunk into the floor: the floor inside it has
    // more than an agent's height of room, so only the solid marking keeps agents out.
    input.sources.push_back(NavTest::BoxSource({0, 1, 0}, {4, 4, 8}, Math::Euler(-10, 0, 0)));
    auto mesh = NavMesh::Bake(input);
    ASSERT_NE(mesh, nullptr);
    NavMeshHit hit;
    // At z 2.5 the top is at about 1 + 2 / cos 10° + 2.5 * tan 10° = 3.47, so this point lies
    // almost on it.
    ASSERT_TRUE(mesh->SamplePosition({0, 3.5f, 2.5f}, hit, 1.2f, NavArea::AllAreas));   // its sloped top
    EXPECT_GT(hit.position.y, 2.4f);
    // The block reaches 2 m to either side in x, so no floor outside it is within 0.6.
    EXPECT_FALSE(mesh->SamplePosition({0, 0.05f, 2.5f}, hit, 0.6f, NavArea::AllAreas));
}

TEST(NavMeshBake, BadInputFailsWithAReason)
{
    Log::ScopedCapture capture;
    NavMeshBuildInput empty = NavTest::BaseInput();
    EXPECT_EQ(NavMesh::Bake(empty), nullptr);
    EXPECT_TRUE(capture.Contains("no static colliders"));

    NavMeshBuildInput tiny = NavTest::BaseInput();
    // The agent's radius of 0.5 is taken off each edge, which leaves nothing of a half-metre
    // square.
    tiny.sources.push_back(NavTest::BoxSource({0, -0.5f, 0}, {0.5f, 1, 0.5f}));
    EXPECT_EQ(NavMesh::Bake(tiny), nullptr);
    EXPECT_TRUE(capture.Contains("nothing is walkable"));

    NavMeshBuildInput broken = NavTest::WallAndIsland();
    // The map itself bakes well, so the negative height alone has to make the bake fail.
    broken.settings.agentHeight = -1.0f;
    EXPECT_EQ(NavMesh::Bake(broken), nullptr);
}

} // namespace
