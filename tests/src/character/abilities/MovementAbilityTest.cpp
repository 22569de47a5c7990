// The movement abilities on a small physics scene: jump and fall sequences, crouching and
// running through the input vector and the capsule, turning towards a target, and detection.
#include "MovementAbilityScene.h"

#include "src/character/abilities/DetectObjectBase.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/Jump.h"
#include "src/character/abilities/RotateTowards.h"
#include "src/character/abilities/SpeedChange.h"

#include "engine/math/Math.h"

#include <cmath>
#include <string>

using namespace AbilityTest;
using namespace Controller::Character::Abilities;
using Engine::BoxCollider;
using Engine::SceneObject;
using Engine::Vec3;
using Start = Ability::AbilityStartType;
using Stop = Ability::AbilityStopType;

namespace {

// The force decides which path a test takes: 4.0 lifts the character about 1 m, while 0.3 does not
// get it off the ground.
std::unique_ptr<Jump> MakeJump(float force)
{
    auto jump = std::make_unique<Jump>();
    jump->m_JumpForce = force;
    return jump;
}

// Starts by itself as soon as its conditions hold. With the manual stop the grounded event has to
// end it; passing Automatic tests the other way out.
std::unique_ptr<Fall> MakeFall(float minHeight = 0.4f, Stop stop = Stop::Manual)
{
    auto fall = std::make_unique<Fall>();
    fall->m_StartType = Start::Automatic;
    fall->m_StopType = stop;
    fall->m_MinFallHeight = minHeight;
    return fall;
}

// Lets an active crouch be started again, which the crouching test needs to show that a restart
// does not shrink the capsule twice.
struct RestartableCrouch : HeightChange {
    bool CanReceiveMultipleStarts() const override { return true; }
};

class MovementAbilityTest : public MovementAbilityScene {};

} // namespace

TEST_F(MovementAbilityTest, AJumpLeavesTheGroundKeepsFallOutAndEndsOnLanding)
{
    Floor();
    // Fall first: priority alone would not keep it out, the jump's block must.
    Hero h = MakeHero({0, 0, 0}, List(MakeFall(), MakeJump(4.0f)));
    Steps(5);
    ASSERT_TRUE(h.Locomotion().IsGrounded());
    Jump& jump = *h.Get<Jump>();
    Fall& fall = *h.Get<Fall>();
    // Started directly, with no step in between, so the force is already applied when the call
    // returns.
    ASSERT_TRUE(h.abilities->TryStartAbility(&jump, false));
    EXPECT_TRUE(jump.IsJumpApplied());
    EXPECT_FALSE(h.abilities->TryStartAbility(&jump, false));   // no second start while it runs

    float apex = 0.0f;
    bool leftGround = false;
    int steps = 0;
    // 150 steps of 0.02 s give the jump 3 s to end. The fall is checked after each of them, since
    // it could slip in for a few steps around the apex and be over by the landing.
    for (; steps < 150 && jump.IsActive(); ++steps) {
        Steps(1);
        apex = std::max(apex, h.Position().y);
        leftGround = leftGround || !h.Locomotion().IsGrounded();
        EXPECT_FALSE(fall.IsActive()) << "step " << steps;   // high enough to fall, but blocked
    }
    EXPECT_TRUE(leftGround);
    EXPECT_FALSE(jump.IsActive()) << "still jumping after " << steps << " steps";
    EXPECT_TRUE(h.Locomotion().IsGrounded());   // it ended on the landing
    EXPECT_FALSE(jump.IsJumping());
    EXPECT_FALSE(jump.IsJumpApplied());
    EXPECT_GT(apex, 0.8f);
    EXPECT_LT(apex, 1.2f);
    // With the jump over its block is gone as well, so these steps show that the fall does not
    // start late, on the ground.
    Steps(20);
    EXPECT_FALSE(fall.IsActive());
    EXPECT_NEAR(h.Position().y, 0.0f, 0.03f);
}

