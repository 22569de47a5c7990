/*
 * Plays matches from the base scene and checks how characters are dealt into teams, dressed,
 * placed on spawn points, revived and told friend from foe. Most tests begin with StartMatch,
 * which fills the shared game, teams, red and blue pointers that the helpers and test bodies then
 * use. They drive the team manager directly through BuildTeams and Respawn, or indirectly by
 * raising round and game events, and read the outcome from components, transforms and captured log
 * lines. The enemy and out-of-bounds tests need no match and build their objects straight in the
 * fixture's world.
 */
#include "GameTestSupport.h"

#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/MapManager.h"
#include "src/game/RespawnTrigger.h"
#include "src/game/RoundMode.h"
#include "src/game/SaveManager.h"
#include "src/game/SkinData.h"
#include "src/game/TeamManager.h"
#include "src/game/TeamSpawnData.h"

#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <cmath>
#include <set>

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Corekit::EventHandler;

namespace {

class TeamTest : public GameTest::GameFixture {
protected:
    // Some tests subscribe lambdas that capture their own locals by reference. Clearing the
    // handler drops them, so an event raised by a later test cannot write to a counter that is
    // gone.
    ~TeamTest() override { EventHandler::Clear(); }

    // Runs the game up to the start of its first match on the saved map.
    void StartMatch(int savedMap = 0)
    {
        // Saved before the scene loads, so that the match started from that scene finds the
        // choice.
        SaveManager::SetSavedMap(savedMap);
        LoadBaseScene();
        game = GameManager::Instance();
        teams = TeamManager::Instance();
        // The match pointer is tested first because it is null until a match exists. A failed
        // ASSERT leaves this helper but not the calling test, in which case red and blue stay
        // null.
        ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() && game->CurrentMatch()->IsActive(); }));
        red = Engine::AssetStore::Main().Load<TeamData>("Teams/Red");
        blue = Engine::AssetStore::Main().Load<TeamData>("Teams/Blue");
    }

    // Yields an empty list for a team the manager does not know: the failure is recorded, and
    // callers can still loop without a null check. An entry may itself be empty when there were
    // too few characters to deal.
    const std::vector<Engine::Ref<RoundCharacter>>& Members(const TeamData* team) const
    {
        const auto* members = teams->GetTeamCharacters(team);
        EXPECT_NE(members, nullptr);
        static const std::vector<Engine::Ref<RoundCharacter>> none;
        return members ? *members : none;
    }
    // Reads the team from the character's own component, not from the manager's lists, so
    // comparing the two shows whether they agree. The character must carry a TeamMember.
    const TeamData* TeamOf(const BaseCharacter& c) const
    {
        return c.GetSceneObject().GetComponent<TeamMember>()->Team();
    }
    // The spawn points of a team's area, by position.
    std::vector<Engine::Vec3> PointsOf(const TeamData* team) const
    {
        std::vector<Engine::Vec3> points;
        for (const auto& p : MapManager::Instance()->CurrentMap()->GetTeamSpawnData(team)->SpawnPoints()) {
            points.push_back(p->GetTransform().GetPosition());
        }
        return points;
    }
    // Matches members to points by x and z alone, because a point may hover above the ground; the
    // height is checked against groundY instead. Distinctness comes from the set of matched
    // indices: five members on points 0, 1, 2, 2 and 4 leave four entries, which differs from the
    // member count and fails.
    void ExpectOnDistinctPoints(const TeamData* team, float groundY)
    {
        const std::vector<Engine::Vec3> points = PointsOf(team);
        std::set<int> used;
        for (const auto& ref : Members(team)) {
            const Engine::Vec3 at = ref->Character()->GetTransform().GetPosition();
            int match = -1;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (std::abs(points[i].x - at.x) < 1e-3f && std::abs(points[i].z - at.z) < 1e-3f) {
                    match = static_cast<int>(i);
                }
            }
            EXPECT_GE(match, 0) << "not on a spawn point: " << at.x << ", " << at.z;
            EXPECT_NEAR(at.y, groundY, 1e-3f);
            used.insert(match);
        }
        EXPECT_EQ(used.size(), Members(team).size());
    }
    void Kill(BaseCharacter& c)
    {
        // Ten times the 100 health that the respawn test reads after a revive, so one call is
        // enough.
        c.Health()->ApplyDamage(1000, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    }

    // These four are set by StartMatch and null before it, so Members, and whatever builds on it,
    // can be used only afterwards.
    GameManager* game = nullptr;
    TeamManager* teams = nullptr;
    const TeamData* red = nullptr;
    const TeamData* blue = nullptr;
};

} // namespace

