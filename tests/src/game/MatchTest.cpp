/*
 * Drives whole matches through the base scene and checks how one is started, activated, paused,
 * ended, replaced and cancelled. The fixture subscribes counters to the match events, and the
 * tests step frames until a counter or the current match shows that loading or spawning has got
 * far enough. Further cases run the spawning routine on a network manager built by hand, start
 * characters without a match, and put the low-end device rule through a table. The event bus and
 * the load screen registration reach beyond a single test, so the destructors here undo both.
 */
#include "GameTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterManager.h"
#include "src/game/DebugControllerStart.h"
#include "src/game/GameManager.h"
#include "src/game/LoadScreenPresenter.h"
#include "src/game/MapManager.h"
#include "src/game/RoundMode.h"
#include "src/game/SaveManager.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Controller::Network::NetworkManager;
using Controller::Network::NetworkMatch;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

// Has no behaviour of its own; the spawning test needs a component to hand to StartRoutine.
class Host : public Engine::Component {};

// Stands in for the UI's load screen while it exists.
struct LoadScreenRecorder final : ILoadScreenPresenter {
    // Registration lasts exactly as long as the object, so no pointer to a destroyed recorder
    // stays registered.
    LoadScreenRecorder() { Register(this); }
    ~LoadScreenRecorder() override { Unregister(this); }
    void ShowLoadScreen(bool show) override
    {
        shown = show;
        // Hiding leaves the count alone: one show followed by one hide ends with shows at 1 and
        // shown false.
        shows += show ? 1 : 0;
    }
    bool shown = false;
    int shows = 0;
};

class MatchTest : public GameTest::GameFixture {
protected:
    // Subscribes before any test loads a scene, so the events of the match that starts by itself
    // are counted too. The members declared further down are already constructed when this body
    // runs, so the delegates can refer to them.
    MatchTest()
    {
        Listen(Events::OnMatchWillStart, willStart);
        Listen(Events::OnMatchEnded, ended);
        Listen(Events::OnMatchStarted, started);
        EventHandler::Subscribe(Events::OnCharactersSpawned, Delegate<>::FromCallable(onSpawned));
    }
    // The subscribed delegates refer to members of this fixture. A destructor's body runs before
    // its members are destroyed, so the subscriptions are gone while their targets still exist.
    ~MatchTest() override { EventHandler::Clear(); }

    struct Counter {
        int count = 0;
        void operator()() { ++count; }
    };
    // The counter is taken by reference because the delegate has to increment the fixture's own
    // member, which the tests read.
    void Listen(Corekit::Event<> event, Counter& counter) { EventHandler::Subscribe(event, Delegate<>::FromCallable(counter)); }

    // Asks the world rather than the match, so it also finds characters when there is no current
    // match or spawning is only partly done.
    std::vector<BaseCharacter*> LiveCharacters() const
    {
        std::vector<BaseCharacter*> found;
        world.FindObjectsOfType<BaseCharacter>(found);
        return found;
    }

    // Does not call StartGame, since loading the base scene is enough to get the first match
    // going. It uses EXPECT because gtest's ASSERT macros need a function returning void; after a
    // failure it still returns whatever the instance was.
    GameManager* StartFirstMatch()
    {
        LoadBaseScene();
        GameManager* game = GameManager::Instance();
        EXPECT_NE(game, nullptr);
        EXPECT_TRUE(StepUntil([&] { return started.count > 0; }));
        return game;
    }

    Counter willStart, ended, started;
    LoadScreenRecorder loadScreen;
    int spawnedCount = 0;
    // Starts as true so that a test expecting false passes only if the spawn callback really ran
    // and cleared it.
    bool activeWhenSpawned = true;
    // Samples the match inside the event itself. The match becomes active later in the same start,
    // so a check made after stepping would miss the inactive state.
    std::function<void()> onSpawned = [this] {
        ++spawnedCount;
        GameManager* game = GameManager::Instance();
        activeWhenSpawned = game && game->CurrentMatch() && game->CurrentMatch()->IsActive();
    };
};

} // namespace

