// Ledge climbing on a small physics scene: which ledges are climbed, and how the climb moves and
// ends. The character floats at the origin facing +z (airborne: nothing below it) in front of a
// wall whose face is 0.1 m from its capsule.
#include "MovementAbilityScene.h"

#include "src/character/EventNames.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/Hang.h"
#include "src/character/abilities/HeightChange.h"
#include "src/core/EventHandler.h"

#include "engine/math/Math.h"

#include <functional>
#include <limits>
#include <string>

using namespace AbilityTest;
using namespace Controller::Character::Abilities;
using Engine::Quat;
using Engine::Vec3;
namespace Math = Engine::Math;

namespace {

// With the 0.1 m gap to the capsule this implies a capsule radius of 0.3 m.
constexpr float WallFace = 0.4f;   // z of the wall's face

// A hang whose animation the test moves or holds.
class TestHang : public Hang {
public:
    // Infinite by default, so the animation never holds the climb back and the other tests see it
    // move at full speed. The holding test lowers it to 0.01, which stops the climb, and then to
    // 0.02, which lets it go on.
    float animationDelta = std::numeric_limits<float>::infinity();

protected:
    float AnimationDelta() const override { return animationDelta; }
};

// Scenes are built from blocks around a climber at the origin. Each block and each hero is
// recorded in `m_made`, so ClearScene can empty the world between the cases of a table, after
// which the Hero of that case must not be used.
class HangTest : public MovementAbilityScene {
public:   // the case tables build through these
    // A ledge whose top is `top` above the origin, its face turned by `yaw` degrees.
    void Ledge(float top, float yaw = 0.0f)
    {
        // Turning the centre about the origin along with the block keeps the face 0.4 m from the
        // character at any yaw, so only the angle varies. The block reaches from y = -3 up to
        // `top`: for 2.0 the centre is at -0.5 and the height is 5.
        const Quat turn = Math::AngleAxis(yaw, Math::Up);
        Block(turn * Vec3(0, 0, WallFace + 1.0f) + Vec3(0, top * 0.5f - 1.5f, 0), {4, top + 3.0f, 2}, turn);
    }
    // A plate lying on the probe point at height `top`, sloping up away from the character.
    void SlopedTop(float top, float slope)
    {
        // The centre is moved half the thickness (0.05) down along the plate's own normal, so its
        // upper face passes through the point at height `top` whatever the slope.
        const Quat tilt = Math::AngleAxis(-slope, Math::Right);
        const Vec3 surface(0, top, 0.5f);
        Block(surface - tilt * Vec3(0, 0.05f, 0), {4, 0.1f, 0.4f}, tilt);
    }
    void Block(const Vec3& centre, const Vec3& size, const Quat& rotation = Math::Identity)
    {
        m_made.emplace_back(&Box(centre, size, rotation).GetSceneObject());
    }
    // Everything built so far goes (the next case starts from an empty world).
    void ClearScene()
    {
        // A reference whose object is already gone gives null and is skipped, so a test may
        // destroy things itself beforehand.
        for (const Engine::Ref<Engine::SceneObject>& o : m_made) {
            if (Engine::SceneObject* object = o.Get()) {
                world.DestroyImmediate(*object);
            }
        }
        m_made.clear();
    }

    // The list order makes the hang outrank the fall. With a minimum height of 0 the fall starts
    // at any airborne moment, so it really competes with the hang; the crouch is there to be
    // refused during a climb.
    Hero Climber(const Vec3& at = Vec3(0.0f))
    {
        auto hang = std::make_unique<TestHang>();
        hang->m_StartType = Ability::AbilityStartType::Automatic;
        auto fall = std::make_unique<Fall>();
        fall->m_StartType = Ability::AbilityStartType::Automatic;
        fall->m_MinFallHeight = 0.0f;
        return MakeHero(at, List(std::move(hang), std::move(fall), std::make_unique<HeightChange>()));
    }
};

} // namespace

TEST_F(HangTest, OnlyAFacedWalkableReachableLedgeWithRoomToClimbIsClimbed)
{
    // The builders take the fixture as an argument because the table is made before any scene
    // exists. The limits default to 5 and 60 degrees, and only the row that narrows the slope to
    // 29 overrides them.
    const struct Case {
        const char* name;
        std::function<void(HangTest&)> build;
        bool climbs;
        float wallAngleMax = 5.0f;
        float groundAngleMax = 60.0f;
    } cases[] = {
        {"1.79 m is too low", [](HangTest& t) { t.Ledge(1.79f); }, false},
        {"1.8 m", [](HangTest& t) { t.Ledge(1.8f); }, true},
        {"2.5 m", [](HangTest& t) { t.Ledge(2.5f); }, true},
        {"2.51 m is too high", [](HangTest& t) { t.Ledge(2.51f); }, false},
        {"wall 4 degrees off", [](HangTest& t) { t.Ledge(2.0f, 4.0f); }, true},
        {"wall 6 degrees off", [](HangTest& t) { t.Ledge(2.0f, 6.0f); }, false},
        {"top sloping 30 degrees", [](HangTest& t) { t.Ledge(1.85f); t.SlopedTop(2.0f, 30.0f); }, true},
        {"... with 29 allowed", [](HangTest& t) { t.Ledge(1.85f); t.SlopedTop(2.0f, 30.0f); }, false, 5.0f, 29.0f},
        {"top sloping 61 degrees", [](HangTest& t) { t.Ledge(1.85f); t.SlopedTop(2.0f, 61.0f); }, false},
        {"obstacle overhead, below the top",
         [](HangTest& t) {
             // The slab fills y 1.85 to 1.95 and z -0.4 to 0.1: right above the 1.8 m capsule and
             // under the 2 m top, so it blocks the way up and not the ledge.
             t.Ledge(2.0f);
             t.Block({0, 1.9f, -0.15f}, {1, 0.1f, 0.5f});
         },
         false},
        {"obstacle on the ledge before the end spot",
         [](HangTest& t) {
             // This block stands on the ledge at z 0.6 to 0.8, in the path onto the top. The same
             // block at z 1.3 to 1.5 in the next row lies behind the end spot and does no harm.
             t.Ledge(2.0f);
             t.Block({0, 2.75f, 0.7f}, {1, 1.5f, 0.2f});
         },
         false},
        {"obstacle on the ledge beyond the end spot",
         [](HangTest& t) {
             t.Ledge(2.0f);
             t.Block({0, 2.75f, 1.4f}, {1, 1.5f, 0.2f});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this);
        Hero h = Climber();
        TestHang& hang = *h.Get<TestHang>();
        // The limits are set before any step has run, so the automatic start cannot have used the
        // old ones, and the result below comes from this one attempt.
        hang.m_WallAngleMax = c.wallAngleMax;
        hang.m_GroundAngleMax = c.groundAngleMax;
        ASSERT_FALSE(h.Locomotion().IsGrounded());
        EXPECT_EQ(h.abilities->TryStartAbility(&hang, false), c.climbs);
        h.abilities->TryStopAbility(&hang, true);
        ClearScene();
    }
}

// The ledge is the 2 m one that an airborne climber accepts, so the ground is what makes the
// difference.
TEST_F(HangTest, StandingOnTheGroundNeverClimbs)
{
    Floor();
    Ledge(2.0f);
    Hero h = Climber();
    h.Get<TestHang>()->m_StartType = Ability::AbilityStartType::Manual;   // not before the first ground probe
    Steps(5);
    ASSERT_TRUE(h.Locomotion().IsGrounded());
    EXPECT_FALSE(h.abilities->TryStartAbility(h.Get<TestHang>(), false));
    EXPECT_FALSE(h.Get<TestHang>()->IsActive());
}

TEST_F(HangTest, AnAirborneClimberHangsBelowTheEdgeThenRisesOntoTheTopAndFallingWaits)
{
    Ledge(2.0f);
    Hero h = Climber();
    TestHang& hang = *h.Get<TestHang>();
    Steps(1);   // Fall starts first (it is airborne); the hang stops it
    ASSERT_TRUE(hang.IsActive());
    EXPECT_FALSE(h.Get<Fall>()->IsActive());
    EXPECT_TRUE(h.Locomotion().CharacterCollider()->IsTrigger());
    const Vec3 end = hang.EndPosition();
    EXPECT_NEAR(end.y, 2.0f, 0.01f);
    EXPECT_GT(end.z, WallFace);
    // The climb starts 1.475 m below its end, here at about 2.0 - 1.475 = 0.525.
    EXPECT_NEAR(hang.StartPosition().y, end.y - 1.475f, 1e-4f);

    EXPECT_FALSE(h.abilities->TryStartAbility(h.Get<HeightChange>(), false));   // no crouching on the wall
    float lastDistance = Math::Distance(h.Position(), end);
    // Each step must bring the climber closer to the end, give or take 0.1 mm. At 3.5 cm a step,
    // 100 steps allow 3.5 m, more than twice the climb.
    for (int i = 0; i < 100 && Math::Distance(h.Position(), end) > 1e-3f; ++i) {
        Steps(1);
        const float d = Math::Distance(h.Position(), end);
        ASSERT_LT(d, lastDistance + 1e-4f) << "step " << i;
        lastDistance = d;
    }
    EXPECT_NEAR(Math::Distance(h.Position(), end), 0.0f, 1e-3f);   // through the edge (a trigger)
    EXPECT_TRUE(hang.IsActive());                                   // until the clip says so
    // Reaching the end does not finish the ability. The event, sent on the character's root as the
    // clip would send it, does, and the collider turns solid again with it.
    Corekit::EventHandler::Execute(Corekit::EventScope(*h.body.root),
                                   Controller::AnimatorEvents::OnCharacterAnimatorClimbingComplete);
    EXPECT_FALSE(hang.IsActive());
    EXPECT_FALSE(h.Locomotion().CharacterCollider()->IsTrigger());
    Steps(10);
    EXPECT_TRUE(h.Locomotion().IsGrounded());
    EXPECT_NEAR(h.Position().y, 2.0f, 0.05f);   // standing on top
}

TEST_F(HangTest, TheClimbHoldsWhileTheAnimationStandsStill)
{
    Ledge(2.0f);
    Hero h = Climber();
    TestHang& hang = *h.Get<TestHang>();
    hang.animationDelta = 0.01f;
    Steps(1);
    ASSERT_TRUE(hang.IsActive());
    // The reference is taken after the step that started the hang, so being placed at the start
    // spot does not count as movement.
    const Vec3 hanging = h.Position();
    Steps(10);
    EXPECT_NEAR(Math::Distance(h.Position(), hanging), 0.0f, 1e-4f);
    hang.animationDelta = 0.02f;
    Steps(2);
    // 1.75 m/s: one step carries it 3.5 cm.
    EXPECT_NEAR(Math::Distance(h.Position(), hanging), 2 * 1.75f * LocomotionTest::Step, 2e-3f);
}

TEST_F(HangTest, AnyStopPutsTheClimberAtTheEndSpot)
{
    const struct {
        const char* name;
        std::function<void(Hero&)> stop;
    } stops[] = {
        {"the clip's event",
         [](Hero& h) {
             Corekit::EventHandler::Execute(Corekit::EventScope(*h.body.root),
                                            Controller::AnimatorEvents::OnCharacterAnimatorClimbingComplete);
         }},
        {"StopAbility", [](Hero& h) { h.Get<TestHang>()->StopAbility(); }},
        {"a forced stop", [](Hero& h) { h.abilities->TryStopAbility(h.Get<TestHang>(), true); }},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.name);
        Ledge(2.0f);
        Hero h = Climber();
        TestHang& hang = *h.Get<TestHang>();
        // Four steps cover at most 14 cm of a climb of about 1.5 m, so the end spot is still far
        // away, and being there after the stop can only come from the stop itself.
        Steps(4);   // mid-climb
        ASSERT_TRUE(hang.IsActive());
        ASSERT_GT(Math::Distance(h.Position(), hang.EndPosition()), 0.5f);
        s.stop(h);
        EXPECT_FALSE(hang.IsActive());
        // Compared exactly and without another step: the stop places the climber there at once
        // instead of letting it move on.
        EXPECT_EQ(h.Position(), hang.EndPosition());
        EXPECT_FALSE(h.Locomotion().CharacterCollider()->IsTrigger());
        ClearScene();
    }
}
