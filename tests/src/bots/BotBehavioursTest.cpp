/*
 * Drives the bots' attack and patrol behaviours and the nickname label directly and checks what
 * they decide. Each test places fighters from the scene, stands the bot up, then calls one
 * behaviour method or raises a hit, and lets time pass where a timer is involved. The tuned ranges
 * are given equal ends, so that a random draw has one possible outcome. Target and current
 * behaviour live in the agent, which the attack and patrol behaviours share.
 */
#include "BotAgentScene.h"

#include "src/character/DamageData.h"
#include "src/bots/NpcNickname.h"
#include "src/game/Map.h"

#include <cmath>

namespace BotTest {
namespace {

using BotBehaviours = BotAgentScene;

// Beyond 3 m a bot fires only at a target within 5 degrees of its forward axis, measured
// between the origins, so height counts; closer in it fires whatever its facing.
TEST_F(BotBehaviours, TheBotLooksAtItsTargetWithinFiveDegreesOrThreeMetres)
{
    // The angle runs from +z towards +x, and the height is added without shortening the ground
    // distance: at(6, 10, 0) is about (1.05, 0, 9.95).
    const auto at = [](float degrees, float distance, float height) {
        const float r = degrees * Math::Deg2Rad;
        return Vec3(std::sin(r) * distance, height, std::cos(r) * distance);
    };
    struct Case {
        const char* name;
        Vec3 target;
        bool looking;
    };
    // The last case has no sideways error, but 2 m up at 10 m is about 11.3 degrees off the
    // forward axis, so it fails the five-degree test.
    const Case cases[] = {
        {"2 m behind", at(180, 2, 0), true},
        {"ahead", at(0, 10, 0), true},
        {"4 degrees off", at(4, 10, 0), true},
        {"6 degrees off", at(6, 10, 0), false},
        {"ahead but 2 m higher", at(0, 10, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blue[0].Place(c.target, 180);
        StandBot();
        EXPECT_EQ(bot.attack->IsLookingAtTarget(*blue[0].round), c.looking);
    }
}

// One strafe direction (right) of 5 m: the candidate is (5, 0, 0); the target stands at the
// given distance from it.
TEST_F(BotBehaviours, AStrafePointMayLieThreeToTwentyMetresFromTheTarget)
{
    bot.attack->m_StrafeDirections = {{{1, 0, 0}, 1.0f}};
    bot.attack->m_StrafeMagnitude = {5.0f, 5.0f};
    bot.agent->SetTarget(blue[0].round);
    struct Case {
        float distance;
        bool accepted;
    };
    // Both limits are inclusive. The target shares the candidate's x of 5, so its z alone is the
    // distance between them.
    for (const Case c : {Case{2.9f, false}, Case{3.0f, true}, Case{20.0f, true}, Case{20.1f, false}}) {
        SCOPED_TRACE(c.distance);
        blue[0].Place({5, 0, c.distance}, 180);
        StandBot();
        // The 20.1 m case follows an accepted one, so a strafe left running from 20.0 m would show
        // here as a wrong acceptance.
        bot.attack->StartStrafe();
        EXPECT_EQ(bot.attack->IsStrafing(), c.accepted);
        if (c.accepted) {
            EXPECT_LT(Math::Distance(bot.attack->StrafePosition(), Vec3(5, 0, 0)), 1e-4f);
        }
    }
}

TEST_F(BotBehaviours, TheNextPointIsDrawnAmongThePointsAheadOnly)
{
    std::vector<Engine::Ref<Game::SpawnPoint>> points;
    const auto point = [&](const Vec3& at) {
        SceneObject& o = world.CreateObject("Bot Point");
        o.GetTransform().SetPosition(at);
        points.emplace_back(&o.AddComponent<Game::SpawnPoint>());
    };
    point({-3, 0, -5});
    point({4, 0, -1});
    StandBot();
    // (4, 0, -1) lies about 104 degrees off forward, just behind the bot's side, and is still
    // refused.
    EXPECT_EQ(bot.patrol->GetRandomPointInFront(points), nullptr) << "all behind";
    point({2, 0, 6});
    // The draw is repeated because one lucky hit proves little: with three equally likely points,
    // twenty hits in a row have a chance of 1 in 3^20.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(bot.patrol->GetRandomPointInFront(points), points.back().Get());
    }
}

TEST_F(BotBehaviours, APatrollingBotTurnsOnAnUnseenEnemyThatHurtsIt)
{
    StandBot();
    bot.agent->SetAIType(bot.patrol);
    // The teammate's hit has to come first, because a target set by the enemy's hit would hide a
    // wrong reaction to it.
    Hurt(bot, mates[0], 5);
    EXPECT_EQ(bot.agent->Target(), nullptr) << "a teammate's hit is no reason";
    Hurt(bot, blue[0], 5);
    EXPECT_EQ(bot.agent->Target(), blue[0].round);
    EXPECT_EQ(bot.agent->CurrentAI(), bot.attack);
    // Attacking, it no longer listens; and with a target it would not switch anyway.
    bot.agent->SetAIType(bot.patrol);
    Hurt(bot, blue[1], 5);
    EXPECT_EQ(bot.agent->Target(), blue[0].round);
}

TEST_F(BotBehaviours, AWalkingBotAlwaysDrawsRunningNext)
{
    bot.patrol->m_WalkProbability = 1.0f;   // every draw while running picks walking
    // Draws come 1 s apart and a walk lasts 2 s. The walk starts at 1.1 s and so ends at 3.1 s:
    // the check at 2.9 s still walks, the one at 3.2 s runs.
    bot.patrol->m_WalkCheckRate = {1.0f, 1.0f};
    bot.patrol->m_WalkDuration = {2.0f, 2.0f};
    StandBot();
    Controller::Character::Abilities::SpeedChange* run = bot.bot.abilities->GetAbility<Controller::Character::Abilities::SpeedChange>();
    bot.patrol->UpdateWalk();
    EXPECT_TRUE(run->IsActive()) << "the first draw runs";
    Wait(1.1f);
    bot.patrol->UpdateWalk();
    EXPECT_FALSE(run->IsActive()) << "running, the draw picks walking";
    Wait(1.8f);
    bot.patrol->UpdateWalk();
    EXPECT_FALSE(run->IsActive()) << "the walk lasts its duration";
    Wait(0.3f);
    bot.patrol->UpdateWalk();
    EXPECT_TRUE(run->IsActive()) << "walking, the draw always picks running";
}

} // namespace
} // namespace BotTest

namespace BotTest {
namespace {

TEST_F(BotBehaviours, ANicknameLabelNamesItsBotAndHidesWhileItIsDead)
{
    auto* character = bot.Object().GetComponent<Controller::Character::BaseCharacter>();
    character->SetNickname("ShadowHawk");
    SceneObject& label = world.CreateObject("Nickname", &bot.Object().GetTransform());
    // The label stays inactive until m_Character is set, so the component is never active without
    // its character.
    label.SetActive(false);
    auto& nickname = label.AddComponent<Controller::Bots::NpcNickname>();
    nickname.m_Character = character;
    label.SetActive(true);
    const Quat facing = label.GetTransform().GetRotation();
    Frame();
    EXPECT_EQ(nickname.Text(), "ShadowHawk");
    EXPECT_LT(Math::Angle(label.GetTransform().GetRotation(), facing), 1e-3f) << "without a camera it keeps its facing";

    Hurt(bot, blue[0]);
    EXPECT_FALSE(label.IsActiveSelf());
    bot.health->Revive();
    // The component sits on the object that was hidden, so whatever shows the label again cannot
    // depend on that object being active.
    EXPECT_TRUE(label.IsActiveSelf());
}

} // namespace
} // namespace BotTest