TEST_F(MatchTest, TheDescriptionHasThePlayerFirstThenBots)
{
    LoadBaseScene();
    GameManager* game = GameManager::Instance();
    const NetworkMatch match = game->GenerateDebugNetworkMatch();
    EXPECT_EQ(match.ModeIndex, 0);
    ASSERT_EQ(match.Actors.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(match.Actors[static_cast<std::size_t>(i)].ActorId, i);
        // Actor 0 is the single non-bot entry; ids 1 to 9 are bots, and each id equals its index.
        EXPECT_EQ(match.Actors[static_cast<std::size_t>(i)].IsBot, i != 0);
    }
}

TEST_F(MatchTest, TheFirstMatchStartsByItselfAndActivatesAfterTheReactions)
{
    GameManager* game = StartFirstMatch();
    EXPECT_EQ(willStart.count, 1);
    EXPECT_EQ(spawnedCount, 1);
    EXPECT_EQ(loadScreen.shows, 1);
    EXPECT_FALSE(loadScreen.shown);   // hidden once everybody exists
    EXPECT_FALSE(activeWhenSpawned);   // still inactive while the teams were built
    GameMatch* match = game->CurrentMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->IsActive());
    ASSERT_EQ(match->Characters().size(), 10u);
    EXPECT_EQ(match->LocalPlayer(), PlayerCharacter::Local());
    // The player described as actor 0 also comes first in the match's character list, which is why
    // the bot loop below starts at 1.
    EXPECT_EQ(match->Characters()[0].Get(), PlayerCharacter::Local());
    for (int i = 1; i < 10; ++i) {
        auto* bot = dynamic_cast<Character::NpcCharacter*>(match->Characters()[static_cast<std::size_t>(i)].Get());
        ASSERT_NE(bot, nullptr);
        EXPECT_EQ(bot->ActorId(), i);
        EXPECT_EQ(match->GetCharacter(i), bot);
    }
    // The ids run from 0 to 9, so 42 belongs to nobody and the lookup answers null.
    EXPECT_EQ(match->GetCharacter(42), nullptr);
    RoundMode* mode = nullptr;
    EXPECT_TRUE(match->TryGetMode(mode));
    EXPECT_EQ(mode->RoundData(), game->ModeData());
    TeamMember* other = nullptr;
    // The requested pointer type decides the result: this match's mode is a RoundMode, so asking
    // for a TeamMember has to fail.
    EXPECT_FALSE(match->TryGetMode(other));
    // The network manager cloned on creation tuned the frame rate.
    ASSERT_NE(NetworkManager::Instance(), nullptr);
    EXPECT_EQ(Engine::Time::TargetFrameRate(), 60);
    EXPECT_EQ(Engine::Time::VSyncCount(), 0);

    // Pausing follows the bus.
    EventHandler::Execute(Events::OnMatchPaused, true);
    // The event carries "paused", the opposite of active: true switches the match off and false
    // switches it on again.
    EXPECT_FALSE(match->IsActive());
    EventHandler::Execute(Events::OnMatchPaused, false);
    EXPECT_TRUE(match->IsActive());
}

TEST_F(MatchTest, StartWhileRunningDoesNothingAndEndMatchEndsOnce)
{
    GameManager* game = StartFirstMatch();
    GameMatch* match = game->CurrentMatch();
    game->StartGame();
    // Gives a wrongly accepted start a few frames to show itself as a different match or a second
    // OnMatchWillStart.
    StepFrames(3);
    EXPECT_EQ(game->CurrentMatch(), match);
    EXPECT_EQ(willStart.count, 1);

    game->EndMatch();
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    EXPECT_EQ(ended.count, 1);
    // EndMatch clears the current match and raises its event before returning; the characters and
    // the mode are looked for one frame later.
    StepFrames(1);
    EXPECT_TRUE(LiveCharacters().empty());   // every character despawned itself
    RoundMode* leftover = world.FindFirstObjectOfType<RoundMode>();
    EXPECT_EQ(leftover, nullptr);            // and the mode went with the match

    game->EndMatch();   // no match: nothing is raised
    EXPECT_EQ(ended.count, 1);

    // A new start on the same map: no reload, ten new characters.
    game->StartGame();
    // The counter still holds the first match's 1, so the second start is recognised by the count
    // reaching 2.
    EXPECT_TRUE(StepUntil([&] { return started.count == 2; }));
    EXPECT_EQ(willStart.count, 2);
    EXPECT_EQ(LiveCharacters().size(), 10u);
}

