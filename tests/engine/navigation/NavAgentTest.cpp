/*
 * Drives navigation agents through small baked maps, one world step per frame, and checks where
 * they go and what they report. A test installs a mesh in the navigation system, adds an agent and
 * gives it a destination; stepping the world then plans the path and, unless told otherwise, moves
 * the agent's transform. Some tests let the agent walk and cross links alone, others move a
 * character themselves and report its position back. The last test goes through the scene loader
 * instead, from JSON to a mesh that comes and goes with its scene.
 */
#include "NavTestMaps.h"
#include "support/TempDir.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"
#include "engine/navigation/NavMeshComponents.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Engine;

namespace {

// One simulated frame in seconds. Steps use this fixed time, not the clock, so a run does not
// depend on the speed of the machine.
constexpr float Frame = 1.0f / 60.0f;

class NavAgent : public ::testing::Test {
protected:
    // The world is declared first because the navigation system is built on it; members are
    // destroyed in reverse, so the world also outlives the system.
    World world;
    NavigationSystem navigation{world};

    // The position is set before the component is added, because the agent finds its place on the
    // mesh at that point: tests ask IsOnNavMesh right after this call, before any step.
    NavigationAgent& Agent(const Vec3& position)
    {
        SceneObject& o = world.CreateObject("Agent");
        o.GetTransform().SetPosition(position);
        return o.AddComponent<NavigationAgent>();
    }
    // Steps until `done` holds; false after `frames` frames.
    template <typename Done>
    bool RunUntil(Done done, int frames = 900)
    {
        // A step comes before the question, so the condition is asked once per frame and may keep
        // its own state between calls. The default of 900 frames is 15 simulated seconds.
        for (int i = 0; i < frames; ++i) {
            world.Step(Frame);
            if (done()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(NavAgent, WalksAroundTheWallToItsDestination)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({0, 0, -5});
    ASSERT_TRUE(agent.IsOnNavMesh());
    agent.m_StoppingDistance = 0.1f;
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    // SetDestination accepts the goal but leaves the planning to a later step. Until then the
    // distance is infinite, so a test such as "remaining <= 0.1" cannot take an agent without a
    // path for one that has arrived.
    EXPECT_TRUE(agent.IsPathPending());
    EXPECT_TRUE(std::isinf(agent.GetRemainingDistance()));

    Transform& t = agent.GetTransform();
    Vec3 last = t.GetPosition();
    bool crossedThroughWall = false;
    const bool arrived = RunUntil([&] {
        const Vec3 now = t.GetPosition();
        // A change of sign in z between two frames means the agent crossed the line of the wall.
        // With |x| below 6 it would have gone through the wall and not round its end.
        if ((last.z < 0) != (now.z < 0) && std::abs(now.x) < 6.0f) {
            crossedThroughWall = true;
        }
        last = now;
        // Being close is not enough: the agent must also have a path and have slowed almost to a
        // halt, otherwise the position checked below could still change.
        return agent.HasPath() && agent.GetRemainingDistance() <= 0.1f && Math::Magnitude(agent.GetVelocity()) < 0.05f;
    });
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(crossedThroughWall);
    EXPECT_EQ(agent.GetPathStatus(), NavMeshPathStatus::Complete);
    // The margin of 0.2 leaves room for the stopping distance of 0.1 at which the agent may halt.
    EXPECT_LT(Math::Distance(t.GetPosition(), Vec3(0, 0, 5)), 0.2f);
    EXPECT_FALSE(agent.IsPathPending());
}

TEST_F(NavAgent, RefusesDestinationsOffTheMeshAndStaysOffWithoutOne)
{
    // An agent may exist before any mesh does. It then refuses destinations and reports an
    // infinite distance instead of failing.
    NavigationAgent& early = Agent({0, 0, -5});   // no mesh yet
    EXPECT_FALSE(early.IsOnNavMesh());
    EXPECT_FALSE(early.SetDestination({0, 0, 5}));
    EXPECT_TRUE(std::isinf(early.GetRemainingDistance()));

    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    EXPECT_TRUE(early.IsOnNavMesh());   // placed when the mesh arrived
    EXPECT_FALSE(early.SetDestination({40, 0, 40}));
    // An agent created far from the mesh is not pulled onto it. It stays off until Warp names a
    // point that lies on the mesh.
    NavigationAgent& outside = Agent({40, 0, 40});
    EXPECT_FALSE(outside.IsOnNavMesh());
    EXPECT_TRUE(outside.Warp({1, 0, -5}));
    EXPECT_TRUE(outside.IsOnNavMesh());
    EXPECT_NEAR(outside.GetTransform().GetPosition().x, 1.0f, 0.05f);
}

TEST_F(NavAgent, StopsOnAJumpLinkUntilTheLinkIsCompleted)
{
    navigation.Install(NavMesh::Bake(NavTest::Gap()));
    NavigationAgent& agent = Agent({0, 0, -6});
    // With automatic crossing off, the agent stops at the link and leaves the crossing to its
    // owner, who ends it with CompleteOffMeshLink.
    agent.SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(agent.SetDestination({0, 0, 6}));
    ASSERT_TRUE(RunUntil([&] { return agent.IsOnOffMeshLink(); }));

    const OffMeshLinkData link = agent.GetCurrentOffMeshLinkData();
    EXPECT_TRUE(link.valid);
    EXPECT_EQ(link.kind, OffMeshLinkKind::JumpAcross);
    EXPECT_EQ(link.area, NavArea::Jump);
    // The floor ends at z = -1, yet the link starts near -1.6: the walkable area keeps the agent's
    // centre back from the edge.
    EXPECT_NEAR(link.start.z, -1.6f, 0.15f);
    EXPECT_NEAR(link.end.z, 1.6f, 0.15f);
    EXPECT_GT(Math::Magnitude(agent.GetDesiredVelocity()), 0.0f);   // still tells where to go

    const Vec3 waiting = agent.GetTransform().GetPosition();
    // Half a second of steps must not move the agent at all; the position is compared exactly, so
    // even slow drift toward the edge shows.
    for (int i = 0; i < 30; ++i) {
        world.Step(Frame);
    }
    EXPECT_TRUE(agent.IsOnOffMeshLink());
    EXPECT_EQ(agent.GetTransform().GetPosition(), waiting);
    EXPECT_LT(waiting.z, -1.0f);

    // Completing the link takes effect at once: without another step the agent is off the link and
    // stands on the far side, z above 1.
    agent.CompleteOffMeshLink();
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    EXPECT_GT(agent.GetTransform().GetPosition().z, 1.0f);   // on the far side
    ASSERT_TRUE(RunUntil([&] { return agent.GetRemainingDistance() < 0.05f; }));
    EXPECT_LT(Math::Distance(agent.GetTransform().GetPosition(), Vec3(0, 0, 6)), 0.2f);
}

TEST_F(NavAgent, TraversesADropDownLinkByItself)
{
    navigation.Install(NavMesh::Bake(NavTest::Ledge()));
    // The start is on top of the ledge, 1.5 up, and the destination is on the floor, so the way
    // down has to use a link.
    NavigationAgent& agent = Agent({0, 1.5f, -0.5f});
    ASSERT_TRUE(agent.SetDestination({0, 0, 6}));
    bool sawLink = false;
    // The condition doubles as an observer: it sees the frames in which the agent is on the link.
    // sawLink proves that such a frame occurred, without which the check of the kind would not
    // have run.
    ASSERT_TRUE(RunUntil([&] {
        if (agent.IsOnOffMeshLink()) {
            sawLink = true;
            EXPECT_EQ(agent.GetCurrentOffMeshLinkData().kind, OffMeshLinkKind::DropDown);
        }
        return agent.GetRemainingDistance() < 0.05f;
    }));
    EXPECT_TRUE(sawLink);
    EXPECT_LT(Math::Distance(agent.GetTransform().GetPosition(), Vec3(0, 0, 6)), 0.2f);
}

TEST_F(NavAgent, FollowsAPositionItDoesNotControl)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({0, 0, -5});
    // With both updates off the agent still plans and steers but leaves the transform alone, so
    // whoever owns the character can move it.
    agent.SetUpdatePosition(false);
    agent.SetUpdateRotation(false);
    ASSERT_TRUE(agent.SetDestination({-8, 0, -5}));
    world.Step(Frame);
    // The goal lies straight along -x, so the wanted velocity must point that way, even though the
    // transform has not moved.
    EXPECT_LT(agent.GetDesiredVelocity().x, -1.0f);   // steering points along the path
    EXPECT_EQ(agent.GetTransform().GetPosition(), Vec3(0, 0, -5));   // nothing moved it

    // Whoever moves the character reports where it went; a far jump re-plans from there.
    agent.SetNextPosition({-1, 0, -5});
    EXPECT_NEAR(agent.GetNextPosition().x, -1.0f, 0.05f);
    // This point is on the other side of the wall, off the path planned so far, so following the
    // old corners would make no sense.
    agent.SetNextPosition({5, 0, 5});
    EXPECT_NEAR(agent.GetNextPosition().z, 5.0f, 0.05f);
    world.Step(Frame);
    EXPECT_EQ(agent.GetPathStatus(), NavMeshPathStatus::Complete);
    // The straight line from (5, 5) to (-8, -5) is already about 16.4 long. The old path from x =
    // -1 to x = -8 was about 7, so a distance kept from before the jump would fail.
    EXPECT_GT(agent.GetRemainingDistance(), 13.0f);   // around the wall again
    agent.SetStopped(true);
    for (int i = 0; i < 60; ++i) {
        world.Step(Frame);
    }
    EXPECT_EQ(agent.GetDesiredVelocity(), Vec3(0));
}

// The way a character controller drives an agent it does not let move: the character walks by
// the desired velocity, reports where it went each frame, jumps across jump links, completes a
// drop-down link while still on the ledge and, on landing, puts the agent where it came down
// and hands it the destination again.
TEST_F(NavAgent, CharacterDrivenAgentCrossesLinksItDoesNotTraverse)
{
    // One way of leaving a floor: the map, the route, the link kind that must turn up, and a
    // ground function that stands in for physics under the character.
    struct Case {
        const char* name;
        // A function and not a finished input, so that each case bakes its own mesh when its turn
        // comes.
        NavMeshBuildInput (*map)();
        Vec3 start;
        Vec3 destination;
        OffMeshLinkKind kind;
        float (*ground)(const Vec3&);   // height under a point, NaN over a gap
    };
    const Case cases[] = {
        {"jump across the gap", &NavTest::Gap, {0, 0, -6}, {0, 0, 6}, OffMeshLinkKind::JumpAcross,
         [](const Vec3& p) { return std::abs(p.z) >= 1.0f ? 0.0f : std::nanf(""); }},
        {"drop from the ledge", &NavTest::Ledge, {0, 1.5f, -0.5f}, {0, 0, 6}, OffMeshLinkKind::DropDown,
         [](const Vec3& p) { return std::abs(p.x) < 2.0f && std::abs(p.z) < 2.0f ? 1.5f : 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world and navigation system in place of the fixture's, so that no
        // agent or mesh of the first case reaches the second.
        World caseWorld;
        NavigationSystem caseNavigation(caseWorld);
        caseNavigation.Install(NavMesh::Bake(c.map()));
        SceneObject& bot = caseWorld.CreateObject("Bot");
        bot.GetTransform().SetPosition(c.start);
        auto& agent = bot.AddComponent<NavigationAgent>();
        agent.SetUpdatePosition(false);
        agent.SetUpdateRotation(false);
        agent.SetAutoTraverseOffMeshLink(false);
        ASSERT_TRUE(agent.SetDestination(c.destination));

        // The character's position is the real one here; the agent only advises and is told the
        // result at the end of the frame.
        Vec3 character = c.start;
        bool grounded = true;
        bool sawLink = false;
        bool arrived = false;
        for (int frame = 0; frame < 900 && !arrived; ++frame) {
            Vec3 velocity = agent.GetDesiredVelocity();
            // On a link the wanted velocity is not enough. A jump steers straight for the link's
            // end, while a drop is completed at once and the character keeps walking over the
            // edge.
            if (agent.IsOnOffMeshLink()) {
                const OffMeshLinkData link = agent.GetCurrentOffMeshLinkData();
                EXPECT_EQ(link.kind, c.kind);
                sawLink = true;
                if (link.kind == OffMeshLinkKind::JumpAcross) {
                    Vec3 toEnd = link.end - character;
                    // Height is left out of the direction, since the ground function decides it. A
                    // character already above the end has no direction left, hence the check
                    // before normalizing.
                    toEnd.y = 0.0f;
                    velocity = Math::Magnitude(toEnd) > 1e-5f ? Math::Normalized(toEnd) * agent.m_Speed : Vec3(0.0f);
                } else if (grounded) {
                    agent.CompleteOffMeshLink();
                }
            }
            character += Vec3(velocity.x, 0.0f, velocity.z) * Frame;
            // NaN means there is no floor below. The character then keeps its last height and
            // counts as airborne, which is how the crossing of the gap is noticed.
            const float height = c.ground(character);
            const bool wasGrounded = grounded;
            grounded = !std::isnan(height);
            if (grounded) {
                character.y = height;   // a drop lands at once
            }
            // This is the frame of landing: in the air before, on the floor now. The ledge map has
            // ground everywhere, so its drop does not come through here; its link was completed on
            // the ledge.
            if (grounded && !wasGrounded) {
                agent.CompleteOffMeshLink();
                // The destination must be read before the warp, because Warp drops the path and
                // makes the new position the destination.
                const Vec3 destination = agent.GetDestination();
                agent.Warp(character);
                // The limit is squared, so 1e-10 stands for 0.00001 m: the destination is handed
                // over again only if the warp really changed it and the agent is on the mesh.
                if (Math::SqrMagnitude(agent.GetDestination() - destination) >= 1e-10f && agent.IsOnNavMesh()) {
                    agent.SetDestination(destination);
                }
            }
            caseWorld.Step(Frame);
            // Reporting after the step means the next frame's wanted velocity is asked of an agent
            // that knows where the character really is.
            agent.SetNextPosition(character);
            // Both must have arrived: after a completed link the agent may already be across while
            // the character is still on its way.
            arrived = agent.HasPath() && agent.GetRemainingDistance() < 0.05f &&
                      Math::Distance(character, c.destination) < 0.3f;
        }
        EXPECT_TRUE(sawLink);
        EXPECT_TRUE(arrived) << "stopped at " << character.x << " " << character.y << " " << character.z;
    }
}

TEST_F(NavAgent, WarpDropsThePathAndRevivesOnTheMesh)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({0, 0, -5});
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    world.Step(Frame);
    ASSERT_TRUE(agent.HasPath());
    // Warp succeeds on a point of the mesh, and the path is gone at once. Keeping it would send
    // the agent back along corners planned from the old place.
    ASSERT_TRUE(agent.Warp({3, 0, -3}));
    EXPECT_FALSE(agent.HasPath());
    EXPECT_NEAR(agent.GetDestination().x, 3.0f, 0.05f);
    // A warp to a point without mesh fails and also takes the agent off the mesh; it does not stay
    // at its previous place.
    EXPECT_FALSE(agent.Warp({40, 0, 40}));
    EXPECT_FALSE(agent.IsOnNavMesh());
}

// The agent keeps its corners and the mesh point of its destination between questions; each
// answer must still follow the destination it was asked for.
TEST_F(NavAgent, RemainingDistanceFollowsEveryMoveOfTheDestination)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({-5, 0, -5});
    agent.SetStopped(true);   // it plans and measures but stands where it is
    struct Case {
        float z;           // destination (-5, 0, z)
        const char* why;
    };
    // The rows run in order on one agent, so each one meets what the row before left behind. The
    // agent stands at z = -5, so the distance is |z + 5|: 3 for -2, 2 for -3, 3.5 for -1.5.
    const Case cases[] = {
        {-2.0f, "a first destination"},
        {-3.0f, "moved along the goal polygon: the corridor's end slides"},
        {-3.0f, "asked again"},
        {-1.5f, "moved further"},
        {-2.0f, "moved back"},
        {-8.0f, "behind the agent"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(agent.SetDestination({-5, 0, c.z})) << c.why;
        world.Step(Frame);
        EXPECT_NEAR(agent.GetRemainingDistance(), std::abs(c.z + 5.0f), 0.15f) << c.why;
        // Both -2 and -8 are 3 away, so the distance alone could not tell a stale destination from
        // the new one; its z can.
        EXPECT_NEAR(agent.GetDestination().z, c.z, 0.05f) << c.why;
    }
}

// The comparison mostly answers from the straight line to the corridor's end; it must agree
// with the distance itself at every step of a walk round the wall, arrival included.
TEST_F(NavAgent, RemainingDistanceComparisonsAgreeWithTheDistance)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({0, 0, -5});
    agent.m_StoppingDistance = 0.1f;
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    // The values reach from well inside the stopping distance to beyond the straight 10 between
    // start and goal, so the walk gives both clear answers and close ones.
    const float thresholds[] = {0.01f, 0.1f, 0.3f, 1.0f, 4.0f, 9.0f, 12.0f, 20.0f};
    int frame = 0;
    const bool arrived = RunUntil([&] {
        const float d = thresholds[frame % std::size(thresholds)];
        // The threshold changes every frame and the kind of comparison after each round of eight:
        // frames 0 to 7 ask "below", 8 to 15 "below or equal", then it starts again.
        const bool orEqual = (frame / std::size(thresholds)) % 2 == 1;
        ++frame;
        const bool below = agent.IsRemainingDistanceBelow(d, orEqual);   // asked before the distance is found
        const float remaining = agent.GetRemainingDistance();
        // The frame, threshold and distance are printed because a disagreement may last for one
        // frame of the walk only.
        EXPECT_EQ(below, orEqual ? remaining <= d : remaining < d) << "frame " << frame << ", " << d << " m, " << remaining;
        return agent.HasPath() && remaining <= 0.1f && Math::Magnitude(agent.GetVelocity()) < 0.05f;
    });
    EXPECT_TRUE(arrived);
}

TEST_F(NavAgent, WaitingOnALinkKeepsItsRemainingDistance)
{
    navigation.Install(NavMesh::Bake(NavTest::Gap()));
    NavigationAgent& agent = Agent({0, 0, -6});
    agent.SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(agent.SetDestination({0, 0, 6}));
    ASSERT_TRUE(RunUntil([&] { return agent.IsOnOffMeshLink(); }));
    // Taken on arrival at the link and compared with the value after each further step: waiting
    // must neither use up distance nor lose the path beyond the link.
    const float waiting = agent.GetRemainingDistance();
    // From the link's start at z = -1.6 to the goal at 6 is 7.6 in a straight line, so a smaller
    // value would leave out part of the way.
    EXPECT_GT(waiting, 7.6f);   // at least the straight way from the link's start
    for (int i = 0; i < 10; ++i) {
        world.Step(Frame);
        ASSERT_FLOAT_EQ(agent.GetRemainingDistance(), waiting) << "frame " << i;
    }
}

TEST_F(NavAgent, ADestinationIsLookedUpOnTheMeshInstalledNow)
{
    navigation.Install(NavMesh::Bake(NavTest::WallAndIsland()));
    NavigationAgent& agent = Agent({0, 0, -5});
    const Vec3 offTheNextMesh{-8, 0, -5};
    ASSERT_TRUE(agent.SetDestination(offTheNextMesh));
    navigation.Install(NavMesh::Bake(NavTest::Gap()));   // floors x -5..5 only
    // The agent at (0, 0, -5) stands on the floors of both maps, so it survives the exchange, and
    // a refusal below can only come from the destination.
    ASSERT_TRUE(agent.IsOnNavMesh());
    // The same point was accepted a moment ago. A mesh point remembered from the first map would
    // let it through again, although the new floor ends at x = -5.
    EXPECT_FALSE(agent.SetDestination(offTheNextMesh));
    EXPECT_TRUE(agent.SetDestination({0, 0, -7}));
}

// A map scene authored as JSON: loading it bakes its mesh on the loading thread and installs
// the mesh when the scene activates; unloading removes it.
TEST(NavSceneBake, LoadingAMapBakesItsMeshAndUnloadingDropsIt)
{
    // The scene names its components by type, so the types must be registered before the first
    // scene is read.
    RegisterEngineTypes(TypeRegistry::Get());
    const TestSupport::TempDir folder;
    const std::filesystem::path root = folder.Path();
    std::filesystem::create_directories(root / "Maps");
    std::ofstream(root / "Maps" / "Gap.json") << R"({
      "type": "Scene",
      "objects": [
        {"id": "settings", "name": "Navigation", "components": [
           {"type": "NavMeshSettings", "m_AgentRadius": 0.5, "m_AgentHeight": 2, "m_CellSize": 0.15}]},
        {"id": "a", "name": "FloorA", "position": [0, -0.5, -5],
         "components": [{"type": "BoxCollider", "m_Size": [10, 1, 8]}]},
        {"id": "b", "name": "FloorB", "position": [0, -0.5, 5],
         "components": [{"type": "BoxCollider", "m_Size": [10, 1, 8]}]},
        {"id": "crate", "name": "Crate", "position": [3, 0.5, 5],
         "components": [{"type": "PhysicsBody"}, {"type": "BoxCollider"}]},
        {"id": "zone", "name": "Zone", "position": [-3, 0.5, 5],
         "components": [{"type": "BoxCollider", "m_IsTrigger": true}]},
        {"id": "from", "name": "LinkStart", "position": [0, 0, -1.6]},
        {"id": "to", "name": "LinkEnd", "position": [0, 0, 1.6]},
        {"id": "link", "name": "Link", "components": [
           {"type": "OffMeshLink", "m_Start": {"ref": "from"}, "m_End": {"ref": "to"},
            "m_Kind": "JumpAcross", "m_Area": 2}]},
        {"id": "gate", "name": "Gate", "components": [
           {"type": "OffMeshLink", "m_Start": {"ref": "from"}, "m_End": {"ref": "to"},
            "m_Kind": "Manual", "m_Activated": false}]}
      ]
    })";

