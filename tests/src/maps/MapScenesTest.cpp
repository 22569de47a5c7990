// The playable maps (assets/Maps, assets/Scenes/Maps): each scene loads the way a match loads
// it (worker-thread build and navigation bake, then activation) and offers what the game
// expects of a map: two team spawn areas standing on open ground, finish camera points, bot
// points spread over a connected navigation mesh, working off-mesh links, a climbable ledge
// and an out-of-bounds volume under everything.
#include "src/core/CoreModule.h"
#include "src/game/GameTypes.h"
#include "src/game/Map.h"
#include "src/game/RespawnTrigger.h"
#include "src/setup/GameTypeSetup.h"
#include "src/game/TeamSpawnData.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavMeshComponents.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;
using Game::MapData;
using Game::SpawnPoint;
using Game::TeamSpawnData;

namespace {

// The list test reads only the map assets, while the other tests share one fixture that owns a
// world, its physics, the scene manager and the navigation system. Each of those tests calls
// Load() before its checks: it steps the world until the asynchronous load ends, then fills the
// component lists and the mesh pointer that the checks read. Geometry is judged with downward
// rays, capsule-sized overlaps and path queries against one shared set of limits, so the same
// rules hold for all three scenes. The list test and the fixture both reset the domains before and
// after, since types and assets are reached through process-wide registries.
constexpr float Frame = 1.0f / 60.0f;
const Vec3 Down(0.0f, -1.0f, 0.0f);
const Vec3 Up(0.0f, 1.0f, 0.0f);

// What a character needs: its capsule (radius about 0.4, height 1.8) and the bake's agent.
constexpr float CharacterRadius = 0.35f;
// Used in two ways: as the search distance when a point is snapped to the mesh, and as the slack
// allowed between a path's last corner and its target.
constexpr float OnMeshDistance = 0.5f;
// Measured between the points of both teams taken together, not within one team.
constexpr float MinSpawnSpacing = 1.0f;
// Per team, not for the whole map.
constexpr int MinSpawnPoints = 6;
constexpr int MinBotPoints = 8;
// A full 3D distance, so two points stacked on different floors may be closer than this in plan.
constexpr float MinBotPointSpacing = 3.0f;
constexpr float LedgeMin = 1.8f;   // what the hang ability climbs
constexpr float LedgeMax = 2.5f;

// Every solid of the layout (layer 0): the renderer draws what the physics collides with.
constexpr std::uint32_t SolidLayers = LayerMask::Of(0);

// Called after the domain resets and before the asset root is set, so the registry knows the
// game's types when the first asset is read.
void RegisterTypes()
{
    Setup::RegisterAllTypes(TypeRegistry::Get());
}

// Drops the height so that distances and directions compare in plan. The result keeps its
// shortened length: (3, 4, 0) of length 5 becomes (3, 0, 0) of length 3.
Vec3 Horizontal(const Vec3& v) { return {v.x, 0.0f, v.z}; }

std::string Str(const Vec3& v)
{
    // snprintf cuts the text at the end of the buffer instead of overrunning it, so huge
    // coordinates only shorten a failure message.
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

// Hears collisions on the out-of-bounds volume, as its RespawnTrigger would.
class CollisionProbe final : public Component {
public:
    // The other collider is ignored, so a count above zero says only that something touched the
    // volume after the probe was added.
    void OnCollisionEnter(const Collision&) override { ++enters; }
    int enters = 0;
};

// The map list itself: a progression of three, read in the order it is played.
TEST(MapList, ThreeMapsInProgressionOrderWithTheirScenesAndIcons)
{
    Core::ResetDomain();
    Game::ResetDomain();
    RegisterTypes();
    AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
    // Opened before the assets are read, so that whatever is logged while they load lands in the
    // capture and fails the check at the end.
    Log::ScopedCapture capture;
    // The order of this vector is itself under test: the loop compares each map's index with its
    // position here.
    const std::vector<const MapData*> maps = AssetStore::Main().LoadAll<MapData>("Maps/");
    ASSERT_EQ(maps.size(), 3u);
    // Sets collapse duplicates, so three entries at the end prove that no two maps share a title
    // or a scene.
    std::set<std::string> titles;
    std::set<std::string> sceneNames;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const MapData& map = *maps[i];
        EXPECT_EQ(map.Index(), static_cast<int>(i)) << map.Title();   // the selection lists them as they are played
        titles.insert(map.Title());
        sceneNames.insert(map.SceneName());
        // The scene name is a path below the assets root without its extension; the icon path
        // below is joined as it stands and must carry its own.
        EXPECT_TRUE(std::filesystem::exists(std::string(FIVEFOLD_ASSETS_DIR) + "/" + map.SceneName() + ".json"))
            << map.SceneName();
        EXPECT_TRUE(std::filesystem::exists(std::string(FIVEFOLD_ASSETS_DIR) + "/" + map.Icon())) << map.Icon();
    }
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_EQ(sceneNames.size(), 3u);
    // The streamed message is evaluated only when the check fails, which is exactly when there is
    // a first entry to read.
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().message;
    Core::ResetDomain();
    Game::ResetDomain();
}

// The parameter is a map's short name, such as "Depot". GoogleTest builds a new fixture for each
// test and parameter, so every test loads its scene again and sees nothing that another test
// changed in it.
class MapScene : public ::testing::TestWithParam<const char*> {
protected:
    // Carries two times in nanoseconds from the loading thread to the test. The members are atomic
    // because the threads differ, and the struct is held by shared_ptr so that the build steps can
    // keep it alive on their own.
    struct BakeClock {
        std::atomic<std::int64_t> startNs{0};
        std::atomic<std::int64_t> endNs{0};
        // A steady clock never jumps when the system time is set. Its origin is arbitrary, so only
        // the difference of two readings means anything.
        static std::int64_t Now()
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
    };