TEST_F(MovementAbilityTest, AJumpThatNeverLeavesTheGroundEndsItselfTwoStepsLater)
{
    Floor();
    Hero h = MakeHero({0, 0, 0}, List(MakeJump(0.3f)));   // the class default: too weak to lift
    Steps(5);
    Jump& jump = *h.Get<Jump>();
    ASSERT_TRUE(h.abilities->TryStartAbility(&jump, false));
    // One step in, the jump still waits to leave the ground; after two more without doing so it
    // gives up, and no landing is needed to end it.
    Steps(1);
    EXPECT_TRUE(jump.IsActive());
    EXPECT_TRUE(jump.IsJumping());
    Steps(2);
    EXPECT_FALSE(jump.IsActive());
    EXPECT_TRUE(h.Locomotion().IsGrounded());
}

TEST_F(MovementAbilityTest, JumpAndRunNeedGroundUnderTheCharacter)
{
    Floor();
    auto run = std::make_unique<SpeedChange>();
    auto airRun = std::make_unique<SpeedChange>();
    airRun->m_RequireGrounded = false;
    // The character starts 3 m up, so the first step finds it airborne. The list order fixes the
    // indices used below: jump 0, the grounded run 1, the air run 2.
    Hero h = MakeHero({0, 3, 0}, List(MakeJump(4.0f), std::move(run), std::move(airRun)));
    Steps(1);
    ASSERT_FALSE(h.Locomotion().IsGrounded());
    EXPECT_FALSE(h.abilities->TryStartAbility(h.Get<Jump>(), false));
    // Both runs have the same type, so a lookup by type could not tell them apart and they are
    // taken by position.
    SpeedChange* grounded = static_cast<SpeedChange*>(h.abilities->Abilities()[1].get());
    SpeedChange* anywhere = static_cast<SpeedChange*>(h.abilities->Abilities()[2].get());
    EXPECT_FALSE(h.abilities->TryStartAbility(grounded, false));
    EXPECT_TRUE(h.abilities->TryStartAbility(anywhere, false));

    // Started on the ground, a run survives leaving it.
    Steps(100);
    // The ground is required only at the start: the same run that was refused in the air is
    // accepted here, and must outlast the jump that follows.
    ASSERT_TRUE(h.Locomotion().IsGrounded());
    EXPECT_TRUE(h.abilities->TryStartAbility(grounded, false));
    ASSERT_TRUE(h.abilities->TryStartAbility(h.Get<Jump>(), false));
    Steps(10);
    ASSERT_FALSE(h.Locomotion().IsGrounded());
    EXPECT_TRUE(grounded->IsActive());
}