TEST_F(MatchTest, EndingDuringSpawningStopsItAndDespawnsWhatExists)
{
    LoadBaseScene();
    GameManager* game = GameManager::Instance();
    // Waits for the match object instead of OnMatchStarted, because the match already exists while
    // its characters are still being spawned.
    ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() != nullptr; }));
    StepFrames(3);
    const std::size_t partial = LiveCharacters().size();
    // The two bounds prove that the interruption falls in the middle of spawning; with 0 or 10
    // characters the test would exercise nothing.
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, 10u);

    game->EndGame();
    EXPECT_EQ(ended.count, 1);
    // At one character per frame, fifteen frames would be enough for all ten, so a routine that
    // kept running would be noticed.
    StepFrames(15);
    EXPECT_TRUE(LiveCharacters().empty());
    EXPECT_EQ(spawnedCount, 0);   // the spawn callback never came
}

TEST_F(MatchTest, NextMapAdvancesTheSaveAndRestartKeepsTheMap)
{
    GameManager* game = StartFirstMatch();
    EXPECT_EQ(world.GetActiveScene()->GetName(), "Scenes/MapA");

    game->Restart();
    ASSERT_TRUE(StepUntil([&] { return started.count == 2; }));
    EXPECT_EQ(world.GetActiveScene()->GetName(), "Scenes/MapA");
    // Restart replays the map without moving the saved index, whereas OnPlayerWin below moves it
    // from 0 to 1 and thereby selects MapB.
    EXPECT_EQ(SaveManager::SavedMap(), 0);

    game->OnPlayerWin();
    ASSERT_TRUE(StepUntil([&] { return started.count == 3; }));
    EXPECT_EQ(SaveManager::SavedMap(), 1);
    EXPECT_EQ(world.GetActiveScene()->GetName(), "Scenes/MapB");
    // One match ended through Restart and one through OnPlayerWin; the third is still running
    // here.
    EXPECT_EQ(ended.count, 2);

    game->OnPlayerLose();
    // Losing ends the match within the call, and unlike a win it does not lead to another start.
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    StepFrames(30);
    EXPECT_EQ(game->CurrentMatch(), nullptr);   // nothing new starts
    EXPECT_EQ(started.count, 3);
}

TEST_F(MatchTest, ExitWhileTheMapLoadsCancelsTheStart)
{
    LoadBaseScene();
    GameManager* game = GameManager::Instance();
    StepFrames(1);   // StartGame ran before the first frame; the map is loading
    EXPECT_EQ(willStart.count, 1);
    game->StartGame();   // ignored while loading
    EXPECT_EQ(willStart.count, 1);
    EXPECT_TRUE(loadScreen.shown);
    game->EndGame();
    EXPECT_FALSE(loadScreen.shown);   // no start is left to hide it
    // Leaves time for the cancelled load to run out, after which neither a match nor a character
    // may appear.
    StepFrames(60);
    EXPECT_FALSE(loadScreen.shown);
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    EXPECT_TRUE(LiveCharacters().empty());
}

namespace {

// What the player may do while the first map still loads, and the map the match then plays.
struct LoadingCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // manager as their argument.
    void (*act)(GameManager&);
    const char* map;
    int savedMap;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// LoadingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LoadingCase& c, std::ostream* os) { *os << c.name; }

class MatchDuringLoadTest : public MatchTest, public ::testing::WithParamInterface<LoadingCase> {};

} // namespace

