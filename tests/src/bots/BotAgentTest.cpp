#include "BotAgentScene.h"

#include "src/character/DamageData.h"

#include <string>

namespace BotTest {
namespace {

using BotAgent = BotAgentScene;

TEST_F(BotAgent, TheQuickestZoneThatSeesACharacterSetsItsReaction)
{
    bot.agent->m_ViewZones = {Zone(90, 30, 1.0f), Zone(90, 30, 0.3f)};
    blue[0].Place({0, 0, 8}, 180);
    StandBot();
    EXPECT_EQ(bot.agent->WaitingCount(), 1u);
    Wait(0.24f);
    EXPECT_EQ(bot.agent->Target(), nullptr);
    Wait(0.1f);
    EXPECT_EQ(bot.agent->Target(), blue[0].round);
}

// One scan, three enemies, two zones that each see a different one: a long narrow cone ahead
// and a short wide one. What one enemy's test found (its distance, its angle) never carries
// over to the next.
TEST_F(BotAgent, EachEnemyIsTestedAgainstEveryZoneOnItsOwn)
{
    bot.agent->m_ViewZones = {Zone(30, 20, 1.0f), Zone(180, 6, 0.3f)};
    blue[0].Place({0, 0, 15}, 180);    // ahead, far: the narrow cone only
    blue[1].Place({4, 0, 1}, 270);     // beside, near: the wide cone only
    blue[2].Place({10, 0, 2}, 270);    // beside, farther than the wide cone reaches
    StandBot();
    EXPECT_EQ(bot.agent->WaitingCount(), 2u);
    Wait(0.34f);
    EXPECT_EQ(bot.agent->Target(), blue[1].round);
}

TEST_F(BotAgent, AGlimpsedCharacterBecomesTheTargetAfterHidingAndTheFirstSeenWinsATie)
{
    bot.agent->m_ViewZones = {Zone(90, 30, 0.5f)};
    blue[0].Place({-1, 0, 8}, 180);
    blue[1].Place({1, 0, 8}, 180);
    StandBot();   // both seen in the same frame: due in the same frame
    EXPECT_EQ(bot.agent->WaitingCount(), 2u);
    // The scan walks the enemy team in its order: whichever of the two comes first there.
    Fighter first = blue[1];
    for (const auto& member : teams->CharacterMap()[1].characters) {
        if (member.Get() == blue[0].round || member.Get() == blue[1].round) {
            first = member.Get() == blue[0].round ? blue[0] : blue[1];
            break;
        }
    }
    // Out of sight (behind the bot) before the reaction time is up.
    blue[0].Place({-1, 0, -8}, 0);
    blue[1].Place({1, 0, -8}, 0);
    Wait(0.6f);
    EXPECT_EQ(bot.agent->Target(), first.round);
    EXPECT_EQ(bot.agent->WaitingCount(), 0u);
}

TEST_F(BotAgent, NeverQueuesItselfATeammateOrTheDead)
{
    bot.agent->m_ViewZones = {Zone(359, 12, 0.3f)};   // all round, short of the others
    mates[0].Place({0, 0, 5}, 180);
    blue[0].Place({2, 0, 5}, 180);
    Hurt(blue[0], mates[0]);
    StandBot();
    EXPECT_EQ(bot.agent->WaitingCount(), 0u);
    Wait(0.5f);
    EXPECT_EQ(bot.agent->Target(), nullptr);
}

TEST_F(BotAgent, ADeadTargetIsDroppedAndTheScanLooksAgainInTheSameFrame)
{
    bot.agent->m_ViewZones = {Zone(120, 40, 0.3f)};
    blue[0].Place({-2, 0, 6}, 180);
    blue[1].Place({2, 0, 12}, 180);
    bot.Place({0, 0, 0});
    bot.agent->SetTarget(blue[0].round);
    Frame();
    EXPECT_EQ(bot.agent->WaitingCount(), 0u) << "a valid target stops the scan";
    Hurt(blue[0], mates[0]);
    Frame();
    EXPECT_EQ(bot.agent->Target(), nullptr);
    EXPECT_EQ(bot.agent->WaitingCount(), 1u) << "the other enemy is queued in the frame the target is dropped";
}

TEST_F(BotAgent, AQueuedCharacterThatDiesIsNeverSelected)
{
    bot.agent->m_ViewZones = {Zone(120, 40, 0.3f)};
    blue[0].Place({0, 0, 6}, 180);
    StandBot();
    ASSERT_EQ(bot.agent->WaitingCount(), 1u);
    Hurt(blue[0], mates[0]);
    Wait(0.5f);
    EXPECT_EQ(bot.agent->Target(), nullptr);
}

// The sight line starts 1 m behind and 1 m above the bot and ends 1 m above the target's feet.
TEST_F(BotAgent, ViewZoneEdges)
{
    struct Case {
        const char* name;
        AgentViewZone zone;
        Vec3 target;
        bool wall;
        bool collider;
        bool seen;
    };
    const Case cases[] = {
        {"inside", Zone(90, 10, 1), {0, 0, 8.9f}, false, true, true},
        {"exactly at the distance", Zone(90, 10, 1), {0, 0, 9}, false, true, false},
        {"just inside the half angle", Zone(180, 50, 1), {5, 0, -0.9f}, false, true, true},
        {"exactly at the half angle", Zone(180, 50, 1), {5, 0, -1}, false, true, false},
        {"behind a wall", Zone(90, 30, 1), {0, 0, 8}, true, true, false},
        {"a line that hits nothing", Zone(90, 30, 1), {0, 0, 8}, false, false, false},
    };
    SceneObject* wall = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wall && !wall) {
            wall = &Box({0, 1, 4}, {4, 3, 0.3f}).GetSceneObject();
        }
        if (wall) {
            wall->SetActive(c.wall);
        }
        blue[0].bot.body.capsule->SetEnabled(c.collider);
        blue[0].Place(c.target, 180);
        StandBot();
        EXPECT_EQ(bot.agent->CanSeeCharacter(*blue[0].round, c.zone), c.seen);
    }
}

TEST_F(BotAgent, ATargetWithinThreeMetresIsInSightThroughAWall)
{
    Box({0, 1, 1.2f}, {4, 3, 0.3f});
    struct Case {
        float z;
        bool inSight;
    };
    for (const Case c : {Case{2.9f, true}, Case{3.5f, false}}) {
        SCOPED_TRACE(c.z);
        blue[0].Place({0, 0, c.z}, 180);
        StandBot();
        bot.agent->SetTarget(blue[0].round);
        EXPECT_EQ(bot.agent->IsTargetInSight(), c.inSight);
    }
    // In the open it stays in sight from any side at any range: no cone and no distance.
    blue[0].Place({0, 0, -60}, 0);
    StandBot();
    EXPECT_TRUE(bot.agent->IsTargetInSight());
}

TEST_F(BotAgent, TheMatchEndEmptiesTheQueueButKeepsTheTarget)
{
    bot.agent->m_ViewZones = {Zone(120, 40, 5)};
    blue[0].Place({0, 0, 6}, 180);
    StandBot();
    ASSERT_EQ(bot.agent->WaitingCount(), 1u);
    bot.agent->OnMatchEnded();
    EXPECT_EQ(bot.agent->WaitingCount(), 0u);

    bot.agent->SetTarget(blue[1].round);
    bot.agent->OnMatchEnded();
    EXPECT_EQ(bot.agent->Target(), blue[1].round);
}

} // namespace
} // namespace BotTest
