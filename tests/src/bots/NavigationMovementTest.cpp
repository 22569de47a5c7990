#include "BotNavigationScene.h"

#include <algorithm>

namespace BotTest {
namespace {

using Controller::Bots::RotationOverrideMode;

class NavigationMovement : public BotNavigationScene {};

// Two floors with a 2 m gap, joined by a two-way jump link; the bot must jump to cross.
TEST_F(NavigationMovement, CrossesAJumpLinkByJumping)
{
    Solid({0, -0.5f, -5}, {10, 1, 8});
    Solid({0, -0.5f, 5}, {10, 1, 8});
    Link({0, 0, -1.6f}, {0, 0, 1.6f}, OffMeshLinkKind::JumpAcross, NavArea::Jump);
    Bake();
    NavBot bot = MakeBot({0, 0, -5});
    Steps(5);
    auto* jump = bot.abilities->GetAbility<Controller::Character::Abilities::Jump>();
    bool jumped = false;
    ASSERT_TRUE(bot.movement->SetDestination({0, 0, 5}));
    EXPECT_TRUE(bot.movement->IsActive());
    const bool arrived = RunUntil([&] {
        jumped = jumped || jump->IsActive();
        return bot.Position().z > 4.0f && bot.movement->HasArrived();
    }, 600);
    EXPECT_TRUE(arrived) << "stuck at z " << bot.Position().z;
    EXPECT_TRUE(jumped);
    EXPECT_GT(bot.Position().y, -0.2f);   // landed on the far floor, not in the gap
    EXPECT_FALSE(bot.agent->IsOnOffMeshLink());
}

// A 1.5 m platform with a one-way drop to the floor: the bot walks over the edge and the link
// completes on landing.
TEST_F(NavigationMovement, WalksOffADropDownLink)
{
    Solid({0, -0.5f, 0}, {20, 1, 20});
    Solid({0, 0.75f, 0}, {4, 1.5f, 4});
    Link({0, 1.5f, 1.4f}, {0, 0, 3.0f}, OffMeshLinkKind::DropDown);
    Bake();
    NavBot bot = MakeBot({0, 1.5f, -1});
    Steps(5);
    ASSERT_TRUE(bot.movement->SetDestination({0, 0, 6}));
    const bool arrived = RunUntil([&] { return bot.Position().y < 0.2f && bot.movement->HasArrived(); }, 600);
    EXPECT_TRUE(arrived) << "at " << bot.Position().y << ", " << bot.Position().z;
    EXPECT_NEAR(bot.Position().z, 6.0f, 0.6f);
}

// Inside the agent's stopping distance the last steps stop at the destination instead of
// carrying the bot past it, in either facing mode.
TEST_F(NavigationMovement, StepTrimNeverOvershootsTheDestination)
{
    for (RotationOverrideMode mode : {RotationOverrideMode::NavigationMesh, RotationOverrideMode::Character}) {
        SCOPED_TRACE(static_cast<int>(mode));
        m_input = {};
        Solid({0, -0.5f, 0}, {20, 1, 20});
        Bake();
        NavBot bot = MakeBot({0, 0, -4}, mode);
        Steps(5);
        bot.movement->m_ArrivedDistance = 0.05f;
        ASSERT_TRUE(bot.movement->SetDestination({0, 0, 3}));
        float furthest = -10.0f;
        RunUntil([&] {
            furthest = std::max(furthest, bot.Position().z);
            return false;
        }, 200);
        EXPECT_LE(furthest, 3.0f + 0.01f);   // without the trim the motor coasts 0.3 m on
        EXPECT_NEAR(bot.Position().z, 3.0f, 0.1f);
        world.DestroyImmediate(*bot.body.root);
    }
}

} // namespace
} // namespace BotTest