    // The stream above is a temporary, so the file is written out and closed before anything reads
    // it. The first part checks what is gathered for the bake, without a world or a loading
    // thread.
    NavMeshBuildInput input;
    {
        AssetStore store(root.string());
        std::vector<std::unique_ptr<SceneObject>> roots;
        ASSERT_TRUE(store.ReadScene("Maps/Gap", roots));
        const NavMeshSettings* settings = GatherBuildInput(roots, input);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(input.sources.size(), 2u);   // the crate moves and the zone is a trigger
        // An assertion and not an expectation, since the lines below index both links.
        ASSERT_EQ(input.links.size(), 2u);   // the switched-off gate too, so that it can be switched on
        EXPECT_EQ(input.links[0].kind, OffMeshLinkKind::JumpAcross);
        EXPECT_FALSE(input.links[1].activated);
        // The link itself holds only references. Its start comes from the position of the object
        // called "from", so this shows that the reference was resolved.
        EXPECT_NEAR(input.links[0].start.z, -1.6f, 1e-5f);
    }

    World world;
    AssetStore store(root.string());
    SceneManager scenes(world, store);
    // The navigation system is given the scene manager so that its mesh follows the scenes; in the
    // tests above the mesh was installed by hand.
    NavigationSystem navigation(world, &scenes);
    auto op = scenes.LoadSceneAsync("Maps/Gap");
    // The loading thread bakes while frames go by.
    for (int i = 0; i < 1000 && !op->isDone; ++i) {
        // Frames must go on while loading, because the scene activates during a step. The short
        // sleep gives the loading thread real time to bake; 1000 rounds wait at least five seconds
        // before giving up.
        world.Step(Frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(op->isDone);
    ASSERT_NE(op->scene, nullptr);
    NavMesh* mesh = navigation.GetNavMesh();
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    // The two floors do not touch, so a complete path proves that the link was baked in and that
    // the mesh is the one in use.
    ASSERT_TRUE(Navigation::CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_TRUE(mesh->GetLink(0).link);   // the live link component
    // The scene gives the area as the number 2; looking up the name "Jump" must lead to the same
    // area.
    EXPECT_EQ(Navigation::GetAreaFromName("Jump"), mesh->GetLink(0).area);

    auto unload = scenes.UnloadSceneAsync(*op->scene);
    // Unloading also finishes over frames, but there is nothing to bake, so ten steps without
    // sleeping are allowed.
    for (int i = 0; i < 10 && !unload->isDone; ++i) {
        world.Step(Frame);
    }
    EXPECT_EQ(navigation.GetNavMesh(), nullptr);
}

} // namespace