TEST_F(TeamTest, EveryTeamGetsItsSizeAndThePlayerLandsInEither)
{
    StartMatch();
    ASSERT_EQ(teams->CharacterMap().size(), 2u);
    for (const TeamCharacters& team : teams->CharacterMap()) {
        ASSERT_EQ(team.characters.size(), 5u);
        for (const auto& ref : team.characters) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(TeamOf(*ref->Character()), team.team);
        }
    }

    std::set<const TeamData*> playerTeams;
    const RoundModeData& mode = *game->ModeData();
    // Each deal puts the player in one team, and the loop ends once both have been seen. If the
    // two sides were equally likely, forty deals in a row on one side would happen about once in
    // 2^39 runs.
    for (int deal = 0; deal < 40 && playerTeams.size() < 2; ++deal) {
        teams->BuildTeams(mode, game->CurrentMatch()->Characters());
        playerTeams.insert(TeamOf(*PlayerCharacter::Local()));
    }
    EXPECT_EQ(playerTeams.size(), 2u);
}

TEST_F(TeamTest, BotsWearEveryTeamSkinBeforeRepeatingOneAndThePlayerItsSaved)
{
    StartMatch();
    // Dealt repeatedly because the player may land in either team, so red can hold four bots in
    // one deal and five in the next.
    for (int deal = 0; deal < 10; ++deal) {
        teams->BuildTeams(*game->ModeData(), game->CurrentMatch()->Characters());
        std::vector<std::string> redBotSkins;
        for (const auto& ref : Members(red)) {
            ASSERT_NE(ref->SkinData(), nullptr);
            if (ref->Character() == PlayerCharacter::Local()) {
                EXPECT_EQ(ref->SkinData()->Name(), "RedA");   // the team's default, nothing saved
            } else {
                redBotSkins.push_back(ref->SkinData()->Name());
            }
            EXPECT_EQ(ref->SkinData()->Team(), red);
            EXPECT_NE(ref->Character()->SkinHandler()->CurrentSkin(), nullptr);
        }
        // Five red places less at most one for the player. The assertion also guards the begin() +
        // 3 below, which needs at least three entries.
        ASSERT_GE(redBotSkins.size(), 4u);
        // Three skins: the first three bots wear three different ones.
        EXPECT_EQ(std::set<std::string>(redBotSkins.begin(), redBotSkins.begin() + 3).size(), 3u);
    }
}

TEST_F(TeamTest, TooFewCharactersAndATeamWithoutSkinsOrAreaAreLoggedAndDealtAsFarAsTheyGo)
{
    StartMatch();
    TeamData bare;   // no skins and no spawn area anywhere
    bare.m_Id = 7;
    RoundModeData mode;
    // The order matters: red comes first and is filled first, which decides who goes short.
    mode.m_Teams = {red, &bare};
    Controller::Network::CharacterArray seven = game->CurrentMatch()->Characters();
    // Ten places for seven characters: red takes five and the bare team gets the remaining two.
    seven.resize(7);

    Engine::Log::ScopedCapture capture;
    teams->BuildTeams(mode, seven);
    EXPECT_EQ(capture.Count("fewer characters than team places"), 1u);
    EXPECT_EQ(capture.Count("gets no skin"), 2u);   // the two dealt into the bare team
    ASSERT_EQ(Members(red).size(), 5u);
    // The list keeps its full size although two characters were dealt in. The other three entries
    // are empty, hence the test of each ref in the loop.
    ASSERT_EQ(Members(&bare).size(), 5u);
    int bareDealt = 0;
    for (const auto& ref : Members(&bare)) {
        if (ref) {
            ++bareDealt;   // (still wearing the skin of the earlier deal)
            EXPECT_EQ(TeamOf(*ref->Character()), &bare);
        }
    }
    EXPECT_EQ(bareDealt, 2);

    // Drops the messages of the deal, so the count below belongs to Respawn alone.
    capture.Clear();
    teams->Respawn();   // red is placed; the bare team has nowhere to go
    EXPECT_EQ(capture.Count("no spawn area for team"), 1u);
    ExpectOnDistinctPoints(red, 0.0f);

    teams->BuildTeams(*game->ModeData(), game->CurrentMatch()->Characters());   // the local data leaves the map
}