    // Prepares the systems but loads nothing: GoogleTest's fatal assertions return from a void
    // function and cannot be used in a constructor, so loading is left to Load().
    MapScene()
    {
        Core::ResetDomain();
        Game::ResetDomain();
        RegisterTypes();
        AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        // Build steps run in order on the loading thread: these two bracket the navigation bake.
        scenes.AddBuildStep([clock = bakeClock](SceneBuild&) { clock->startNs = BakeClock::Now(); });
        // Must stay between the two clock steps. The navigation system gets the scene manager
        // here, and its bake is timed only because its place in the step order falls between them.
        navigation.emplace(world, &scenes);
        scenes.AddBuildStep([clock = bakeClock](SceneBuild&) { clock->endNs = BakeClock::Now(); });
    }
    // The body runs before the members are destroyed, so the domains are reset while the world,
    // the scene manager and the navigation system still exist.
    ~MapScene() override
    {
        Core::ResetDomain();
        Game::ResetDomain();
    }

    // Loads the map's scene as a match does and gathers what the checks read.
    void Load()
    {
        mapData = AssetStore::Main().Load<MapData>(std::string("Maps/") + GetParam());
        ASSERT_NE(mapData, nullptr);
        auto op = scenes.LoadSceneAsync(mapData->SceneName());
        // Gives up after 3000 steps, which is 50 simulated seconds and at least 3 real ones. The
        // sleep leaves time to the loading thread; without it the steps could run out before the
        // load is done.
        for (int i = 0; i < 3000 && !op->isDone; ++i) {
            world.Step(Frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this function, not the test that called it. That is why the
        // tests wrap the call in ASSERT_NO_FATAL_FAILURE: otherwise they would go on with null
        // pointers.
        ASSERT_TRUE(op->isDone);
        ASSERT_NE(op->scene, nullptr) << mapData->SceneName();
        scene = op->scene;
        world.Step(Frame);   // colliders registered, Map created

        for (SceneObject* root : scene->GetRootObjects()) {
            root->GetComponentsInChildren(maps);
            root->GetComponentsInChildren(boxes);
            root->GetComponentsInChildren(links);
            root->GetComponentsInChildren(respawnTriggers);
            root->GetComponentsInChildren(lights);
            root->GetComponentsInChildren(renderSettings);
            root->GetComponentsInChildren(cameras);
            root->GetComponentsInChildren(navSettings);
        }
        // Exactly one Map is required, which also makes the front() below valid.
        ASSERT_EQ(maps.size(), 1u);
        map = maps.front();
        mesh = navigation->GetNavMesh();
        ASSERT_NE(mesh, nullptr) << "no navigation mesh was baked";
    }

    // The ground under a point (the same ray the team manager casts to place a character).
    bool Ground(const Vec3& point, RaycastHit& hit) const
    {
        // The ray has no length limit, so a caller that cares how close the ground is must look at
        // hit.distance. The out-of-bounds volume does not count as ground, because its layer is
        // kept out of the default raycast layers.
        return Physics::Raycast(point, Down, hit, Math::Infinity, LayerMask::DefaultRaycastLayers, QueryTriggers::Ignore);
    }

    // A standing character's capsule at `feet` touches no solid.
    bool StandingRoom(const Vec3& feet) const
    {
        // Only the number of hits is used, and one is enough to fail, so the size of the array
        // does not limit the check.
        std::array<Collider*, 4> found{};
        // Three spheres stand in for the capsule, centred 0.5, 0.9 and 1.45 m above the feet. They
        // cover 0.15 to 0.85, 0.55 to 1.25 and 1.1 to 1.8 m, so there is no gap in height, and the
        // lowest stays clear of the floor the character stands on.
        for (float y : {CharacterRadius + 0.15f, 0.9f, 1.8f - CharacterRadius}) {
            if (Physics::OverlapSphereNonAlloc(feet + Vec3(0, y, 0), CharacterRadius, found, SolidLayers,
                                               QueryTriggers::Ignore) > 0) {
                return false;
            }
        }
        return true;
    }

    // onMesh is written only on success.
    bool OnMesh(const Vec3& point, Vec3& onMesh) const
    {
        NavMeshHit hit;
        if (!mesh->SamplePosition(point, hit, OnMeshDistance, NavArea::AllAreas)) {
            return false;
        }
        onMesh = hit.position;
        return true;
    }

    // A complete path that ends where it was asked to go.
    ::testing::AssertionResult Reaches(const Vec3& from, const Vec3& to, NavMeshPath& path) const
    {
        if (!mesh->CalculatePath(from, to, NavArea::AllAreas, path)) {
            return ::testing::AssertionFailure() << "no path " << Str(from) << " -> " << Str(to);
        }
        // A path may be found and still stop short, so both its status and its end are checked.
        // The emptiness test has to come before back(), which is invalid on an empty list.
        if (path.status != NavMeshPathStatus::Complete || path.GetCorners().empty() ||
            Math::Distance(path.GetCorners().back(), to) > OnMeshDistance) {
            return ::testing::AssertionFailure() << "partial path " << Str(from) << " -> " << Str(to) << " ends at "
                                                 << (path.GetCorners().empty() ? "nothing" : Str(path.GetCorners().back()));
        }
        return ::testing::AssertionSuccess();
    }

    // Unset references are skipped, so the result can be shorter than the input and its indices
    // need not match.
    std::vector<Vec3> Positions(const std::vector<Ref<SpawnPoint>>& points) const
    {
        std::vector<Vec3> out;
        for (const Ref<SpawnPoint>& p : points) {
            if (p) {
                out.push_back(p->GetTransform().GetPosition());
            }
        }
        return out;
    }

    // Declaration order matters: the members below are constructed with the world and, for
    // navigation, the scene manager. C++ destroys members in reverse, so each user goes before
    // what it refers to.
    World world;
    PhysicsWorld physics{world};
    SceneManager scenes{world, AssetStore::Main()};
    std::shared_ptr<BakeClock> bakeClock = std::make_shared<BakeClock>();
    std::optional<NavigationSystem> navigation;

    // The pointers from here on are borrowed, never deleted here, and stay null or empty until
    // Load() has filled them.
    const MapData* mapData = nullptr;
    Scene* scene = nullptr;
    Game::Map* map = nullptr;
    NavMesh* mesh = nullptr;
    std::vector<Game::Map*> maps;
    std::vector<BoxCollider*> boxes;
    std::vector<OffMeshLink*> links;
    std::vector<Game::RespawnTrigger*> respawnTriggers;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> renderSettings;
    std::vector<Camera*> cameras;
    std::vector<NavMeshSettings*> navSettings;
};

} // namespace

TEST_P(MapScene, LoadsCleanlyWithItsLightAndNavigationSettings)
{
    Log::ScopedCapture capture;
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().message;

    EXPECT_EQ(lights.size(), 1u);
    EXPECT_EQ(renderSettings.size(), 1u);
    EXPECT_TRUE(cameras.empty()) << "the base scene owns the camera";
    // The counts above may fail and let the test go on; this one has to stop it, because front()
    // follows.
    ASSERT_EQ(navSettings.size(), 1u);
    const NavMeshSettings& s = *navSettings.front();
    EXPECT_NEAR(s.m_AgentRadius, 0.4f, 0.05f);
    EXPECT_NEAR(s.m_AgentHeight, 1.8f, 0.1f);
    EXPECT_NEAR(s.m_AgentClimb, 0.4f, 0.05f);
    EXPECT_EQ(s.m_AgentSlope, 45.0f);

    // Every solid is static, on the layout layer and drawn at the size it collides with.
    int solids = 0;
    for (const BoxCollider* box : boxes) {
        // The out-of-bounds volume follows other rules, such as lying outside the default raycast
        // layers, and has its own test.
        if (box->GetSceneObject().GetComponent<Game::RespawnTrigger>()) {
            continue;
        }
        const std::string name = box->GetSceneObject().GetName();
        EXPECT_FALSE(box->IsTrigger()) << name;
        EXPECT_EQ(box->GetAttachedBody(), nullptr) << name;
        EXPECT_EQ(box->GetLayer(), 0) << name;
        // With unit size and zero centre the scale alone sets the extents: a scale of (4, 1, 2)
        // collides as a box of 4 by 1 by 2 m around the object's position.
        EXPECT_EQ(box->GetSize(), Vec3(1.0f)) << name << ": size it by its scale, as the mesh is";
        EXPECT_EQ(box->GetCenter(), Vec3(0.0f)) << name;
        const MeshRenderer* renderer = box->GetSceneObject().GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << name << " is invisible";
        EXPECT_EQ(renderer->m_Mesh, MeshKind::Box) << name;
        ++solids;
    }
    // Nanoseconds to milliseconds: a difference of 12,500,000 becomes 12.5. Both steps have run by
    // now, as the load is finished.
    const double bakeMs = static_cast<double>(bakeClock->endNs - bakeClock->startNs) / 1e6;
    std::printf("[ map      ] %-10s %3d solids, %2zu links, %5d navigation polygons, baked in %.1f ms\n", GetParam(),
                solids, links.size(), mesh->GetPolygonCount(), bakeMs);
    RecordProperty("solids", solids);
    // Adding a half before the cast rounds to the nearest whole number, so 12.4 is recorded as 12
    // and 12.5 as 13.
    RecordProperty("bakeMilliseconds", static_cast<int>(bakeMs + 0.5));
}

// Works in two passes, because the facing check needs the middle between both areas: first the
// centre of each area, then every point and finish camera.
TEST_P(MapScene, TwoTeamSpawnAreasOnOpenGroundFacingIntoTheMap)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    const auto* red = AssetStore::Main().Load<Game::TeamData>("Teams/Red");
    const auto* blue = AssetStore::Main().Load<Game::TeamData>("Teams/Blue");
    // Two entries and a hit for each of the two teams leave no room for a third area. The null
    // checks also guard the dereferences below.
    ASSERT_EQ(map->TeamSpawnDataMap().size(), 2u);
    ASSERT_NE(map->GetTeamSpawnData(red), nullptr);
    ASSERT_NE(map->GetTeamSpawnData(blue), nullptr);