TEST_F(MovementAbilityTest, FallStartsOnlyOverADeepEnoughDropAndEndsOnLanding)
{
    struct Case {
        const char* name;
        float drop;        // height above the floor the character starts at
        float minHeight;
        Stop stop;
        bool falls;
    };
    // The two shallow rows use the same 0.35 m drop: under the 0.4 m minimum it never becomes a
    // fall, and with a minimum of 0 it does.
    const Case cases[] = {
        {"a deep drop, stopped by the grounded event", 2.0f, 0.4f, Stop::Manual, true},
        {"a deep drop, stopped by the automatic stop", 2.0f, 0.4f, Stop::Automatic, true},
        {"a drop shallower than the minimum", 0.35f, 0.4f, Stop::Manual, false},
        {"no minimum: any airborne moment falls", 0.35f, 0.0f, Stop::Manual, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider& floor = Floor();
        Hero h = MakeHero({0, c.drop, 0}, List(MakeFall(c.minHeight, c.stop)));
        Fall& fall = *h.Get<Fall>();
        bool fell = false;
        int landedAt = -1;
        // Runs on after the landing instead of stopping there, so a fall that started again on the
        // ground would be caught by the checks below.
        for (int step = 0; step < 150; ++step) {
            Steps(1);
            fell = fell || fall.IsActive();
            // Records the first landing only, and does not count step 0 as one.
            if (h.Locomotion().IsGrounded() && landedAt < 0 && step > 0) {
                landedAt = step;
                EXPECT_FALSE(fall.IsActive()) << "still falling on the landing step";
            }
        }
        EXPECT_EQ(fell, c.falls);
        EXPECT_GE(landedAt, 0);
        EXPECT_FALSE(fall.IsActive());
        EXPECT_NEAR(h.Position().y, 0.0f, 0.03f);
        // The next case builds its own floor and character in the same place. The destructor meets
        // the character's reference again, finds it null and skips it.
        world.DestroyImmediate(*h.body.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

TEST_F(MovementAbilityTest, FallIsRefusedOnTheGroundAndLandEndsIt)
{
    Floor();
    Hero h = MakeHero({0, 0, 0}, List(MakeFall(0.0f, Stop::Manual)));
    Steps(5);
    Fall& fall = *h.Get<Fall>();
    EXPECT_FALSE(fall.IsActive());
    // The minimum height is 0 here, so it is being grounded, and not a shallow drop, that refuses
    // the start.
    EXPECT_FALSE(h.abilities->TryStartAbility(&fall, false));
    // Forced into a fall on the ground: Land ends it (it is grounded, so the stop is accepted).
    ASSERT_TRUE(h.abilities->TryStartAbility(&fall, true));
    // Called directly, as no landing takes place when the character never left the floor.
    fall.Land();
    EXPECT_FALSE(fall.IsActive());
}

TEST_F(MovementAbilityTest, CrouchingShrinksTheCapsuleFromTheTopAndScalesTheInputWithRunning)
{
    Floor();
    auto crouch = std::make_unique<RestartableCrouch>();
    crouch->m_StopType = Stop::Manual;
    auto run = std::make_unique<SpeedChange>();
    Hero h = MakeHero({0, 0, 0}, List(std::move(crouch), std::move(run)));
    HeightChange& c = *h.Get<HeightChange>();
    SpeedChange& r = *h.Get<SpeedChange>();
    h.driver->input = {0, 1};
    // About 0.667, the steady value the throttle reaches with a full forward input; the checks
    // below are multiples of it.
    const float walk = 0.18f / 0.27f;   // the throttle's settled speed per unit of input
    // Runs 3 s so the throttle reaches its steady value after each change, then takes its
    // horizontal length.
    const auto settledSpeed = [&] {
        Steps(150);
        const Vec3 t = h.Locomotion().MotorThrottle();
        return std::sqrt(t.x * t.x + t.z * t.z);
    };
    EXPECT_NEAR(settledSpeed(), walk, 1e-3f);

    ASSERT_TRUE(h.abilities->TryStartAbility(&c, false));
    // The capsule loses 0.4 of its 1.8 m. Its centre drops to 0.7, half the new height, because a
    // centre left at 0.9 would lift the bottom off the feet.
    EXPECT_NEAR(h.body.capsule->GetHeight(), 1.4f, 1e-5f);
    EXPECT_NEAR(h.body.capsule->GetCenter().y, 0.7f, 1e-5f);   // the bottom stays at the feet
    EXPECT_NEAR(settledSpeed(), walk * 0.5f, 1e-3f);

    // Neither ability stops the other, and their factors multiply: 0.667 x 0.5 x 3 gives 1.0.
    ASSERT_TRUE(h.abilities->TryStartAbility(&r, false));   // both concurrent: 0.5 x 3
    EXPECT_TRUE(c.IsActive());
    EXPECT_NEAR(settledSpeed(), walk * 1.5f, 1e-3f);

    // A restart grows the capsule back before shrinking it again: one crouch, not two.
    ASSERT_TRUE(h.abilities->TryStartAbility(&c, false));
    // Shrinking a second time without growing back first would leave 1.0 m here.
    EXPECT_NEAR(h.body.capsule->GetHeight(), 1.4f, 1e-5f);

    // Ending the crouch takes away only its own factor: the run goes on, and the speed rises to
    // 0.667 x 3 = 2.0.
    ASSERT_TRUE(h.abilities->TryStopAbility(&c, false));
    EXPECT_NEAR(h.body.capsule->GetHeight(), 1.8f, 1e-5f);
    EXPECT_NEAR(h.body.capsule->GetCenter().y, 0.9f, 1e-5f);
    EXPECT_NEAR(settledSpeed(), walk * 3.0f, 2e-3f);
}

TEST_F(MovementAbilityTest, RotateTowardsTurnsTheHeadingOnlyAndStopsWithoutATarget)
{
    Floor();
    Hero h = MakeHero({0, 0, 0}, List(std::make_unique<RotateTowards>()));
    RotateTowards& rotate = *h.Get<RotateTowards>();
    Steps(2);
    EXPECT_FALSE(h.abilities->TryStartAbility(&rotate, false));   // nothing to face

    SceneObject& target = world.CreateObject("Target");
    // The target lies along +x, so the heading to reach is 90 degrees, and its height of 6 gives
    // the turn a pitch that must not reach the character.
    target.GetTransform().SetPosition({10, 6, 0});   // to the right and above
    rotate.SetTarget(&target.GetTransform());
    ASSERT_TRUE(h.abilities->TryStartAbility(&rotate, false));
    // Each step moves 5 x 0.02 = a tenth of the remaining turn (the pitch towards the target
    // takes a little of it, then is dropped).
    Steps(1);
    // A tenth of 90 is 9 degrees, less the small share lost to the pitch. From 8.7 about 81
    // remain, so the next step adds some 8 more and comes close to 16.6.
    EXPECT_NEAR(h.Locomotion().Yaw(), 8.7f, 0.6f);
    Steps(1);
    EXPECT_NEAR(h.Locomotion().Yaw(), 16.6f, 0.8f);
    // Each step leaves nine tenths of the turn, so the heading nears 90 without overshooting;
    // after 100 more steps far less than the allowed half degree is left.
    Steps(100);
    EXPECT_NEAR(h.Locomotion().Yaw(), 90.0f, 0.5f);
    const Vec3 up = h.body.root->GetTransform().Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);   // the target's height does not tilt the character

    // Clearing the target ends the ability within the call. A target destroyed from outside, as
    // below, is noticed only in the next step.
    rotate.SetTarget(nullptr);
    EXPECT_FALSE(rotate.IsActive());
    rotate.SetTarget(&target.GetTransform());
    ASSERT_TRUE(h.abilities->TryStartAbility(&rotate, false));
    world.DestroyImmediate(target);
    Steps(1);
    EXPECT_FALSE(rotate.IsActive());
}

namespace {

// Records the hooks in the order they are called, so a test can see that a refused or ignored
// contact produced no call at all. The detection hook also runs the base class's version first.
struct Detector : DetectObjectBase {
    std::vector<std::string> seen;   // "+name" detected, "-name" undetected
    void OnTriggerDetected(SceneObject& object) override
    {
        DetectObjectBase::OnTriggerDetected(object);
        seen.push_back("+" + object.GetName());
    }
    void OnTriggerUndetected(SceneObject& object) override { seen.push_back("-" + object.GetName()); }
};

} // namespace

// The contacts are handed to the ability list directly, without stepping the physics, so the order
// of entries and exits is exactly the one written here.
TEST_F(MovementAbilityTest, TriggerDetectionWatchesEntriesWhileInactiveAndExitsWhileActive)
{
    Floor();
    Hero h = MakeHero({0, 0, 0}, List(std::make_unique<Detector>()));
    Detector& d = *static_cast<Detector*>(h.abilities->Abilities()[0].get());
    BoxCollider& crate = Box({0, 0.5f, 0.8f}, {0.5f, 0.5f, 0.5f});
    crate.GetSceneObject().SetName("Crate");
    BoxCollider& ui = Box({2, 0.5f, 0.8f}, {0.5f, 0.5f, 0.5f});
    ui.GetSceneObject().SetName("Ui");
    ui.GetSceneObject().SetLayer(5);   // not among the default detect layers
    BoxCollider& off = Box({-2, 0.5f, 0.8f}, {0.5f, 0.5f, 0.5f});
    off.GetSceneObject().SetName("Off");

    EXPECT_FALSE(h.abilities->TryStartAbility(&d, false));   // nothing detected yet
    // Two ways for an entry to be refused: the object is on a layer outside the detect layers, or
    // it is inactive.
    h.abilities->OnTriggerEnter(ui);
    off.GetSceneObject().SetActive(false);
    h.abilities->OnTriggerEnter(off);
    EXPECT_EQ(d.DetectedObject(), nullptr);

    h.abilities->OnTriggerEnter(crate);
    EXPECT_EQ(d.DetectedObject(), &crate.GetSceneObject());
    h.abilities->OnTriggerExit(crate);   // exits only count while active
    EXPECT_EQ(d.DetectedObject(), &crate.GetSceneObject());

    ASSERT_TRUE(h.abilities->TryStartAbility(&d, false));
    // The exit of an object other than the detected one must leave the detection as it is.
    h.abilities->OnTriggerExit(ui);
    EXPECT_EQ(d.DetectedObject(), &crate.GetSceneObject());
    h.abilities->OnTriggerExit(crate);
    EXPECT_EQ(d.DetectedObject(), nullptr);
    // One entry and one exit in all: the refused objects and the exit that came while inactive
    // left no trace.
    EXPECT_EQ(d.seen, (std::vector<std::string>{"+Crate", "-Crate"}));

    h.abilities->OnTriggerEnter(crate);   // while active: not watched
    EXPECT_EQ(d.DetectedObject(), nullptr);
    // Forced, because this stop is only here to bring the ability back to inactive, where entries
    // are watched again.
    h.abilities->TryStopAbility(&d, true);
    h.abilities->OnTriggerEnter(crate);
    h.abilities->TryStartAbility(&d, false);
    h.abilities->TryStopAbility(&d, true);
    EXPECT_EQ(d.DetectedObject(), nullptr);   // stopping forgets it
}

TEST_F(MovementAbilityTest, RaycastDetectionLooksAlongTheCharactersForwardAxis)
{
    Floor();
    auto detector = std::make_unique<Detector>();
    detector->m_DetectionMode = DetectObjectBase::ObjectDetectionMode::Raycast;
    // The ray starts 1 m above the feet and reaches 1 m. A 0.4 m box centred at 0.8 has its near
    // face at 0.6 and is hit; one centred at 1.6 begins at 1.4 and is out of reach.
    detector->m_CastOffset = {0, 1, 0};
    detector->m_CastDistance = 1.0f;
    Hero h = MakeHero({0, 0, 0}, List(std::move(detector)));
    Detector& d = *static_cast<Detector*>(h.abilities->Abilities()[0].get());
    Steps(2);

    struct Case {
        const char* name;
        Vec3 center;
        int layer;
        bool detected;
    };
    const Case cases[] = {
        {"in front within reach", {0, 1, 0.8f}, 0, true},
        {"in front, out of reach", {0, 1, 1.6f}, 0, false},
        {"behind", {0, 1, -0.8f}, 0, false},
        {"on a layer it ignores", {0, 1, 0.8f}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider& box = Box(c.center, {0.4f, 0.4f, 0.4f});
        box.GetSceneObject().SetLayer(c.layer);
        // No step runs between creating the box and casting the ray, so the physics has to be told
        // of the new positions first. Without it the query could miss the box.
        physics.SyncTransforms();
        EXPECT_EQ(h.abilities->TryStartAbility(&d, false), c.detected);
        EXPECT_EQ(d.DetectedObject(), c.detected ? &box.GetSceneObject() : nullptr);
        // Runs for the refused cases too, so each case begins with the ability inactive and
        // nothing detected.
        h.abilities->TryStopAbility(&d, true);
        world.DestroyImmediate(box.GetSceneObject());
    }

    // The modes are flags: with the trigger bit the trigger rules (nothing entered it, so the
    // box in front does not count); the custom bit leaves the ray to work.
    using Mode = DetectObjectBase::ObjectDetectionMode;
    BoxCollider& box = Box({0, 1, 0.8f}, {0.4f, 0.4f, 0.4f});
    physics.SyncTransforms();
    // Gives 2 | 4 = 6, and the next combination 1 | 4 = 5. The box is the same in both, so the two
    // results differ only through the mode.
    d.m_DetectionMode = static_cast<Mode>(static_cast<int>(Mode::Trigger) | static_cast<int>(Mode::Raycast));
    EXPECT_FALSE(h.abilities->TryStartAbility(&d, false));
    d.m_DetectionMode = static_cast<Mode>(static_cast<int>(Mode::Custom) | static_cast<int>(Mode::Raycast));
    EXPECT_TRUE(h.abilities->TryStartAbility(&d, false));
    EXPECT_EQ(d.DetectedObject(), &box.GetSceneObject());
    h.abilities->TryStopAbility(&d, true);
    world.DestroyImmediate(box.GetSceneObject());

    d.m_DetectionMode = DetectObjectBase::ObjectDetectionMode::None;
    EXPECT_TRUE(h.abilities->TryStartAbility(&d, false));   // nothing to find: always
}