TEST_F(TeamTest, RespawnsPutEveryoneOnDistinctPointsOnTheGroundAndReviveTheDead)
{
    StartMatch(1);   // map B: the ground is at y = 1, the points 2 m above it
    ExpectOnDistinctPoints(red, 1.0f);
    ExpectOnDistinctPoints(blue, 1.0f);

    BaseCharacter* victim = Members(blue)[2]->Character();
    Kill(*victim);
    // Moved off its point as well as killed: a victim still standing there would pass the
    // placement check even if nothing had put it back.
    victim->GetTransform().SetPosition(Engine::Vec3(3, 1, 3));
    int respawned = 0;
    auto onRespawned = [&] { ++respawned; };
    // Subscribed after StartMatch, so placements made while the match was starting are not
    // counted. The count is 1 after the round and 2 after the game.
    EventHandler::Subscribe(RoundEvents::OnCharactersRespawned, Corekit::Delegate<>::FromCallable(onRespawned));

    // No frame is stepped before the checks, so reviving and placing must both happen within this
    // event call.
    EventHandler::Execute(RoundEvents::OnRoundFinished, std::make_shared<Round>());
    EXPECT_TRUE(victim->Health()->IsAlive());
    EXPECT_EQ(victim->Health()->CurrentHealth(), 100);
    EXPECT_EQ(respawned, 1);
    ExpectOnDistinctPoints(red, 1.0f);
    ExpectOnDistinctPoints(blue, 1.0f);

    EventHandler::Execute(Events::OnGameFinished, GameFinish::Win);
    EXPECT_EQ(respawned, 2);
    ExpectOnDistinctPoints(blue, 1.0f);
}

TEST_F(TeamTest, RespawnsTurnEveryoneToTheirPointsHeadingAndThePlayersCameraWithThem)
{
    GameTest::RecordingCameraRig rig;
    StartMatch(1);   // map B: red points face 90 degrees, blue ones 270
    const float heading[] = {90.0f, 270.0f};
    for (const auto& ref : Members(blue)) {
        // Ten degrees is neither team's heading, so blue passes only if the respawn really turns
        // it.
        ref->Character()->GetTransform().SetRotation(Engine::Math::Euler(0.0f, 10.0f, 0.0f));   // looking elsewhere
    }
    // Starting the match may already have moved the camera. The yaws are emptied and the reset
    // count kept as a baseline, so the checks see this one respawn.
    rig.yaws.clear();
    const int resetsBefore = rig.resetRotations;
    teams->Respawn();

    // Shares its index with heading: 0 is red at 90 degrees, 1 is blue at 270.
    const TeamData* order[] = {red, blue};
    for (int t = 0; t < 2; ++t) {
        for (const auto& ref : Members(order[t])) {
            EXPECT_NEAR(Engine::Math::EulerAngles(ref->Character()->GetTransform().GetRotation()).y, heading[t], 0.1f)
                << order[t]->DisplayName();
        }
    }
    // The player's camera is reset, then turned by the point's heading, once per respawn.
    const float mine = heading[TeamOf(*PlayerCharacter::Local()) == red ? 0 : 1];
    EXPECT_EQ(rig.resetRotations, resetsBefore + 1);
    ASSERT_EQ(rig.yaws.size(), 1u);
    EXPECT_NEAR(rig.yaws[0], mine, 1e-3f);
}