    std::vector<Vec3> centres;
    for (const auto* team : {red, blue}) {
        const std::vector<Vec3> points = Positions(map->GetTeamSpawnData(team)->SpawnPoints());
        Vec3 centre(0.0f);
        for (const Vec3& p : points) {
            // Each point is divided before it is added, which sums to the mean. With no points the
            // body never runs, so nothing is divided by zero.
            centre += p / static_cast<float>(points.size());
        }
        centres.push_back(centre);
    }
    const Vec3 middle = (centres[0] + centres[1]) * 0.5f;
    EXPECT_GT(Math::Distance(Horizontal(centres[0]), Horizontal(centres[1])), 20.0f) << "the teams start apart";

    std::vector<Vec3> everyPoint;
    for (int t = 0; t < 2; ++t) {
        // The centres were pushed red first, then blue, so t selects the same team in both places.
        TeamSpawnData& area = *map->GetTeamSpawnData(t == 0 ? red : blue);
        const std::string team = area.Team()->DisplayName();
        ASSERT_GE(static_cast<int>(area.SpawnPoints().size()), MinSpawnPoints) << team;
        for (const Ref<SpawnPoint>& point : area.SpawnPoints()) {
            const Transform& t0 = point->GetTransform();
            const Vec3 p = t0.GetPosition();
            RaycastHit hit;
            ASSERT_TRUE(Ground(p, hit)) << team << " spawn point over nothing at " << Str(p);
            // The marker may hang up to a metre above the floor, so the checks below use the hit
            // point and not the marker.
            EXPECT_LT(hit.distance, 1.0f) << team << " spawn point floats at " << Str(p);
            // A normal with y above 0.95 allows a slope of about 18 degrees.
            EXPECT_GT(hit.normal.y, 0.95f) << team << " spawn ground is not level at " << Str(p);
            EXPECT_TRUE(StandingRoom(hit.point)) << team << " spawn point inside a prop at " << Str(p);
            Vec3 onMesh;
            EXPECT_TRUE(OnMesh(hit.point, onMesh)) << team << " spawn point off the navigation mesh at " << Str(p);
            // A dot product above 0.5 means within 60 degrees of the middle. The flattened forward
            // vector is not normalized again, so a pitched marker has to aim more closely.
            EXPECT_GT(Math::Dot(Horizontal(t0.Forward()), Math::Normalized(Horizontal(middle - p))), 0.5f)
                << team << " spawn point faces away from the fight at " << Str(p);
            everyPoint.push_back(p);
        }

        // The finish camera stands off the area, above ground, and sees the team.
        const Transform* camera = area.CameraFinishPoint();
        ASSERT_NE(camera, nullptr) << team;
        const Vec3 eye = camera->GetPosition();
        RaycastHit below;
        EXPECT_TRUE(Ground(eye, below)) << team << " finish camera over nothing";
        // Raised half a metre so that the sight line ends above the ground and not in it.
        const Vec3 target = centres[static_cast<std::size_t>(t)] + Vec3(0, 0.5f, 0);
        // Taken in 3D, so pitch counts as well: 0.9 allows about 26 degrees off the target.
        EXPECT_GT(Math::Dot(camera->Forward(), Math::Normalized(target - eye)), 0.9f) << team << " finish camera looks away";
        RaycastHit blocked;
        EXPECT_FALSE(Physics::Linecast(eye, target, blocked, SolidLayers, QueryTriggers::Ignore))
            << team << " finish camera view blocked by " << blocked.sceneObject->GetName();
    }
    // Starting j after i visits each pair once, across both teams: 12 points make 66 pairs.
    for (std::size_t i = 0; i < everyPoint.size(); ++i) {
        for (std::size_t j = i + 1; j < everyPoint.size(); ++j) {
            EXPECT_GE(Math::Distance(everyPoint[i], everyPoint[j]), MinSpawnSpacing)
                << "spawn points crowd at " << Str(everyPoint[i]);
        }
    }

