/*
 * Checks how MapManager picks, loads and replaces maps, using real scene loads in a stepped world.
 * SetMap only chooses a map; StartMap loads it and reports through a callback, which StartAndWait
 * steps frames to receive. Scene listeners write each build and unload to a shared Recorder, so
 * tests can compare the exact order of events. Other tests follow the saved index as maps are
 * completed, including indexes that name no map. The parameterized test at the end issues a second
 * StartMap while the first is still loading.
 */
#include "GameTestSupport.h"

#include "src/game/MapManager.h"
#include "src/game/SaveManager.h"
#include "src/game/TeamSpawnData.h"

#include <memory>
#include <mutex>

using namespace Game;

namespace {

class MapTest : public GameTest::GameFixture {
protected:
    // Shared with the listeners, which outlive the fixture (the world unloads its scenes last).
    struct Recorder {
        // Scenes build on the loading thread, so a build step may add a line while the test thread
        // reads the list.
        std::mutex mutex;
        std::vector<std::string> lines;
        void Add(const std::string& line)
        {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        }
    };

    MapTest()
    {
        // Both lambdas hold their own shared_ptr copy instead of `this`, which keeps the Recorder
        // alive after MapTest's members are destroyed.
        scenes.AddSceneUnloadedListener([r = recorder](Engine::Scene& scene) { r->Add("unloaded " + scene.GetName()); });
        scenes.AddBuildStep([r = recorder](Engine::SceneBuild& build) { r->Add("built " + build.name); });
    }

    std::vector<std::string> Events()
    {
        // Returns a copy made under the lock, so callers can compare it without holding the mutex.
        std::lock_guard lock(recorder->mutex);
        return recorder->lines;
    }

    // Starts the current map and steps until the callback ran; the frames it took.
    int StartAndWait(MapManager& maps)
    {
        // Cleared before StartMap, which can call back within the call itself; clearing it
        // afterwards would lose that callback. Without the reset, a second wait would end at once
        // on the old value.
        loaded = false;
        maps.StartMap(Corekit::Delegate<>::FromCallable(onLoaded));
        // Read after StartMap, so a map that is already loaded counts as 0 frames.
        const std::uint64_t start = world.GetTime().frameCount;
        EXPECT_TRUE(StepUntil([this] { return loaded; }));
        return static_cast<int>(world.GetTime().frameCount - start);
    }

    bool loaded = false;
    std::function<void()> onLoaded = [this] { loaded = true; };
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(MapTest, LoadsTheSavedMapAdditivelyAndMakesItActive)
{
    // Saved before this test first asks for the manager, which should then have map 1 as its
    // current map without a SetMap.
    SaveManager::SetSavedMap(1);
    MapManager* maps = MapManager::Instance();
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->Maps().size(), 3u);
    ASSERT_NE(maps->CurrentMapData(), nullptr);
    EXPECT_EQ(maps->CurrentMapData()->Title(), "Bravo");

    Engine::Scene* base = &world.CreateScene("Base");
    world.SetActiveScene(*base);
    StartAndWait(*maps);
    Engine::Scene* active = world.GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetName(), "Scenes/MapB");
    EXPECT_TRUE(base->IsLoaded());   // additive: the base scene stays
    ASSERT_NE(maps->CurrentMap(), nullptr);
    EXPECT_EQ(maps->CurrentMap()->GetSceneObject().GetScene(), active);
    // Objects made from now on belong to the map's scene.
    EXPECT_EQ(world.CreateObject("Later").GetScene(), active);

    // What the map offers: both spawn areas, and the active bot points in hierarchy order.
    Map* map = maps->CurrentMap();
    EXPECT_EQ(map->TeamSpawnDataMap().size(), 2u);
    const TeamData* red = Engine::AssetStore::Main().Load<TeamData>("Teams/Red");
    ASSERT_NE(map->GetTeamSpawnData(red), nullptr);
    EXPECT_EQ(map->GetTeamSpawnData(red)->SpawnPoints().size(), 5u);
    ASSERT_EQ(map->BotPoints().size(), 2u);
    EXPECT_EQ(map->BotPoints()[0]->GetSceneObject().GetName(), "B0");
}

TEST_F(MapTest, TheMapAlreadyLoadedCallsBackAtOnce)
{
    MapManager* maps = MapManager::Instance();
    StartAndWait(*maps);
    const std::size_t before = Events().size();

    loaded = false;
    maps->StartMap(Corekit::Delegate<>::FromCallable(onLoaded));
    EXPECT_TRUE(loaded);   // same call, no frame stepped
    StepFrames(5);
    EXPECT_EQ(Events().size(), before);   // nothing unloaded or built again
}

TEST_F(MapTest, ChangingMapsUnloadsTheOldSceneBeforeTheNewOneLoads)
{
    MapManager* maps = MapManager::Instance();
    StartAndWait(*maps);
    // Changes the choice only; MapA stays loaded until the StartMap inside StartAndWait.
    maps->SetMap(maps->GetMapDataByIndex(1));
    StartAndWait(*maps);
    EXPECT_EQ(Events(), (std::vector<std::string>{"built Scenes/MapA", "unloaded Scenes/MapA", "built Scenes/MapB"}));
    EXPECT_EQ(world.FindScene("Scenes/MapA"), nullptr);
    EXPECT_EQ(world.GetActiveScene()->GetName(), "Scenes/MapB");
    EXPECT_EQ(maps->CurrentMap()->GetSceneObject().GetScene()->GetName(), "Scenes/MapB");
}

