// The autopilot: how its intent becomes stick and look input, and what its brain decides about
// the characters in front of it.
#include "BotAgentScene.h"

#include "src/bots/AutopilotBrain.h"
#include "src/bots/AutopilotDevice.h"
#include "src/bots/BotSkill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BotTest {
namespace {

using Controller::Bots::AutopilotBrain;
using Controller::Bots::AutopilotLookStep;
using Controller::Bots::AutopilotStick;

// Turns directions into look steps and stick values through two free functions and checks the
// numbers, then runs the brain itself in a stepped scene. The brain test places fighters, steps a
// frame so physics sees them, and calls Think with a chosen view. Waiting between calls moves the
// game clock that the reaction time is measured against.
Vec3 Yawed(float degrees) { return Math::ForwardOf(Math::AngleAxis(degrees, Math::Up)); }

TEST(AutopilotInput, LookStepTurnsTheWayTheCameraCountsAtTheSkillsRate)
{
    const float up45 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vec3 look, desired;
        float seconds;
        Vec2 expected;   // yaw (Mouse X), Mouse Y
    } cases[] = {
        {"a right turn is positive, a twelfth of it at 5/s and 60 fps", Math::Forward, Math::Right, 1 / 60.f, {7.5f, 0}},
        {"a left turn is negative", Math::Forward, -Math::Right, 1 / 60.f, {-7.5f, 0}},
        {"within the snap angle it turns all the way", Math::Forward, Yawed(10), 1 / 60.f, {10, 0}},
        {"looking up is a positive Mouse Y", Math::Forward, {0, up45, up45}, 1 / 60.f, {0, 3.75f}},
        {"a long frame turns no further than the aim", Math::Forward, Math::Right, 1.0f, {90, 0}},
        {"straight down has no heading to turn to", Math::Forward, {0, -1, 0}, 1.0f, {0, -90}},
    };
    for (const Case& c : cases) {
        // The rate is 5 per second and the snap angle 12 degrees. At 1/60 s a 90 degree turn moves
        // 90 * 5 / 60 = 7.5 and a 45 degree pitch 3.75. A full second would give five times the
        // angle, so the share has to stop at the whole of it.
        const Vec2 step = AutopilotLookStep(c.look, c.desired, 5.0f, 12.0f, c.seconds);
        EXPECT_NEAR(step.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(step.y, c.expected.y, 1e-3f) << c.what;
    }
}

TEST(AutopilotInput, TheStickWalksTheWorldDirectionForTheCurrentView)
{
    struct Case {
        Vec3 look, move;
        Vec2 expected;   // Horizontal, Vertical
    } cases[] = {
        {Math::Forward, Math::Forward, {0, 1}},
        {Math::Forward, Math::Right, {1, 0}},
        {Math::Right, Math::Forward, {-1, 0}},    // facing +x, the world's forward is to the left
        {{0, -0.6f, 0.8f}, Math::Forward, {0, 1}}, // looking down still walks level
        {{0, -1, 0}, Math::Forward, {0, 0}},
    };
    for (const Case& c : cases) {
        // A view pitched down by (0, -0.6, 0.8) still expects a full 1, so the stick must not
        // shrink with the pitch. Straight down leaves no heading, and the expected stick is zero
        // rather than a NaN.
        const Vec2 stick = AutopilotStick(c.look, c.move);
        EXPECT_NEAR(stick.x, c.expected.x, 1e-5f) << c.look.x << " " << c.look.z;
        EXPECT_NEAR(stick.y, c.expected.y, 1e-5f);
    }
}

class AutopilotMind : public BotAgentScene {
protected:
    AutopilotMind()
    {
        for (const Fighter& f : m_all) f.agent->SetEnabled(false);   // only the brain looks
        // Keeps strafing out of the intents under test.
        brain.m_StrafeDistance = 0.0f;
        bot.Place({0, 0, 0});
        Frame();
    }
    const Controller::Bots::AutopilotIntent& Think(const Vec3& look, bool clipEmpty = false)
    {
        // The eye is fixed 1.6 above the origin, where the constructor stands the bot; a test that
        // moves the bot must change this too.
        return brain.Think(*bot.round, Vec3(0, 1.6f, 0), look, clipEmpty, Engine::Time::Now());
    }
    AutopilotBrain brain{7};
};

TEST_F(AutopilotMind, TurnsOnAnEnemyAfterTheReactionTimeAndFiresOnlyWhenAimedAndInRange)
{
    brain.m_MaxAttackDistance = 12.0f;
    AgentViewZone zone = Zone(90, 30, 0.3f);
    Controller::Bots::BotSkillProfile profile;
    profile.m_ViewZones = {zone};
    brain.ApplySkill(profile);
    mates[0].Place({-3, 0, 4}, 180);   // a teammate in plain view is never a target
    blue[0].Place({1, 0, 10}, 180);
    Frame();
    // This first look starts the 0.3 s reaction; the waits bring it to 0.2 s, then to about 0.35
    // s.
    EXPECT_EQ(Think(Math::Forward).aim, false);
    Wait(0.2f);
    EXPECT_EQ(Think(Math::Forward).aim, false) << "before the reaction time";
    Wait(0.15f);
    // The same eye height as Think uses, towards a point 1.2 up the enemy's body.
    const Vec3 atEnemy = Math::Normalized(Vec3(1, 1.2f, 10) - Vec3(0, 1.6f, 0));
    struct Case {
        const char* what;
        Vec3 look;
        bool clipEmpty;
        bool fire, reload;
    } cases[] = {
        {"aimed", atEnemy, false, true, false},
        {"30 degrees off", Yawed(30), false, false, false},
        {"aimed with an empty clip", atEnemy, true, false, true},
    };
    // The enemy stands about 6 degrees right of forward, so the Yawed(30) view misses it by some
    // 24 degrees: enough to hold fire, but still inside the 90 degree zone, so target and aim
    // stay.
    for (const Case& c : cases) {
        const auto& intent = Think(c.look, c.clipEmpty);
        EXPECT_EQ(brain.Target(), blue[0].round) << c.what;
        EXPECT_TRUE(intent.aim) << c.what;
        EXPECT_NEAR(intent.aimPoint.z, 10.0f, 0.1f) << c.what;
        EXPECT_EQ(intent.fire, c.fire) << c.what;
        EXPECT_EQ(intent.reload, c.reload) << c.what;
    }
    // About 14 away is past the attack limit of 12 but within the zone's 30.
    blue[0].Place({1, 0, 14}, 180);   // beyond the attack distance: aims, holds fire
    Frame();
    const auto& far = Think(Math::Normalized(Vec3(1, 1.2f, 14) - Vec3(0, 1.6f, 0)));
    EXPECT_TRUE(far.aim);
    EXPECT_FALSE(far.fire);
}

} // namespace
} // namespace BotTest