    // Out-of-bounds characters come back at the origin: it must be open, walkable ground.
    RaycastHit origin;
    // Starts 3 m up so that a low prop on the origin is hit first. A crate 1 m high would give y =
    // 1 and fail the height check.
    ASSERT_TRUE(Ground(Vec3(0, 3, 0), origin));
    EXPECT_NEAR(origin.point.y, 0.0f, 0.05f);
    EXPECT_TRUE(StandingRoom(origin.point));
    Vec3 onMesh;
    EXPECT_TRUE(OnMesh(origin.point, onMesh));
}

TEST_P(MapScene, BotPointsAreSpreadOverOneConnectedNavigationMesh)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::vector<Vec3> bots = Positions(map->BotPoints());
    ASSERT_GE(static_cast<int>(bots.size()), MinBotPoints);

    // Started inside out, so the first point sets both corners of the bounds.
    Vec3 lo(Math::Infinity);
    Vec3 hi(-Math::Infinity);
    std::vector<Vec3> botsOnMesh;
    for (std::size_t i = 0; i < bots.size(); ++i) {
        lo = glm::min(lo, bots[i]);
        hi = glm::max(hi, bots[i]);
        for (std::size_t j = i + 1; j < bots.size(); ++j) {
            EXPECT_GE(Math::Distance(bots[i], bots[j]), MinBotPointSpacing) << "bot points crowd at " << Str(bots[i]);
        }
        Vec3 onMesh;
        EXPECT_TRUE(OnMesh(bots[i], onMesh)) << "bot point off the navigation mesh at " << Str(bots[i]);
        // One entry is pushed per bot point, which keeps the indices equal to those of bots for
        // the loops below.
        botsOnMesh.push_back(onMesh);
    }
    EXPECT_GE(hi.x - lo.x, 25.0f) << "bot points cover too little of the map";
    EXPECT_GE(hi.z - lo.z, 12.0f) << "bot points cover too little of the map";
    EXPECT_GE(hi.y - lo.y, LedgeMin) << "no bot point on high ground";

    // Bots patrol from any point to any other, and from either spawn area to every point.
    NavMeshPath path;
    // Both directions are tried, since a one-way drop can make a route that has no way back. Eight
    // points give 56 paths.
    for (std::size_t i = 0; i < bots.size(); ++i) {
        for (std::size_t j = 0; j < bots.size(); ++j) {
            if (i != j) {
                EXPECT_TRUE(Reaches(botsOnMesh[i], botsOnMesh[j], path));
            }
        }
    }
    for (const auto& [team, area] : map->TeamSpawnDataMap()) {
        for (const Vec3& spawn : Positions(area->SpawnPoints())) {
            RaycastHit ground;
            // Paths start from the ground under the marker, as the marker itself may float above
            // it.
            ASSERT_TRUE(Ground(spawn, ground));
            for (const Vec3& bot : botsOnMesh) {
                EXPECT_TRUE(Reaches(ground.point, bot, path)) << team->DisplayName();
            }
        }
    }
}

TEST_P(MapScene, LinksJumpTheGapAndDropFromThePlatform)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    int jumps = 0;
    int drops = 0;
    NavMeshPath path;
    for (const OffMeshLink* link : links) {
        const std::string name = link->GetSceneObject().GetName();
        const Vec3 start = link->GetStartPosition();
        const Vec3 end = link->GetEndPosition();
        // A negative index means the mesh does not know the link, so a link that exists only in
        // the scene stops the test here.
        ASSERT_GE(mesh->FindLink(*link), 0) << name;
        Vec3 startOnMesh;
        Vec3 endOnMesh;
        ASSERT_TRUE(OnMesh(start, startOnMesh)) << name << " starts off the mesh";
        ASSERT_TRUE(OnMesh(end, endOnMesh)) << name << " ends off the mesh";
        ASSERT_TRUE(Reaches(startOnMesh, endOnMesh, path)) << name;

        // The way from one end to the other takes the link: a corner at each of its ends.
        const std::vector<Vec3>& corners = path.GetCorners();
        bool crossed = false;
        for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
            // The two corners must be neighbours and in this order. Snapping can move an end by up
            // to 0.5 m, which the 0.6 m tolerance still covers.
            crossed = crossed || (Math::Distance(corners[i], start) < 0.6f && Math::Distance(corners[i + 1], end) < 0.6f);
        }
        EXPECT_TRUE(crossed) << name << " is not connected: the path walks around it";

        switch (link->m_Kind) {
        case OffMeshLinkKind::JumpAcross: {
            ++jumps;
            EXPECT_EQ(link->m_Area, NavMesh::GetAreaFromName("Jump")) << name;
            // Both ends stand on ground at one height, with a gap between them to jump.
            EXPECT_NEAR(start.y, end.y, 0.2f) << name;
            RaycastHit gap;
            const Vec3 mid = (start + end) * 0.5f + Vec3(0, 0.5f, 0);
            // Passes when there is no ground at all or when it lies more than a metre down: from a
            // start at y = 2, ground at 0.5 counts as a gap and ground at 1.5 does not. The hit is
            // read only if the ray found something.
            EXPECT_TRUE(!Ground(mid, gap) || gap.point.y < start.y - 1.0f) << name << " jumps over no gap";
            break;
        }
        // The start is the upper end, so the height difference below must be positive.
        case OffMeshLinkKind::DropDown:
            ++drops;
            EXPECT_FALSE(link->m_Bidirectional) << name << ": nobody climbs a drop";
            EXPECT_GT(start.y - end.y, 1.0f) << name;
            break;
        // Has to pass the general checks above but counts as neither a jump nor a drop.
        case OffMeshLinkKind::Manual:
            break;
        }
    }
    EXPECT_GE(jumps, 1);
    EXPECT_GE(drops, 1);
}

TEST_P(MapScene, HasAClimbableLedgeOverOpenGround)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    // An upright box with a top one can stand on, whose side rises 1.8 to 2.5 m over the ground
    // just outside it: the hang ability climbs it from a jump.
    int ledges = 0;
    for (const BoxCollider* box : boxes) {
        const Transform& t = box->GetTransform();
        // A tilt above about 2.6 degrees rules a box out, because the top below is computed as
        // centre plus half height, which fits only an upright box.
        if (box->GetLayer() != 0 || t.Up().y < 0.999f) {
            continue;
        }
        const Vec3 half = t.GetLossyScale() * box->GetSize() * 0.5f;
        // The top has to measure at least 2 by 2 m.
        if (half.x < 1.0f || half.z < 1.0f) {
            continue;
        }
        const Vec3 centre = box->GetWorldCenter();
        const float top = centre.y + half.y;
        // Probes 0.4 m beyond the middle of each side, along the box's own axes so that a turned
        // box works too. The 0.35 m spheres of the standing check then just miss the box itself.
        for (const Vec3& out : {t.Forward() * (half.z + 0.4f), -t.Forward() * (half.z + 0.4f), t.Right() * (half.x + 0.4f),
                                -t.Right() * (half.x + 0.4f)}) {
            RaycastHit ground;
            if (!Ground(Vec3(centre.x, top + 0.5f, centre.z) + out, ground) || !StandingRoom(ground.point)) {
                continue;
            }
            const float height = top - ground.point.y;
            Vec3 onTop;
            // A top at 2.4 over ground at 0.2 gives 2.2 and fits. If something taller stands
            // beside the box, the ray hits that first and the height falls out of range.
            if (height >= LedgeMin && height <= LedgeMax && OnMesh(Vec3(centre.x, top, centre.z), onTop)) {
                // Counts sides, not boxes, so one free-standing box can add four.
                ++ledges;
            }
        }
    }
    EXPECT_GE(ledges, 1);
}