TEST_F(MapTest, TheProgressionWrapsAndGoesOnFromTheMapPlayed)
{
    SaveManager::SetSavedMap(2);
    MapManager* maps = MapManager::Instance();
    EXPECT_EQ(maps->CurrentMapData()->Index(), 2);
    // Index 2 is the last of three maps, so completing it wraps to 0.
    maps->OnMapCompleted();
    EXPECT_EQ(SaveManager::SavedMap(), 0);
    EXPECT_EQ(maps->CurrentMapData()->Index(), 0);

    // Choosing a map changes the current one only; the next move advances from the map played.
    maps->SetMap(maps->GetMapDataByIndex(1));
    EXPECT_EQ(SaveManager::SavedMap(), 0);
    // Advances from the chosen map, 1 to 2. Counting from the saved 0 would give 1.
    maps->OnMapCompleted();
    EXPECT_EQ(SaveManager::SavedMap(), 2);
    EXPECT_EQ(maps->CurrentMapData()->Index(), 2);
    EXPECT_EQ(maps->GetMapDataByIndex(7), nullptr);
}

TEST_F(MapTest, ASavedIndexThatNamesNoMapMovesOnToTheFirst)
{
    // With three maps, 3 is the first index past the end. Plain wrapping would turn 9 into (9 + 1)
    // % 3 = 1, but a missing map has to lead to 0. The last row is the ordinary step, 1 to 2.
    const struct {
        int saved;
        int next;
    } cases[] = {{9, 0}, {3, 0}, {-1, 0}, {-4, 0}, {1, 2}};
    MapManager* maps = MapManager::Instance();
    for (const auto& c : cases) {
        SaveManager::SetSavedMap(c.saved);
        maps->SetMap(maps->GetMapDataByIndex(c.saved));   // none for an index without a map
        maps->OnMapCompleted();
        EXPECT_EQ(SaveManager::SavedMap(), c.next) << c.saved;
        ASSERT_NE(maps->CurrentMapData(), nullptr) << c.saved;
        EXPECT_EQ(maps->CurrentMapData()->Index(), c.next) << c.saved;
    }
}

TEST_F(MapTest, ASavedIndexWithoutAMapFallsBackToTheFirst)
{
    SaveManager::SetSavedMap(9);
    MapManager* maps = MapManager::Instance();
    // The bad index is not corrected on reading: there is no current map until StartMap falls back
    // to the first.
    EXPECT_EQ(maps->CurrentMapData(), nullptr);
    StartAndWait(*maps);
    EXPECT_EQ(maps->CurrentMapData(), maps->Maps().front());
    EXPECT_EQ(world.GetActiveScene()->GetName(), "Scenes/MapA");
}

namespace {

// A second StartMap while the first one's scene is still loading.
struct OverlapCase {
    const char* name;
    int preloaded;   // map index loaded beforehand, or -1
    int first;
    int second;
    std::vector<std::string> events;
    const char* active;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in OverlapCase's
// namespace.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class MapRequestTest : public MapTest, public ::testing::WithParamInterface<OverlapCase> {};

} // namespace

TEST_P(MapRequestTest, OneLoadAtATimeAndTheLatestRequestWins)
{
    const OverlapCase& c = GetParam();
    MapManager* maps = MapManager::Instance();
    if (c.preloaded >= 0) {
        maps->SetMap(maps->GetMapDataByIndex(c.preloaded));
        StartAndWait(*maps);
    }

    int firstCalls = 0;
    int secondCalls = 0;
    auto first = [&] { ++firstCalls; };
    auto second = [&] { ++secondCalls; };
    maps->SetMap(maps->GetMapDataByIndex(c.first));
    maps->StartMap(Corekit::Delegate<>::FromCallable(first));
    StepFrames(1);
    // Proves that the two requests really overlap; had the first load finished, the rest would
    // test something else.
    ASSERT_TRUE(maps->IsLoading());
    maps->SetMap(maps->GetMapDataByIndex(c.second));
    maps->StartMap(Corekit::Delegate<>::FromCallable(second));

    ASSERT_TRUE(StepUntil([&] { return secondCalls > 0; }));
    // The condition is always false, so all 60 frames run and the result is ignored. StepUntil is
    // used because, unlike StepFrames, it sleeps while loads are pending and so gives the loading
    // thread real time.
    StepUntil([] { return false; }, 60);   // time for a second load, were one started
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_FALSE(maps->IsLoading());
    EXPECT_EQ(Events(), c.events);
    ASSERT_NE(world.GetActiveScene(), nullptr);
    EXPECT_EQ(world.GetActiveScene()->GetName(), c.active);
    ASSERT_NE(maps->CurrentMap(), nullptr);
    EXPECT_EQ(maps->CurrentMap()->GetSceneObject().GetScene(), world.GetActiveScene());
}

// SameMap expects one build to serve both requests. AnotherMap lets MapA finish, then unloads it
// for MapB. BackDuringAChange starts with MapA loaded: MapB is still built and unloaded, and MapA
// is built a second time because the change had already removed it.
INSTANTIATE_TEST_SUITE_P(
    Overlap, MapRequestTest,
    ::testing::Values(OverlapCase{"SameMap", -1, 0, 0, {"built Scenes/MapA"}, "Scenes/MapA"},
                      OverlapCase{"AnotherMap", -1, 0, 1, {"built Scenes/MapA", "unloaded Scenes/MapA", "built Scenes/MapB"}, "Scenes/MapB"},
                      OverlapCase{"BackDuringAChange", 0, 1, 0,
                                  {"built Scenes/MapA", "unloaded Scenes/MapA", "built Scenes/MapB", "unloaded Scenes/MapB",
                                   "built Scenes/MapA"},
                                  "Scenes/MapA"}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });
