// CharacterLocomotion on a small physics scene: the throttle, the air, gravity and its reset,
// ground snapping, walls, root motion and the rotation rules.
#include "LocomotionTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/Ability.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <vector>

using namespace LocomotionTest;
using Controller::CharacterEvents;

namespace {

// Speed over the ground: leaves out y, so falling and snapping do not count.
float Horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A match layer that neither owns the character nor serves the match (a remote copy).
class RemoteCopy final : public Component, public Controller::Network::INetworkCharacter {
public:
    // Both default to false, which is the copy that may not move its body; a test sets them before
    // the first step.
    bool owner = false;
    bool server = false;

    bool IsOwner() const override { return owner; }
    bool IsServer() const override { return server; }
    Controller::Network::INetworkPhysicsObject* PhysicsObject() const override { return nullptr; }
    // One list serves all three events, because the tests remove the component itself rather than
    // raise them.
    Engine::Listeners<>* OnWillDespawn() override { return &m_listeners; }
    Engine::Listeners<>* OnSpawned() override { return &m_listeners; }
    Engine::Listeners<>* OnDespawned() override { return &m_listeners; }
    void Initialize(bool isOwner) override { owner = isOwner; }
    void Despawn() override {}

private:
    Engine::Listeners<> m_listeners;
};

} // namespace

class LocomotionStep : public LocomotionScene {};

TEST_F(LocomotionStep, ThrottleStrengthIsTheLargerInputComponentNotTheLength)
{
    // Constant input settles at gain / damping per unit of strength: 0.18 / 0.27 m/s.
    const float settled = 0.18f / 0.27f;
    struct Case {
        Vec2 input;
        float strength;
    } cases[] = {
        {{1, 0}, 1.0f}, {{0, 1}, 1.0f}, {{1, 1}, 1.0f}, {{-1, 1}, 1.0f}, {{0.5f, 0.5f}, 0.5f}, {{0.3f, -0.6f}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input.x << ", " << c.input.y);
        Floor();
        Character ch = MakeCharacter({0, 0, 0});
        Drive(ch).input = c.input;
        // Long enough for the remaining gap, divided by 1.27 per step, to vanish below the
        // tolerance.
        Steps(150);
        ASSERT_TRUE(ch.locomotion->IsGrounded());
        const Vec3 throttle = ch.locomotion->MotorThrottle();
        EXPECT_NEAR(Horizontal(throttle), settled * c.strength, 1e-3f);
        // Along the stick: x sideways, z forward (the character faces +z).
        const Vec2 dir = glm::normalize(c.input);
        // The strength scales the length while the direction stays that of the stick: (0.3, -0.6)
        // gives about (0.447, -0.894).
        EXPECT_NEAR(throttle.x / Horizontal(throttle), dir.x, 1e-3f);
        EXPECT_NEAR(throttle.z / Horizontal(throttle), dir.y, 1e-3f);
        // The measured velocity gets a wider tolerance than the throttle, since it comes from the
        // body's actual movement.
        EXPECT_NEAR(Horizontal(ch.locomotion->Velocity()), settled * c.strength, 2e-2f);
        world.DestroyImmediate(*ch.root);
    }
}

TEST_F(LocomotionStep, SpeedMultiplierScalesTheGainForOneStepOnly)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    Driver& d = Drive(ch);
    d.input = {0, 1};
    // Set again before each step, because the step puts the multiplier back to 1; setting it once
    // would scale a single step.
    d.beforeStep = [](CharacterLocomotion& l) { l.SetSpeedMultiplier(3.0f); };
    Steps(150);
    // Three times the gain settles at three times the speed, 3 x 0.667 = 2 m/s.
    EXPECT_NEAR(ch.locomotion->MotorThrottle().z, 3.0f * 0.18f / 0.27f, 1e-3f);
    EXPECT_FLOAT_EQ(ch.locomotion->SpeedMultiplier(), 1.0f);   // put back after every step
}

TEST_F(LocomotionStep, GainDampingAndForceDecayFollowTheGroundedState)
{
    // Full forward input settles the throttle at gain / damping; an external force decays by
    // 1 + step x 60 x damping per step.
    struct Case {
        bool grounded;
        float settled;
        float decay;
    } cases[] = {{true, 0.18f / 0.27f, 1.0f + Step * 60.0f * 0.1f}, {false, 0.12f / 0.3f, 1.0f + Step * 60.0f * 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grounded ? "grounded" : "airborne");
        BoxCollider& floor = Floor();
        // From 100 m the character cannot land within the 150 steps: they last 3 s, and the fall
        // speed stops growing near 9.81 m/s.
        Character ch = MakeCharacter({0, c.grounded ? 0.0f : 100.0f, 0});
        Driver& d = Drive(ch);
        d.input = {0, 1};
        Steps(150);
        ASSERT_EQ(ch.locomotion->IsGrounded(), c.grounded);
        EXPECT_NEAR(ch.locomotion->MotorThrottle().z, c.settled, 1e-3f);
        // The force is added for one step only, and the hook is then cleared so that the second
        // step shows pure decay.
        d.beforeStep = [](CharacterLocomotion& l) { l.AddForce({1, 0, 0}); };
        Steps(1);
        d.beforeStep = nullptr;
        // The step that receives the force already decays it: on the ground 1 / 1.12 = 0.893, and
        // 0.797 a step later.
        EXPECT_NEAR(ch.locomotion->ExternalForce().x, 1.0f / c.decay, 1e-4f);
        Steps(1);
        EXPECT_NEAR(ch.locomotion->ExternalForce().x, 1.0f / (c.decay * c.decay), 1e-4f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

// In the air a released stick leaves the throttle frozen instead of damping it, so the take-off
// speed carries on while gravity builds up.
TEST_F(LocomotionStep, AirborneWithoutInputKeepsItsHorizontalSpeedAndFalls)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    Driver& d = Drive(ch);
    d.input = {0, 1};
    Steps(100);
    const Vec3 takeoff = ch.locomotion->MotorThrottle();
    ASSERT_GT(takeoff.z, 0.6f);

    d.input = {0, 0};
    ch.body->SetPosition({0, 30, 0});   // high above the floor
    // This step lets the character notice that it has left the ground; the throttle is compared
    // from the following one on.
    Steps(1);
    EXPECT_FALSE(ch.locomotion->IsGrounded());
    std::vector<float> fallSpeeds;
    for (int i = 0; i < 40; ++i) {
        const float before = ch.body->GetPosition().z;
        Steps(1);
        EXPECT_NEAR(ch.locomotion->MotorThrottle().z, takeoff.z, 1e-5f) << "neither gained nor damped";
        EXPECT_NEAR(ch.body->GetPosition().z - before, takeoff.z * Step, 1e-4f);
        fallSpeeds.push_back(ch.locomotion->GravityAmount());
    }
    // The gravity amount is negative while falling, so a later value may not be greater than the
    // one before it.
    for (std::size_t i = 1; i < fallSpeeds.size(); ++i) {
        EXPECT_LE(fallSpeeds[i], fallSpeeds[i - 1]);
    }
    // The fall speed stops growing at the gravity setting (within one step's worth).
    Steps(60);
    ASSERT_FALSE(ch.locomotion->IsGrounded());
    // The amount may overshoot the setting by up to one step's gain, 9.81 x 0.02 = 0.196. Without
    // a limit, the roughly 100 steps in the air would have brought it to nearly 20.
    EXPECT_LE(std::abs(ch.locomotion->GravityAmount()), 9.81f + 9.81f * Step + 1e-4f);
    EXPECT_GE(std::abs(ch.locomotion->GravityAmount()), 9.81f);
}

// Two probes of different length answer two questions: whether the character counts as grounded,
// and whether its fall is cleared. Between 0.08 and 0.29 m it is grounded and still gathers
// gravity.
TEST_F(LocomotionStep, GroundedByTheLongProbeGravityResetByTheShortOne)
{
    // Long probe: ground within 0.29 m below the feet; short probe: within the skin width 0.08.
    struct Case {
        float gap;
        bool grounded;
        bool gravityReset;
    } cases[] = {{0.05f, true, true}, {0.15f, true, false}, {0.25f, true, false}, {0.4f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        BoxCollider& floor = Floor(-c.gap);
        Character ch = MakeCharacter({0, 0, 0});
        // The probes are asked directly first, before any step can move the character, and the
        // step's own result is checked afterwards.
        EXPECT_EQ(ch.locomotion->CheckIsGrounded(false), c.grounded);
        EXPECT_EQ(ch.locomotion->CheckIsGrounded(true), c.gravityReset);
        Drive(ch);
        Steps(1);
        EXPECT_EQ(ch.locomotion->IsGrounded(), c.grounded);
        if (c.gravityReset) {
            EXPECT_EQ(ch.locomotion->GravityAmount(), 0.0f);
        } else {
            // One step of gravity: -9.81 x 0.02 = -0.196.
            EXPECT_NEAR(ch.locomotion->GravityAmount(), -9.81f * Step, 1e-5f);
        }
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

TEST_F(LocomotionStep, GroundedChangesAreRaisedOnTheCharacter)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    std::vector<bool> heard;
    // Gives the listener binding a member function to call, and passes what it hears on to the
    // vector.
    struct Ear {
        std::vector<bool>* out;
        void On(bool g) { out->push_back(g); }
    } ear{&heard};
    // Kept in a variable because the same listener is needed again to unsubscribe.
    const auto listener = Corekit::Bind<&Ear::On>(&ear);
    Corekit::EventHandler::Subscribe(Corekit::EventScope(*ch.root), CharacterEvents::OnCharacterIsGroundedChanged, listener);
    Drive(ch);
    Steps(3);
    ch.body->SetPosition({0, 5, 0});
    Steps(3);
    // The listener points at locals of this test while the character stays in the world, so it has
    // to go before they do.
    Corekit::EventHandler::Unsubscribe(Corekit::EventScope(*ch.root), CharacterEvents::OnCharacterIsGroundedChanged, listener);
    // Three steps on the ground raise one event and three in the air raise another: changes are
    // reported, not states.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(LocomotionStep, SnapsOntoGroundJustBelowAndBarelyAboveTheFeet)
{
    // Ground top relative to the feet -> expected vertical part of one step.
    const float fall = -9.81f * Step * Step;   // first step of gravity (beyond the short probe)
    struct Case {
        float top;
        float expectedY;
    } cases[] = {
        {-0.15f, -0.15f + fall},   // pulled down onto it
        {-0.05f, -0.05f},          // within the skin width: gravity reset, snapped
        {0.01f, 0.01f},            // lifted by less than 0.02
        {0.022f, 0.0f},            // 0.02 or more above: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ground top " << c.top);
        BoxCollider& floor = Floor(c.top);
        Character ch = MakeCharacter({0, 0, 0});
        Drive(ch);
        Steps(1);
        // Reads the displacement the step computed rather than the body's position, which the
        // physics contacts may alter as well.
        EXPECT_NEAR(ch.locomotion->MovementDirection().y, c.expectedY, 1e-3f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

// The same gap of 0.15 m is stepped alive and dead. Alive, the character is pulled onto the floor;
// dead, it moves by one step of gravity.
TEST_F(LocomotionStep, DeadCharactersAreNotSnapped)
{
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        BoxCollider& floor = Floor(-0.15f);
        Controller::Character::CharacterHealth* health = nullptr;
        Character ch = MakeCharacter({0, 0, 0}, [&](CharacterLocomotion& l) {
            health = &l.GetSceneObject().AddComponent<Controller::Character::CharacterHealth>();
        });
        if (dead) {
            health->ImmediateDeath({0, 0, 0}, {0, 0, 1}, nullptr, nullptr, {});
            ASSERT_FALSE(health->IsAlive());
        }
        Drive(ch);
        Steps(1);
        const float fall = -9.81f * Step * Step;
        // Dead gives -0.0039, alive -0.15 - 0.0039 = -0.1539.
        EXPECT_NEAR(ch.locomotion->MovementDirection().y, dead ? fall : -0.15f + fall, 1e-3f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

TEST_F(LocomotionStep, WallsCutTheStepAtTheCapsuleSurface)
{
    // A fast character (gain 20) steps 0.315 m in its first step; a wall whose face is `gap`
    // ahead of the capsule's surface cuts the step there when the gap is shorter.
    struct Case {
        float gap;
        float expectedZ;
    } cases[] = {{0.2f, 0.2f}, {0.1f, 0.1f}, {0.5f, 0.315f}};
    // Gain over 1 + damping, times the step: 20 / 1.27 x 0.02 = 0.315 m.
    const float first = 20.0f / 1.27f * Step;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        BoxCollider& floor = Floor();
        // The box is 1 m deep, so its centre lies half a metre behind the face; the face is then
        // c.gap ahead of the capsule.
        BoxCollider& wall = Box({0, 1.5f, Radius + c.gap + 0.5f}, {10, 3, 1});
        // With the usual gain of 0.18 the first step would be about 0.003 m and would not reach
        // any of these walls.
        Character ch = MakeCharacter({0, 0, 0}, [](CharacterLocomotion& l) { l.m_MotorAcceleration = {20, 0, 20}; });
        Drive(ch).input = {0, 1};
        Steps(1);
        EXPECT_NEAR(ch.locomotion->MovementDirection().z, std::min(c.expectedZ, first), 2e-3f);
        EXPECT_NEAR(ch.locomotion->MovementDirection().x, 0.0f, 1e-4f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
        world.DestroyImmediate(wall.GetSceneObject());
    }
}

// Without ownership or server role a copy computes but does not move its body. Taking the match
// layer away hands the decision back to the character, whatever the roles were.
TEST_F(LocomotionStep, OnlyTheOwnerOrTheServerMovesTheBodyAndWithoutAMatchLayerEveryoneDoes)
{
    struct Case {
        bool owner;
        bool server;
        bool moves;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    BoxCollider& floor = Floor();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << ", server " << c.server);
        RemoteCopy* network = nullptr;
        Character ch = MakeCharacter({0, 0, 0}, [&](CharacterLocomotion& l) {
            // The roles are set while the character is being built, so the first step already sees
            // them.
            network = &l.GetSceneObject().AddComponent<RemoteCopy>();
            network->owner = c.owner;
            network->server = c.server;
        });
        Drive(ch).input = {0, 1};
        Steps(10);
        EXPECT_EQ(ch.body->GetPosition().z > 0.01f, c.moves);
        // The layer leaves (the copy is handed back): the character is its own authority again.
        world.DestroyImmediate(*network);
        // Taken after the first run, so that the distance covered with the layer in place does not
        // count for the second check.
        const float before = ch.body->GetPosition().z;
        Steps(10);
        EXPECT_GT(ch.body->GetPosition().z, before + 0.01f);
        world.DestroyImmediate(*ch.root);
    }
    world.DestroyImmediate(floor.GetSceneObject());
}

// Guards against probing at a single height: a slab at each of the three heights in turn has to
// shorten the step from 0.315 to 0.1 m.
TEST_F(LocomotionStep, AWallOnlyOneRayReachesStillCutsTheStep)
{
    // A slab 0.2 m high in front of the feet, the chest or the head: only the ray at that height
    // meets it, and the rest of the capsule's path is open.
    const float first = 20.0f / 1.27f * Step;
    for (const float height : {Radius, Height * 0.5f, Height - Radius}) {
        SCOPED_TRACE(testing::Message() << "slab at " << height);
        BoxCollider& floor = Floor();
        // Centred on the ray's height and half its depth behind the face, which is 0.1 m from the
        // capsule.
        BoxCollider& slab = Box({0, height, Radius + 0.1f + 0.5f}, {10, 0.2f, 1});
        Character ch = MakeCharacter({0, 0, 0}, [](CharacterLocomotion& l) { l.m_MotorAcceleration = {20, 0, 20}; });
        Drive(ch).input = {0, 1};
        Steps(1);
        EXPECT_NEAR(ch.locomotion->MovementDirection().z, std::min(0.1f, first), 2e-3f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
        world.DestroyImmediate(slab.GetSceneObject());
    }
}

TEST_F(LocomotionStep, SlopesAheadAreGroundNotWalls)
{
    // The same fast first step towards a surface 0.1 m ahead: steep faces cut it, walkable
    // slopes (below 50 degrees) leave it to the capsule's contacts.
    struct Case {
        float slope;   // degrees from the horizontal
        bool cuts;
    } cases[] = {{90.0f, true}, {60.0f, true}, {30.0f, false}, {15.0f, false}};
    const float first = 20.0f / 1.27f * Step;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope);
        BoxCollider& floor = Floor();
        // A thick slab tilted up towards +z whose face crosses the lower ray 0.1 m past the capsule.
        const float rad = c.slope * Math::Deg2Rad;
        // The slab's upward normal: straight up at 0 degrees, and pointing back at the character,
        // (0, 0, -1), at 90.
        const Vec3 normal(0, std::cos(rad), -std::sin(rad));
        const Vec3 onFace(0, Radius, Radius + 0.1f);
        // The slab is 2 m thick, so going 1 m against the normal from the chosen point puts the
        // centre where the tilted face passes through that point.
        BoxCollider& slab = Box(onFace - normal * 1.0f, {10, 2, 10}, Math::Euler(-c.slope, 0, 0));
        Character ch = MakeCharacter({0, 0, 0}, [](CharacterLocomotion& l) { l.m_MotorAcceleration = {20, 0, 20}; });
        Drive(ch).input = {0, 1};
        Steps(1);
        if (c.cuts) {
            EXPECT_LT(ch.locomotion->MovementDirection().z, first - 0.05f);
        } else {
            // The whole 0.315 m is left in the displacement although the slope starts after 0.1 m.
            EXPECT_NEAR(ch.locomotion->MovementDirection().z, first, 1e-4f);
        }
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
        world.DestroyImmediate(slab.GetSceneObject());
    }
}

TEST_F(LocomotionStep, WalksUpToAWallHeadOnAndSlidesAlongItAtAnAngle)
{
    Floor();
    Box({0, 1.5f, 3.5f}, {40, 3, 1});   // face at z = 3
    // 0.5 / 0.27 = 1.85 m/s, so 300 steps (6 s) cover about 11 m and leave plenty of time at the
    // wall.
    const auto brisk = [](CharacterLocomotion& l) { l.m_MotorAcceleration = {0.5f, 0, 0.5f}; };   // 1.85 m/s
    Character head = MakeCharacter({-4, 0, 0}, brisk);
    Drive(head).input = {0, 1};
    // Starts 8 m beside the other character and drifts further away from it, so the two do not
    // disturb each other.
    Character slanted = MakeCharacter({4, 0, 0}, brisk);
    Driver& d = Drive(slanted);
    d.input = {0, 1};
    d.yaw = 45.0f;   // towards +x and +z
    // Rotate applies at once, so the character already faces 45 degrees when the first step runs.
    slanted.locomotion->Rotate(45.0f);
    Steps(300);

    EXPECT_LE(head.body->GetPosition().z, 3.0f - Radius + 0.005f);
    EXPECT_GT(head.body->GetPosition().z, 3.0f - Radius - 0.1f);
    EXPECT_NEAR(head.body->GetPosition().x, -4.0f, 0.05f);

    EXPECT_LE(slanted.body->GetPosition().z, 3.0f - Radius + 0.005f) << "pressed against the wall, not into it";
    // At 45 degrees x advances as much as z until contact, about 2.75 m. The extra metre has to
    // come from sliding.
    EXPECT_GT(slanted.body->GetPosition().x, 4.0f + 2.75f + 1.0f) << "kept moving along the wall";
    EXPECT_TRUE(slanted.locomotion->IsGrounded());
}

TEST_F(LocomotionStep, WithoutPositionalInputOnlyGravityForcesAndSnappingMove)
{
    // Positional input is forbidden by an ability; here the same path is taken directly.
    Character ch = MakeCharacter({0, 10, 0});
    // The calls are made by hand, without a world step, so the displacement read below is the
    // result of this one update.
    ch.locomotion->Move(0, 1, 0, Step);
    ch.locomotion->AddForce({0, 0, 2});
    ch.locomotion->UpdatePosition(false);
    const Vec3 m = ch.locomotion->MovementDirection();
    // The undecayed 2 x 0.02 = 0.04 m: the force moves the character first and decays afterwards.
    EXPECT_NEAR(m.z, 2.0f * Step, 1e-5f) << "the external force still moves it";
    EXPECT_NEAR(m.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.y, -9.81f * Step * Step, 1e-5f) << "and gravity";
    // Forbidding positional input takes the throttle out of the displacement but does not stop it
    // from building up.
    EXPECT_GT(ch.locomotion->MotorThrottle().z, 0.0f) << "the throttle itself still follows the input";
}

// The limit for cancelling the fall lies above 0.5 and is held against the sum of a step's pushes:
// 0.6 arrives as two pushes of 0.3, which are too weak one by one.
TEST_F(LocomotionStep, ExternalForcesAddUpThenDecayAndAStrongUpwardPushCancelsTheFall)
{
    Character ch = MakeCharacter({0, 10, 0});
    Driver& d = Drive(ch);
    Steps(20);   // falling
    ASSERT_LT(ch.locomotion->GravityAmount(), -1.0f);

    struct Case {
        float up;
        bool cancels;
    } cases[] = {{0.25f, false}, {0.5f, false}, {0.6f, true}, {8.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "push " << c.up);
        // Clears what the previous case left behind. Otherwise 0.25 pushed earlier would still add
        // about 0.07 after 21 decaying steps, far beyond the tolerance of the force check.
        ch.locomotion->ResetRotationPosition();
        ch.body->SetPosition({0, 10, 0});
        Steps(20);
        // Taken just before the push, as the reference for a fall that goes on by one more step of
        // gravity.
        const float falling = ch.locomotion->GravityAmount();
        d.beforeStep = [&](CharacterLocomotion& l) {
            l.AddForce({0, c.up * 0.5f, 0});   // two halves in one step add up
            l.AddForce({0, c.up * 0.5f, 0});
        };
        Steps(1);
        // The hook refers to the loop's current case, so it is cleared before the next case
        // begins.
        d.beforeStep = nullptr;
        if (c.cancels) {
            EXPECT_EQ(ch.locomotion->GravityAmount(), 0.0f);
        } else {
            EXPECT_NEAR(ch.locomotion->GravityAmount(), falling - 9.81f * Step, 1e-4f);
        }
        // Airborne decay of the step: / (1 + 0.02 * 60 * 0.05).
        EXPECT_NEAR(ch.locomotion->ExternalForce().y, c.up / 1.06f, 1e-4f);
    }
}

// Covers both rotation types: one carries the heading to the body in a step, the other writes it
// straight to the transform. The yaw is reported within 0 to 360 either way it turns.
TEST_F(LocomotionStep, RotateAppliesAtOnceAndNormalisesTheYaw)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    ch.locomotion->Rotate(90.0f);
    EXPECT_FLOAT_EQ(ch.locomotion->Yaw(), 90.0f);
    ch.locomotion->Rotate(-30.0f);   // a second call in the same frame is applied as well
    // -30 is reported as 330.
    EXPECT_NEAR(ch.locomotion->Yaw(), 330.0f, 1e-3f);
    // Compared as an angle between rotations, so 330 and -30 count as the same heading.
    EXPECT_NEAR(Math::Angle(ch.locomotion->LookRotation(), Math::Euler(0, -30, 0)), 0.0f, 1e-2f);
    Steps(1);
    EXPECT_NEAR(Math::EulerAngles(ch.body->GetRotation()).y, 330.0f, 1e-2f);

    // Transform rotation type: written straight onto the transform, no step needed.
    Character t = MakeCharacter({3, 0, 0}, [](CharacterLocomotion& l) {
        l.m_RotationType = Controller::Character::LocomotionPhysicsType::Transform;
    });
    t.locomotion->Rotate(45.0f);
    EXPECT_NEAR(Math::EulerAngles(t.root->GetTransform().GetRotation()).y, 45.0f, 1e-2f);
    Steps(1);   // the body takes the written rotation over instead of writing back its own
    EXPECT_NEAR(Math::EulerAngles(t.body->GetRotation()).y, 45.0f, 1e-2f);
    EXPECT_NEAR(Math::EulerAngles(t.root->GetTransform().GetRotation()).y, 45.0f, 1e-2f);
}

TEST_F(LocomotionStep, WithoutRotationalInputTheBodyHeadingWins)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    ch.locomotion->Rotate(60.0f);
    // Carries the 60 degrees into the body, which is where the heading is read back from below.
    Steps(1);
    ch.locomotion->Move(0, 0, 200.0f, Step);
    // With rotational input off, the requested 200 is dropped and the yaw is taken from the body
    // again.
    ch.locomotion->UpdateRotation(false);
    EXPECT_NEAR(ch.locomotion->Yaw(), 60.0f, 1e-2f);
}

TEST_F(LocomotionStep, TheThrottleTurnsWithTheCharacter)
{
    Floor();
    Character ch = MakeCharacter({0, 0, 0});
    Driver& d = Drive(ch);
    d.input = {0, 1};
    Steps(100);
    d.yaw = 90.0f;
    Steps(2);   // one step to turn the body, one to carry the throttle into it
    const Vec3 throttle = ch.locomotion->MotorThrottle();
    // The speed is turned, not built anew: from rest, two steps would reach only 0.253 along x.
    EXPECT_GT(throttle.x, 0.6f);
    // Left to damping alone, the old forward part would still be 0.667 / 1.27 / 1.27 = 0.41.
    EXPECT_NEAR(throttle.z, 0.0f, 1e-3f);
}

// The reset sets the remembered position to the origin while the body stays where it is, so the
// next step sees a jump. Code reading the velocity right after a reset must expect it.
TEST_F(LocomotionStep, VelocityAfterAResetIsMeasuredFromTheOrigin)
{
    Floor();
    Character ch = MakeCharacter({3, 0, 4});
    Drive(ch);
    Steps(2);
    ch.locomotion->ResetRotationPosition();
    Steps(1);
    // 3 / 0.02 = 150 and 4 / 0.02 = 200 m/s, for one step.
    EXPECT_NEAR(ch.locomotion->Velocity().x, 3.0f / Step, 1.0f);
    EXPECT_NEAR(ch.locomotion->Velocity().z, 4.0f / Step, 1.0f);
    Steps(1);
    // The remembered position is the real one again, and the character stands still.
    EXPECT_NEAR(Math::Magnitude(ch.locomotion->Velocity()), 0.0f, 0.05f);
}

// The event's flag is mapped to a movement type from the character's own list; if that list lacks
// the type, the current one stays in use.
TEST_F(LocomotionStep, PerspectiveChangesPickTheMovementType)
{
    Character ch = MakeCharacter({0, 0, 0});
    using Controller::Character::MovementTypes::FirstPerson;
    using Controller::Character::MovementTypes::ThirdPerson;
    EXPECT_NE(dynamic_cast<FirstPerson*>(ch.locomotion->MovementType()), nullptr) << "the first one starts";
    Corekit::EventHandler::Execute(Corekit::EventScope(*ch.root), CharacterEvents::OnPerspectiveChanged, false);
    EXPECT_NE(dynamic_cast<ThirdPerson*>(ch.locomotion->MovementType()), nullptr);
    Corekit::EventHandler::Execute(Corekit::EventScope(*ch.root), CharacterEvents::OnPerspectiveChanged, true);
    EXPECT_NE(dynamic_cast<FirstPerson*>(ch.locomotion->MovementType()), nullptr);

    // A class the character does not list is refused with a log line.
    Character only = MakeCharacter({2, 0, 0}, [](CharacterLocomotion& l) { l.m_MovementTypes.resize(1); });
    Log::ScopedCapture capture;
    Corekit::EventHandler::Execute(Corekit::EventScope(*only.root), CharacterEvents::OnPerspectiveChanged, false);
    EXPECT_NE(dynamic_cast<FirstPerson*>(only.locomotion->MovementType()), nullptr);
    EXPECT_TRUE(capture.Contains(
        "Error: Unable to find the view type with name Controller::Character::MovementTypes::ThirdPerson."));
}

// While root motion is forced, the clip's displacement stands in for the whole computed step,
// gravity and snapping included. The first three steps show the computed movement for contrast.
TEST_F(LocomotionStep, RootMotionReplacesTheComputedStepWhileForced)
{
    Log::ScopedCapture quiet;   // the bare controller has none of the movement parameters
    // A looping clip whose root walks 2 m/s along +z; the character hangs in the air with the
    // stick pushed sideways, so the computed step would fall and strafe.
    AnimationClip clip;
    clip.m_Length = 1.0f;
    clip.m_Loop = true;
    // Two keys, from z = 0 at 0 s to z = 2 at 1 s, give an even 2 m/s.
    for (const auto& [t, z] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 2.0f}}) {
        PositionKey key;
        key.m_Time = t;
        key.m_Position = {0, 0, z};
        clip.m_RootMotion.push_back(key);
    }
    AnimatorController controller;
    AnimatorLayer layer;
    layer.m_Name = "Base";
    AnimatorState state;
    state.m_Name = "Walk";
    state.m_Clip = &clip;
    layer.m_States.push_back(state);
    controller.m_Layers.push_back(layer);
    AnimationSystem animation;
    // The system is a local of this test and the world outlives it, hence the removal at the end.
    world.AddSystem(animation);

    Character ch = MakeCharacter({0, 10, 0}, [&](CharacterLocomotion& l) {
        auto& animator = l.GetSceneObject().AddComponent<Animator>();
        animator.m_Controller = &controller;
        animator.m_ApplyRootMotion = true;
        l.GetSceneObject().AddComponent<Controller::Character::AnimatorMonitor>();
    });
    Driver& d = Drive(ch);
    d.input = {1, 0};
    Steps(3);
    EXPECT_EQ(ch.locomotion->AnimatorDeltaPosition(), Vec3(0.0f)) << "gathered only while forced";
    EXPECT_LT(ch.body->GetPosition().y, 10.0f);

    ch.locomotion->SetForceRootMotionPosition(true);
    // The checks start a step later, once there is gathered motion to apply.
    Steps(1);   // gathers this frame's root motion
    for (int i = 0; i < 5; ++i) {
        const Vec3 before = ch.body->GetPosition();
        Steps(1);
        const Vec3 moved = ch.body->GetPosition() - before;
        // 2 x 0.02 = 0.04 m per step, with nothing of the sideways stick in x.
        EXPECT_NEAR(moved.z, 2.0f * Step, 1e-4f) << "step " << i;
        EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-5f) << "no gravity, no snapping";
    }
    world.RemoveSystem(animation);
}

namespace {

// An ability that only gates the input while it is active (concurrent, so that two run at once).
class InputGate final : public Controller::Character::Abilities::Ability {
public:
    bool IsConcurrent() const override { return true; }
};

} // namespace

// Runs the four combinations of the two permissions with the same stick and turn, and follows them
// to the body and to the animator's parameters. A single forbidding ability is enough, even behind
// a permitting one.
TEST_F(LocomotionStep, ActiveAbilitiesGateTheStickTheTurnAndTheWalkingAnimation)
{
    Log::ScopedCapture quiet;
    AnimatorController controller;
    for (const auto& [name, type] : {std::pair{"Horizontal", AnimatorParameterType::Float},
                                     std::pair{"Forward", AnimatorParameterType::Float},
                                     std::pair{"IsMoving", AnimatorParameterType::Bool}}) {
        AnimatorParameter parameter;
        parameter.m_Name = name;
        parameter.m_Type = type;
        controller.m_Parameters.push_back(parameter);
    }
    using P = Controller::Character::AnimatorParameters;
    // Forward stick, heading 90; the animation direction closes 0.02 x 4 of its gap per step.
    constexpr int StepCount = 30;
    // 1 - 0.92^30 = 0.918: the parameter is still on its way to 1 after 30 steps, so the check
    // covers the rate as well.
    const float animated = 1.0f - std::pow(1.0f - Step * 4.0f, static_cast<float>(StepCount));
    struct Case {
        bool positional;
        bool rotational;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "positional " << c.positional << ", rotational " << c.rotational);
        BoxCollider& floor = Floor();
        Controller::Character::Abilities::CharacterAbilities* abilities = nullptr;
        Character ch = MakeCharacter({0, 0, 0}, [&](CharacterLocomotion& l) {
            SceneObject& o = l.GetSceneObject();
            o.AddComponent<Animator>().m_Controller = &controller;
            o.AddComponent<Controller::Character::AnimatorMonitor>();
            abilities = &o.AddComponent<Controller::Character::Abilities::CharacterAbilities>();
            // A harmless ability first: the scan looks past it.
            abilities->m_Abilities.push_back(std::make_unique<InputGate>());
            auto gate = std::make_unique<InputGate>();
            gate->m_AllowPositionalInput = c.positional;
            gate->m_AllowRotationalInput = c.rotational;
            abilities->m_Abilities.push_back(std::move(gate));
        });
        // Both gates have to be active together; being concurrent, the second does not have to
        // wait for the first.
        for (const auto& ability : abilities->m_Abilities) {
            ASSERT_TRUE(abilities->TryStartAbility(ability.get(), false));
        }
        Driver& d = Drive(ch);
        d.input = {0, 1};
        d.yaw = 90.0f;
        Steps(StepCount);

        const Animator* animator = ch.root->GetComponent<Animator>();
        const float moved = Horizontal(ch.body->GetPosition());
        if (c.positional) {
            EXPECT_GT(moved, 0.1f);
            // The parameter follows the stick as seen from the character, so turning to 90 degrees
            // does not move it into Horizontal.
            EXPECT_NEAR(animator->GetFloat(P::ForwardHash), animated, 1e-3f);
            EXPECT_TRUE(animator->GetBool(P::IsMovingHash));
        } else {
            EXPECT_LT(moved, 1e-3f) << "no throttle-driven movement";
            // Exactly 0, not a small rest: the animation direction never starts to build up while
            // positional input is forbidden.
            EXPECT_EQ(animator->GetFloat(P::ForwardHash), 0.0f);
            EXPECT_FALSE(animator->GetBool(P::IsMovingHash));
        }
        EXPECT_EQ(animator->GetFloat(P::HorizontalHash), 0.0f);
        const float heading = c.rotational ? 90.0f : 0.0f;   // without the turn the body's heading wins
        // Yaw and body are both checked, since a forbidden turn must neither reach the body nor
        // linger in the locomotion's own heading.
        EXPECT_NEAR(ch.locomotion->Yaw(), heading, 1e-2f);
        EXPECT_NEAR(Math::EulerAngles(ch.body->GetRotation()).y, heading, 1e-2f);
        world.DestroyImmediate(*ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}