TEST_P(MatchDuringLoadTest, ANewStartWaitsForTheLoadInFlightAndOneMatchStarts)
{
    const LoadingCase& c = GetParam();
    LoadBaseScene();
    GameManager* game = GameManager::Instance();
    StepFrames(1);
    ASSERT_TRUE(MapManager::Instance()->IsLoading());
    c.act(*game);
    // One announcement came from the automatic start and one from the action, although a single
    // match will follow from both.
    EXPECT_EQ(willStart.count, 2);

    ASSERT_TRUE(StepUntil([&] { return started.count > 0; }));
    // The condition never holds, so this steps up to the given limit, and its false result is
    // ignored on purpose.
    StepUntil([] { return false; }, 60);   // time for a second load or match, were one started
    EXPECT_EQ(started.count, 1);
    EXPECT_EQ(spawnedCount, 1);
    EXPECT_EQ(LiveCharacters().size(), 10u);
    std::vector<Map*> loadedMaps;
    world.FindObjectsOfType<Map>(loadedMaps);
    // Matters most for NextMap, where the load in flight was for another map: that map must not
    // remain beside the one being played.
    EXPECT_EQ(loadedMaps.size(), 1u);
    ASSERT_NE(world.GetActiveScene(), nullptr);
    EXPECT_EQ(world.GetActiveScene()->GetName(), c.map);
    EXPECT_EQ(SaveManager::SavedMap(), c.savedMap);
    EXPECT_FALSE(loadScreen.shown);
}

// The last argument turns each case name into part of the test name, so names must be unique and
// contain only characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    FirstLoad, MatchDuringLoadTest,
    ::testing::Values(LoadingCase{"ExitThenStart", [](GameManager& g) { g.EndGame(); g.StartGame(); }, "Scenes/MapA", 0},
                      LoadingCase{"Restart", [](GameManager& g) { g.Restart(); }, "Scenes/MapA", 0},
                      LoadingCase{"NextMap", [](GameManager& g) { g.OnPlayerWin(); }, "Scenes/MapB", 1}),
    [](const ::testing::TestParamInfo<LoadingCase>& info) { return std::string(info.param.name); });

TEST_F(MatchTest, SpawningMakesOneCharacterPerFrameOnTheGroundBelowTheOrigin)
{
    // The pieces that spawning needs are created by hand instead of loading the base scene, so no
    // match of a GameManager adds characters to the counts below.
    auto& components = world.CreateObject("Components").AddComponent<GameComponents>();
    auto& factory = world.CreateObject("Factory").AddComponent<CharacterManager>();
    factory.m_PlayerCharacterTemplate = Engine::AssetStore::Main().LoadTemplate("Characters/Player");
    factory.m_BotCharacterTemplate = Engine::AssetStore::Main().LoadTemplate("Characters/Bot");
    components.m_CharacterManager = &factory;
    auto& network = world.CreateObject("Network").AddComponent<NetworkManager>();
    auto& host = world.CreateObject("Host").AddComponent<Host>();

    NetworkMatch match;
    for (int i = 0; i < 4; ++i) {
        match.Actors.push_back({i, i != 0});
    }
    Network::CharacterArray delivered;
    int deliveries = 0;
    auto onSpawned = [&](const Network::CharacterArray& characters) {
        delivered = characters;
        ++deliveries;
    };

    // Nothing below the origin: everyone at the origin.
    Engine::StartRoutine(host, network.SpawnCharactersAsync(match, Delegate<Network::CharacterArray>::FromCallable(onSpawned)));
    // StartRoutine runs the routine up to its first wait at once, so one character exists before
    // any frame has passed.
    EXPECT_EQ(LiveCharacters().size(), 1u);   // actor 0 in the starting step
    for (int frame = 1; frame <= 3; ++frame) {
        StepFrames(1);
        // The count runs one ahead of the frames: 2, 3 and 4 characters after frames 1, 2 and 3.
        EXPECT_EQ(LiveCharacters().size(), static_cast<std::size_t>(frame + 1));
        EXPECT_EQ(deliveries, 0);
    }
    // The array is delivered one frame after the last character was made, not together with it.
    StepFrames(1);
    ASSERT_EQ(deliveries, 1);
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_NE(dynamic_cast<PlayerCharacter*>(delivered[0].Get()), nullptr);
    EXPECT_TRUE(delivered[0]->NetworkCharacter()->IsOwner());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(delivered[i]->ActorId(), static_cast<int>(i));
        EXPECT_EQ(delivered[i]->GetTransform().GetPosition(), Engine::Vec3(0.0f));
        EXPECT_EQ(delivered[i]->NetworkCharacter()->IsOwner(), i == 0);
    }

    // A floor below the origin: everyone on it.
    auto& floor = world.CreateObject("Floor");
    // The box is 1 high and centred at y = -3, so its top lies at -3 + 0.5 = -2.5, the height
    // expected of the characters below.
    floor.GetTransform().SetPosition(Engine::Vec3(0, -3, 0));
    floor.AddComponent<Engine::BoxCollider>().SetSize(Engine::Vec3(10, 1, 10));
    StepFrames(1);
    Engine::StartRoutine(host, network.SpawnCharactersAsync(match, Delegate<Network::CharacterArray>::FromCallable(onSpawned)));
    // Actor 0 comes in the starting step, three frames bring the others, and the fourth brings the
    // delivery, which replaces the first batch in "delivered".
    StepFrames(4);
    ASSERT_EQ(deliveries, 2);
    for (const auto& c : delivered) {
        EXPECT_NEAR(c->GetTransform().GetPosition().y, -2.5f, 1e-4f);
    }
}