TEST_F(TeamTest, TooFewPointsLeaveTheRestAndAPointOverNothingIsUsedAsIs)
{
    // Opened before StartMatch, because the shortage is logged by the placing done during the
    // start itself.
    Engine::Log::ScopedCapture capture;
    StartMatch(2);   // the sparse map: three red points, one of them over nothing
    EXPECT_EQ(capture.Count("Not enough spawn points for team Red"), 1u);
    EXPECT_EQ(capture.Count("Not enough spawn points for team Blue"), 0u);

    // The five red members split into one over nothing, two on ground points at x = -10, and two
    // left near the origin.
    int placedOverNothing = 0;
    int placedOnGround = 0;
    for (const auto& ref : Members(red)) {
        const Engine::Vec3 at = ref->Character()->GetTransform().GetPosition();
        // Compared exactly, height included: with no ground below to settle on, the point's own y
        // of 7 must come through unchanged.
        if (at == Engine::Vec3(100, 7, 100)) {
            ++placedOverNothing;
        } else if (std::abs(at.x + 10.0f) < 1e-3f && std::abs(at.y) < 1e-3f) {
            ++placedOnGround;
        } else {
            EXPECT_NEAR(at.y, 0.0f, 1e-3f);   // left where it spawned, below the origin
            EXPECT_NEAR(at.x, 0.0f, 1e-3f);
        }
    }
    EXPECT_EQ(placedOverNothing, 1);
    EXPECT_EQ(placedOnGround, 2);

    // A dead member beyond the points is neither revived nor moved (the round heal that follows
    // still fills its health: healing does not ask whether one is dead).
    BaseCharacter* last = Members(red)[4]->Character();
    Kill(*last);
    // A spot that is neither a point nor the origin, so finding it again exactly shows that the
    // respawn left the body alone.
    last->GetTransform().SetPosition(Engine::Vec3(1, 2, 3));
    int revived = 0;
    auto onRevive = [&] { ++revived; };
    // Scoped to this one character, so a revive event raised for another member would not be
    // counted.
    EventHandler::Subscribe(Corekit::EventScope(last->GetSceneObject()), CharacterEvents::OnCharacterRevive,
                            Corekit::Delegate<>::FromCallable(onRevive));
    capture.Clear();
    teams->Respawn();
    EXPECT_EQ(revived, 0);
    EXPECT_EQ(last->GetTransform().GetPosition(), Engine::Vec3(1, 2, 3));
    EXPECT_EQ(capture.Count("Not enough spawn points for team Red"), 1u);
}

TEST_F(TeamTest, PauseSwitchesThePlayersInput)
{
    StartMatch();
    PlayerCharacter* me = PlayerCharacter::Local();
    ASSERT_NE(me, nullptr);
    // The argument is the paused state. Input has to follow it within the call, since no frame is
    // stepped before either check.
    EventHandler::Execute(Events::OnMatchPaused, true);
    EXPECT_FALSE(me->IsInputEnabled());
    EventHandler::Execute(Events::OnMatchPaused, false);
    EXPECT_TRUE(me->IsInputEnabled());
}

TEST_F(TeamTest, EnemiesAreMembersOfAnotherTeam)
{
    const TeamData* r = Engine::AssetStore::Main().Load<TeamData>("Teams/Red");
    const TeamData* b = Engine::AssetStore::Main().Load<TeamData>("Teams/Blue");
    struct Case {
        const TeamData* a;
        const TeamData* b;
        bool enemies;
    };
    // No team counts as a side of its own: two members without one are not enemies, while one with
    // a team and one without are. Each pair is asked both ways because the relation must be
    // symmetric.
    const Case cases[] = {{r, r, false}, {r, b, true}, {nullptr, nullptr, false}, {r, nullptr, true}, {nullptr, b, true}};
    for (const Case& c : cases) {
        auto& x = world.CreateObject("X").AddComponent<TeamMember>();
        auto& y = world.CreateObject("Y").AddComponent<TeamMember>();
        x.SetTeam(c.a);
        y.SetTeam(c.b);
        EXPECT_EQ(x.IsEnemy(y), c.enemies);
        EXPECT_EQ(y.IsEnemy(x), c.enemies);
    }
    EXPECT_FALSE(r->Equals(*b));
}

TEST_F(TeamTest, OutOfBoundsPutsTheLivingBackAtTheOrigin)
{
    const Engine::Template* bot = Engine::AssetStore::Main().LoadTemplate("Characters/Bot");
    auto& alive = *world.Instantiate(bot->GetRoot()).GetComponent<BaseCharacter>();
    auto& dead = *world.Instantiate(bot->GetRoot()).GetComponent<BaseCharacter>();
    Kill(dead);
    alive.GetTransform().SetPosition(Engine::Vec3(4, -20, 4));
    dead.GetTransform().SetPosition(Engine::Vec3(5, -20, 5));
    auto& trigger = world.CreateObject("OutOfBounds").AddComponent<RespawnTrigger>();

    Engine::Collision touch;
    // The touching object is a foot, not the character itself, so the trigger has to look up the
    // hierarchy to find whom to move.
    touch.sceneObject = &world.CreateObject("Foot", &alive.GetTransform());   // a child of the character
    trigger.OnCollisionEnter(touch);
    EXPECT_EQ(alive.GetTransform().GetPosition(), Engine::Vec3(0.0f));

    touch.sceneObject = &dead.GetSceneObject();
    // The callbacks are called by hand, with no physics step. The dead character arrives through
    // the stay callback and must keep its exact position.
    trigger.OnCollisionStay(touch);
    EXPECT_EQ(dead.GetTransform().GetPosition(), Engine::Vec3(5, -20, 5));
}