TEST_P(MapScene, OutOfBoundsVolumeUnderTheWholeMapHearsCharacters)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_FALSE(respawnTriggers.empty());
    Game::RespawnTrigger& trigger = *respawnTriggers.front();
    auto* volume = trigger.GetSceneObject().GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    // RespawnTrigger acts on collisions, which solid colliders report (triggers do not).
    EXPECT_FALSE(volume->IsTrigger());
    // No ray sees it (ground probes, shots) and no bake walks on it.
    EXPECT_FALSE(LayerMask::Contains(LayerMask::DefaultRaycastLayers, volume->GetLayer()));
    ASSERT_EQ(navSettings.size(), 1u);
    EXPECT_FALSE(LayerMask::Contains(navSettings.front()->m_LayerMask, volume->GetLayer()));

    // It lies below every floor and reaches well past every place a character can stand.
    const Vec3 half = volume->GetTransform().GetLossyScale() * volume->GetSize() * 0.5f;
    const Vec3 centre = volume->GetWorldCenter();
    std::vector<Vec3> places = Positions(map->BotPoints());
    for (const auto& [team, area] : map->TeamSpawnDataMap()) {
        const std::vector<Vec3> spawns = Positions(area->SpawnPoints());
        places.insert(places.end(), spawns.begin(), spawns.end());
    }
    for (const Vec3& p : places) {
        // The volume's top must lie more than 5 m below each point. Sideways, at least 15 m must
        // remain: with a half width of 60 around zero, x has to stay within 45 of the centre.
        EXPECT_LT(centre.y + half.y, p.y - 5.0f) << Str(p);
        EXPECT_LT(std::abs(p.x - centre.x), half.x - 15.0f) << Str(p);
        EXPECT_LT(std::abs(p.z - centre.z), half.z - 15.0f) << Str(p);
    }

    // A character capsule falling into it is reported to the trigger's object.
    auto& probe = trigger.GetSceneObject().AddComponent<CollisionProbe>();
    SceneObject& faller = world.CreateObject("Faller");
    faller.SetLayer(20);
    // Puts the feet half a metre below the volume's top, so the capsule overlaps it from the
    // start.
    faller.GetTransform().SetPosition(Vec3(1, centre.y + half.y - 0.5f, 1));
    // Gravity does not move a kinematic body, so the overlap alone has to raise the event.
    faller.AddComponent<PhysicsBody>().SetKinematic(true);
    auto& capsule = faller.AddComponent<CapsuleCollider>();
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.4f);
    // Half the height, which places the capsule's lower end at the object's position.
    capsule.SetCenter(Vec3(0, 0.9f, 0));
    for (int i = 0; i < 6; ++i) {
        world.Step(Frame);
    }
    EXPECT_GE(probe.enters, 1);
}

// The map names become the ends of the test names, which GoogleTest requires to be unique and free
// of characters such as slashes.
INSTANTIATE_TEST_SUITE_P(Maps, MapScene, ::testing::Values("Courtyard", "Depot", "Rooftops"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