TEST_F(MatchTest, ATestSceneCharacterStartsWithoutAMatch)
{
    const struct {
        const char* templateName;
        int actorId;
        bool local;
        int frameRate;
    } cases[] = {{"Characters/Player", 0, true, 60}, {"Characters/Bot", 1, false, 30}};
    for (const auto& c : cases) {
        // Reset on each pass, because the player's case leaves 60 behind. The bot's case expects
        // to find 30 untouched.
        Engine::Time::SetTargetFrameRate(30);
        const Engine::Template* original = Engine::AssetStore::Main().LoadTemplate(c.templateName);
        ASSERT_NE(original, nullptr) << c.templateName;
        auto& character = *world.Instantiate(original->GetRoot()).GetComponent<BaseCharacter>();
        character.GetSceneObject().AddComponent<DebugControllerStart>();
        StepFrames(1);
        EXPECT_EQ(character.ActorId(), c.actorId) << c.templateName;
        EXPECT_EQ(character.NetworkCharacter()->IsOwner(), c.local) << c.templateName;
        // Compares identities rather than testing for null, so the bot's case holds whether or not
        // the player of the first pass is still the local one.
        EXPECT_EQ(PlayerCharacter::Local() == &character, c.local) << c.templateName;
        EXPECT_EQ(Engine::Time::TargetFrameRate(), c.frameRate) << c.templateName;
    }
}

// Needs no world, as the rule is a static function of its three arguments. The rows pin both
// limits: 2048 MB is low-end while 2049 passes on to the API level, where 23 is low-end and 24 is
// not. Unknown memory (0) also falls through to the API level, a level of 0 or an unreadable one
// does not count as low-end, and the authoring flag overrides an API level of 22.
TEST(LowEndDevice, MemoryFirstThenTheApiLevel)
{
    struct Case {
        long long memory;
        bool authoring;
        const char* os;
        bool lowEnd;
    };
    const Case cases[] = {
        {2048, false, "Android OS 12 / API-31", true},
        {1, false, "Android OS 12 / API-31", true},
        {2049, false, "Android OS 6.0 / API-23 (MRA58K)", true},
        {2049, false, "Android OS 7.0 / API-24 (NRD90M)", false},
        {0, false, "Android OS 5.1 / API-22", true},   // unknown memory: the API rule decides
        {4096, true, "Android OS 5.1 / API-22", false},
        {4096, false, "Linux 6.1.0-18-amd64", false},   // "18-" is not a number
        {4096, false, "API- 9 ", true},
        {4096, false, "API-0", false},
        {4096, false, "no dash", false},
        {4096, false, "ends-", false},
        {4096, false, "-7", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::IsLowEndDevice(c.memory, c.authoring, c.os), c.lowEnd) << c.memory << " MB, " << c.os;
    }
}
