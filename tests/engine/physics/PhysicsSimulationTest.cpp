#include "PhysicsTestScene.h"

#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Joints.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class PhysicsSimulation : public PhysicsTest::Scene {};

// Writes down every contact hook it hears, with the other side's object name.
class ContactLog : public Component {
public:
    std::vector<std::string> events;
    Collision lastCollision;
    void OnTriggerEnter(Collider& other) override { events.push_back("trigger-enter " + other.GetSceneObject().GetName()); }
    void OnTriggerExit(Collider& other) override { events.push_back("trigger-exit " + other.GetSceneObject().GetName()); }
    void OnCollisionEnter(const Collision& c) override
    {
        events.push_back("enter " + c.sceneObject->GetName());
        lastCollision = c;
    }
    void OnCollisionStay(const Collision& c) override
    {
        if (events.empty() || events.back() != "stay " + c.sceneObject->GetName()) {
            events.push_back("stay " + c.sceneObject->GetName());   // one line per run of stays
        }
        lastCollision = c;
    }
};

// Overrides nothing: must never be called for contacts.
class Bystander : public Component {};

TEST_F(PhysicsSimulation, FallingBodyEntersThenStaysOnTheGround)
{
    auto& ground = Box({0, -0.5f, 0}, {10, 1, 10});
    ground.GetSceneObject().SetName("Ground");
    auto& groundLog = ground.GetSceneObject().AddComponent<ContactLog>();
    PhysicsBody& ball = Ball({0, 1, 0}, 0.5f);
    ball.GetSceneObject().SetName("Ball");
    auto& ballLog = ball.GetSceneObject().AddComponent<ContactLog>();
    ball.GetSceneObject().AddComponent<Bystander>();

    Steps(100);
    EXPECT_NEAR(ball.GetPosition().y, 0.5f, 0.02f);
    EXPECT_EQ(ballLog.events, (std::vector<std::string>{"enter Ground", "stay Ground"}));
    EXPECT_EQ(groundLog.events, (std::vector<std::string>{"enter Ball", "stay Ball"}));
    // Seen from the ball, the ground pushes up.
    ASSERT_GT(ballLog.lastCollision.contactCount, 0);
    EXPECT_GT(ballLog.lastCollision.contacts[0].normal.y, 0.9f);
    EXPECT_LT(groundLog.lastCollision.contacts[0].normal.y, -0.9f);
    EXPECT_EQ(ballLog.lastCollision.collider, &ground);
    EXPECT_EQ(groundLog.lastCollision.body, &ball);
}

TEST_F(PhysicsSimulation, KinematicBodyThroughATriggerEntersAndExitsOnce)
{
    auto& zone = Box({0, 0, 5}, {2, 2, 2}, 0, true);
    zone.GetSceneObject().SetName("Zone");
    auto& zoneLog = zone.GetSceneObject().AddComponent<ContactLog>();
    // The collider sits on a child; the body's object hears its contacts too.
    SceneObject& mover = Object("Mover", Vec3(0));
    auto& body = mover.AddComponent<PhysicsBody>();
    body.SetKinematic(true);
    auto& moverLog = mover.AddComponent<ContactLog>();
    SceneObject& hull = world.CreateObject("Hull", &mover.GetTransform());
    hull.AddComponent<SphereCollider>().SetRadius(0.5f);

    for (int i = 0; i < 50; ++i) {
        body.MovePosition(body.GetPosition() + Vec3(0, 0, 0.25f));
        world.Step(0.02f);
    }
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"trigger-enter Hull", "trigger-exit Hull"}));
    EXPECT_EQ(moverLog.events, (std::vector<std::string>{"trigger-enter Zone", "trigger-exit Zone"}));
}

TEST_F(PhysicsSimulation, MovePositionLandsInTheNextStepAndTeleportIsImmediate)
{
    PhysicsBody& body = Ball({0, 5, 0}, 0.5f, true);
    body.MovePosition({1, 5, 0});
    EXPECT_EQ(body.GetPosition(), Vec3(0, 5, 0));
    EXPECT_TRUE(body.HasPendingMove());
    world.Step(0.02f);
    EXPECT_EQ(body.GetPosition(), Vec3(1, 5, 0));
    EXPECT_FALSE(body.HasPendingMove());

    body.SetPosition({3, 5, 0});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({3, 10, 0}, Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.body, &body);
}

TEST_F(PhysicsSimulation, KinematicPushesDynamicOutOfItsWay)
{
    Box({0, -0.5f, 0}, {20, 1, 20});
    PhysicsBody& pusher = Ball({0, 0.5f, 0}, 0.5f, true);
    PhysicsBody& crate = Ball({1.2f, 0.5f, 0}, 0.5f);
    for (int i = 0; i < 25; ++i) {
        pusher.MovePosition(pusher.GetPosition() + Vec3(0.04f, 0, 0));
        world.Step(0.02f);
    }
    EXPECT_GT(crate.GetPosition().x, pusher.GetPosition().x + 0.9f);
}

TEST_F(PhysicsSimulation, MovingAStaticColliderIsPickedUpAtTheNextStep)
{
    physics.SetStaticBatching(true);
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 40; ++i) {
        boxes.push_back(&Box({static_cast<float>(i) * 2.0f, 0, 0}, Vec3(1)));
    }
    EXPECT_EQ(physics.GetStaticBatchCount(), 1);
    EXPECT_EQ(physics.GetBulletObjectCount(), 1);

    Transform& moved = boxes[3]->GetTransform();
    moved.SetPosition({6, 0, 10});
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast({6, 5, 10}, Vec3(0, -1, 0), hit));   // not synced yet
    world.Step(0.02f);
    ASSERT_TRUE(physics.Raycast({6, 5, 10}, Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, boxes[3]);
    EXPECT_FALSE(physics.Raycast({6, 5, 0}, Vec3(0, -1, 0), hit));
    EXPECT_EQ(physics.GetBulletObjectCount(), 2);   // it left the batch

    // The rest of the batch still answers; a removed collider is gone at once.
    boxes[10]->GetSceneObject().SetActive(false);
    EXPECT_FALSE(physics.Raycast({20, 5, 0}, Vec3(0, -1, 0), hit));
    ASSERT_TRUE(physics.Raycast({22, 5, 0}, Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, boxes[11]);

    boxes[0]->SetSize({1, 4, 1});
    ASSERT_TRUE(physics.Raycast({0, 5, 0}, Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
}

TEST_F(PhysicsSimulation, LayerMatrixLetsIgnoredLayersPassThrough)
{
    LayerCollisionMatrix matrix;
    matrix.m_IgnoredPairs = {{20, 21}, {40, 1}};
    {
        Log::ScopedCapture capture;
        physics.SetLayerCollisionMatrix(matrix);
        EXPECT_TRUE(capture.Contains("outside 0..31"));
    }
    std::vector<std::string> problems;
    matrix.Validate(problems);   // the asset validator names the same pair
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("m_IgnoredPairs[1] = [40, 1]"), std::string::npos) << problems[0];
    EXPECT_FALSE(physics.GetLayerCollision(21, 20));
    EXPECT_TRUE(physics.GetLayerCollision(20, 20));

    Box({0, -0.5f, 0}, {10, 1, 10}, 20);
    PhysicsBody& ghost = Ball({0, 1, 0}, 0.5f, false, 21);
    PhysicsBody& solid = Ball({3, 1, 0}, 0.5f, false, 20);
    Steps(50);
    EXPECT_LT(ghost.GetPosition().y, -1.0f);
    EXPECT_NEAR(solid.GetPosition().y, 0.5f, 0.02f);

    // Queries ignore the matrix: they have their own mask.
    RaycastHit hit;
    EXPECT_TRUE(physics.Raycast({0, 5, 0}, Vec3(0, -1, 0), hit, 100.0f, LayerMask::Of(20)));
}

TEST_F(PhysicsSimulation, AuthoredLayerMatrixLoads)
{
    TypeRegistry::Get();
    RegisterPhysicsTypes(TypeRegistry::Get());
    AssetStore store(FIVEFOLD_ASSETS_DIR);
    const auto* matrix = store.Load<LayerCollisionMatrix>(LayerCollisionMatrix::AssetPath);
    ASSERT_NE(matrix, nullptr);
    physics.SetLayerCollisionMatrix(*matrix);
    EXPECT_TRUE(physics.GetLayerCollision(0, 20));
}

TEST_F(PhysicsSimulation, GravityAndImpulses)
{
    PhysicsBody& body = Ball({0, 10, 0}, 0.5f);
    Steps(50);   // one second of free fall
    EXPECT_NEAR(body.GetPosition().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body.GetVelocity().y, -9.81f, 0.05f);

    physics.SetGravity(Vec3(0));
    body.SetVelocity(Vec3(0));
    body.AddForce({2, 0, 0}, ForceMode::Impulse);   // mass 1: 2 m/s
    Steps(50);
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 0.05f);

    PhysicsBody& floating = Ball({5, 10, 0}, 0.5f);
    floating.SetUseGravity(false);
    physics.SetGravity({0, -9.81f, 0});
    Steps(25);
    EXPECT_NEAR(floating.GetPosition().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsSimulation, HingeHoldsABodyAtItsAnchor)
{
    PhysicsBody& bob = Ball({1, 5, 0}, 0.2f);
    auto& hinge = bob.GetSceneObject().AddComponent<HingeJoint>();
    hinge.m_Anchor = {-1, 0, 0};    // the world point (0, 5, 0)
    hinge.m_Axis = {0, 0, 1};
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);         // rebuilt with the authored anchor
    EXPECT_TRUE(hinge.IsBuilt());
    float lowest = 5.0f;
    for (int i = 0; i < 60; ++i) {
        world.Step(0.02f);
        const Vec3 p = bob.GetPosition();
        ASSERT_NEAR(Math::Distance(p, Vec3(0, 5, 0)), 1.0f, 0.03f);
        ASSERT_NEAR(p.z, 0.0f, 1e-3f);   // in the hinge's plane
        lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(lowest, 4.05f);   // it swung through the bottom
}

TEST_F(PhysicsSimulation, RagdollBodiesFollowTheirBonesUntilReleased)
{
    SceneObject& root = Object("Root", {0, 2, 0});
    SceneObject& bone = world.CreateObject("Bone", &root.GetTransform());
    bone.GetTransform().SetLocalPosition({0, 1, 0});
    auto& boneBody = bone.AddComponent<PhysicsBody>();
    boneBody.SetKinematic(true);
    bone.AddComponent<SphereCollider>().SetRadius(0.2f);

    root.GetTransform().SetPosition({4, 2, 0});   // an animated parent drags the kinematic bone
    world.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({4, 10, 0}, Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.body, &boneBody);

    boneBody.SetKinematic(false);
    Steps(25);
    EXPECT_LT(bone.GetTransform().GetPosition().y, 2.5f);
    EXPECT_EQ(root.GetTransform().GetPosition(), Vec3(4, 2, 0));
}

// The order a ragdoll is released in: every body turns dynamic and is struck at once, before
// any step has seen the change.
TEST_F(PhysicsSimulation, ReleasedRagdollTakesTheImpulseOfTheSameCallAndKeepsItsJoint)
{
    SceneObject& pelvis = Object("Pelvis", {0, 3, 0});
    auto& pelvisBody = pelvis.AddComponent<PhysicsBody>();
    pelvisBody.SetKinematic(true);
    pelvis.AddComponent<SphereCollider>().SetRadius(0.2f);
    SceneObject& thigh = world.CreateObject("Thigh", &pelvis.GetTransform());
    thigh.GetTransform().SetLocalPosition({0, -0.6f, 0});
    auto& thighBody = thigh.AddComponent<PhysicsBody>();
    thighBody.SetKinematic(true);
    auto& leg = thigh.AddComponent<CapsuleCollider>();
    leg.SetRadius(0.1f);
    leg.SetHeight(0.5f);
    auto& hip = thigh.AddComponent<ConeTwistJoint>();
    hip.m_ConnectedBody = &pelvisBody;
    hip.m_Anchor = {0, 0.6f, 0};   // at the pelvis
    hip.m_Axis = {0, -1, 0};
    hip.SetEnabled(false);
    hip.SetEnabled(true);
    ASSERT_TRUE(hip.IsBuilt());

    pelvis.GetTransform().SetPosition({1, 3, 0});   // animated: the bodies follow their bones
    world.Step(0.02f);
    EXPECT_NEAR(thighBody.GetPosition().x, 1.0f, 1e-4f);

    const Vec3 blow(0, 0, 6);
    for (PhysicsBody* body : {&pelvisBody, &thighBody}) {
        body->SetKinematic(false);
        body->AddImpulseAtPosition(blow, body->GetPosition());
    }
    world.Step(0.02f);
    EXPECT_GT(pelvisBody.GetVelocity().z, 2.0f);
    EXPECT_GT(thighBody.GetVelocity().z, 2.0f);

    // A kinematic flag cleared by a field write is seen by the next push, too.
    PhysicsBody& ball = Ball({5, 3, 0}, 0.2f, true);
    world.Step(0.02f);
    ball.m_IsKinematic = false;
    ball.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(ball.GetVelocity().z, 3.0f, 1e-4f);

    Steps(40);
    EXPECT_LT(pelvisBody.GetPosition().y, 2.0f);   // it falls
    const Vec3 hipPoint = thigh.GetTransform().TransformPoint(hip.m_Anchor);
    EXPECT_NEAR(Math::Distance(hipPoint, pelvisBody.GetPosition()), 0.0f, 0.05f);   // the hip holds
}

TEST_F(PhysicsSimulation, CollidersEnabledBeforeThePhysicsWorldJoinIt)
{
    World other;
    SceneObject& o = other.CreateObject("Early");
    o.AddComponent<BoxCollider>();
    PhysicsWorld late(other);
    EXPECT_EQ(late.GetColliderCount(), 1);
    RaycastHit hit;
    EXPECT_TRUE(late.Raycast({0, 5, 0}, Vec3(0, -1, 0), hit));
}

} // namespace

// A dynamic body held by its mover (no gravity, velocity cleared every step, as the characters
// are) sleeps once it has rested a while, unless what it is told each step really moves it.
TEST_F(PhysicsSimulation, BodyHeldStillByItsMoverSleepsUnlessTheMoveIsReal)
{
    struct Case {
        const char* name;
        Vec3 (*next)(int step, const Vec3& start);
        Vec3 velocity;
        bool sleeps;
    };
    const Case cases[] = {
        {"in place", [](int, const Vec3& s) { return s; }, Vec3(0.0f), true},
        {"a float step up and back", [](int i, const Vec3& s) { return s + Vec3(0, (i % 2) * 6e-8f, 0); }, Vec3(0.0f), true},
        {"a millimetre a step", [](int i, const Vec3& s) { return s + Vec3(0.001f * static_cast<float>(i), 0, 0); }, Vec3(0.0f), false},
        {"in place but pushed", [](int, const Vec3& s) { return s; }, Vec3(0.05f, 0, 0), false},
    };
    Box({0, -0.5f, 0}, {40, 1, 40});
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody& body = Ball({x, 0.51f, 0}, 0.5f);   // just clear of the ground, within contact reach
        x += 3.0f;
        body.SetUseGravity(false);
        body.GetSceneObject().AddComponent<BoxCollider>();   // not a lone child: a compound, as characters
        const Vec3 start = body.GetPosition();
        for (int i = 0; i < 200; ++i) {
            body.MovePosition(c.next(i, start));
            body.SetVelocity(c.velocity);
            body.SetAngularVelocity(Vec3(0.0f));
            world.Step(0.02f);
        }
        EXPECT_EQ(body.IsSleeping(), c.sleeps);
        EXPECT_NEAR(body.GetPosition().x, c.next(199, start).x, 0.01f);
        if (body.IsSleeping()) {
            body.MovePosition(start + Vec3(0, 0, 0.5f));   // a real move wakes it
            world.Step(0.02f);
            EXPECT_FALSE(body.IsSleeping());
        }
        body.GetSceneObject().SetActive(false);
    }
}

// A collider moves with the nearest body above it. A rig's turning parents give its lossy scale
// float noise, which must not rebuild its shape; what changes the body above it must move it:
// a body disabled or enabled between them, or the collider's object given another parent.
TEST_F(PhysicsSimulation, ColliderMovesWithTheNearestBodyAboveItAsBodiesAndParentsChange)
{
    struct Rig {
        SceneObject* root;
        PhysicsBody* pelvis;
        PhysicsBody* arm;
        SceneObject* hand;   // a hit collider, no body of its own
    };
    const auto makeRig = [&](float x) {
        SceneObject& root = Object("Root", {x, 2, 0});
        auto& pelvis = root.AddComponent<PhysicsBody>();
        pelvis.SetKinematic(true);
        SceneObject& arm = world.CreateObject("Arm", &root.GetTransform());
        arm.GetTransform().SetLocalPosition({0, 0.5f, 0});
        auto& armBody = arm.AddComponent<PhysicsBody>();
        armBody.SetKinematic(true);
        SceneObject& hand = world.CreateObject("Hand", &arm.GetTransform());
        hand.GetTransform().SetLocalPosition({0, 0.5f, 0});
        hand.AddComponent<SphereCollider>().SetRadius(0.1f);
        return Rig{&root, &pelvis, &armBody, &hand};
    };
    // Turns the rig's parents a little, as an animation does each step.
    const auto animate = [&](const Rig& rig, int step) {
        const float angle = 17.0f * static_cast<float>(step);
        rig.root->GetTransform().SetRotation(Math::AngleAxis(angle, Vec3(0, 1, 0)));
        rig.arm->GetTransform().SetLocalRotation(Math::AngleAxis(-1.3f * angle, Vec3(0, 1, 0)));
    };
    const auto hitBody = [&](const Rig& rig) -> PhysicsBody* {
        RaycastHit hit;
        const Vec3 top = rig.hand->GetTransform().GetPosition() + Vec3(0, 1, 0);
        return physics.Raycast(top, Vec3(0, -1, 0), hit, 1.05f) ? hit.body : nullptr;
    };

    struct Case {
        const char* name;
        void (*change)(const Rig& rig);
        int expected;   // 0: the arm's body, 1: the pelvis's, 2: none, 3: the hand's new body
    };
    const Case cases[] = {
        {"nothing changes", [](const Rig&) {}, 0},
        {"the arm's body disabled", [](const Rig& r) { r.arm->SetEnabled(false); }, 1},
        {"the arm's body disabled and enabled again",
         [](const Rig& r) {
             r.arm->SetEnabled(false);
             r.arm->SetEnabled(true);
         },
         0},
        {"the hand moved below the pelvis", [](const Rig& r) { r.hand->GetTransform().SetParent(&r.root->GetTransform()); }, 1},
        {"the hand taken out of the rig", [](const Rig& r) { r.hand->GetTransform().SetParent(nullptr); }, 2},
        {"a body added on the hand", [](const Rig& r) { r.hand->AddComponent<PhysicsBody>().SetKinematic(true); }, 3},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rig rig = makeRig(x);
        x += 5.0f;
        for (int i = 0; i < 5; ++i) {
            animate(rig, i);
            world.Step(0.02f);
        }
        ASSERT_EQ(hitBody(rig), rig.arm);
        c.change(rig);
        for (int i = 5; i < 10; ++i) {
            animate(rig, i);
            world.Step(0.02f);
            PhysicsBody* const expected[] = {rig.arm, rig.pelvis, nullptr, rig.hand->GetComponent<PhysicsBody>()};
            EXPECT_EQ(hitBody(rig), expected[c.expected]) << "step " << i;
        }
    }
}

// A real change of scale still reshapes a collider moving with a body.
TEST_F(PhysicsSimulation, ScalingABodysParentResizesItsColliders)
{
    SceneObject& root = Object("Root", {0, 2, 0});
    SceneObject& bone = world.CreateObject("Bone", &root.GetTransform());
    bone.AddComponent<PhysicsBody>().SetKinematic(true);
    bone.AddComponent<SphereCollider>().SetRadius(0.5f);
    world.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 5, 0}, Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
    root.GetTransform().SetLocalScale(Vec3(1.001f));
    world.Step(0.02f);
    ASSERT_TRUE(physics.Raycast({0, 5, 0}, Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 2.5005f, 1e-4f);
}

// A living character's ragdoll bone: kinematic without contacts. Rays find it where its bone
// has gone; nothing touches it; released, it falls onto the ground and rests there.
TEST_F(PhysicsSimulation, KinematicBodyWithoutContactsIsSeenByQueriesOnlyUntilReleased)
{
    Box({0, -0.5f, 0}, {20, 1, 20});
    SceneObject& root = Object("Root", {0, 1, 0});
    SceneObject& bone = world.CreateObject("Bone", &root.GetTransform());
    auto& boneBody = bone.AddComponent<PhysicsBody>();
    boneBody.m_KinematicContacts = false;
    boneBody.SetKinematic(true);
    bone.AddComponent<BoxCollider>().SetSize({1, 0.2f, 1});
    auto& log = bone.AddComponent<ContactLog>();
    PhysicsBody& ball = Ball({0, 2, 0}, 0.2f);   // dropped onto the bone

    for (int i = 0; i < 30; ++i) {
        root.GetTransform().SetPosition({0.01f * static_cast<float>(i), 1, 0});   // animated
        world.Step(0.02f);
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast({0.01f * static_cast<float>(i) + 0.45f, 5, 0}, Vec3(0, -1, 0), hit, 10.0f,
                                    LayerMask::All, QueryTriggers::Ignore));
        ASSERT_EQ(hit.body, &boneBody) << "step " << i;
        EXPECT_NEAR(hit.point.y, 1.1f, 1e-4f);
    }
    EXPECT_LT(ball.GetPosition().y, 0.5f);   // fell through the bone onto the ground
    EXPECT_TRUE(log.events.empty());

    ball.SetPosition({5, 0.2f, 0});   // out of the way
    boneBody.SetKinematic(false);
    Steps(60);
    EXPECT_NEAR(boneBody.GetPosition().y, 0.1f, 0.03f);   // on the ground, not through it
    EXPECT_FALSE(log.events.empty());
}

// A kinematic body with no collider is not written while its bone moves; whatever comes to
// need its pose later (a collider joining it, a joint built on it) must find it where it is.
TEST_F(PhysicsSimulation, AKinematicBodyWithoutCollidersHasItsPoseWhenItComesToNeedIt)
{
    SceneObject& root = Object("Root", {0, 1, 0});
    SceneObject& bone = world.CreateObject("Bone", &root.GetTransform());
    auto& boneBody = bone.AddComponent<PhysicsBody>();
    boneBody.m_KinematicContacts = false;
    boneBody.SetKinematic(true);
    for (int i = 1; i <= 10; ++i) {
        root.GetTransform().SetPosition({0.3f * static_cast<float>(i), 1, 0});   // animated
        world.Step(0.02f);
    }
    auto& part = bone.AddComponent<BoxCollider>();
    part.SetSize({0.5f, 0.2f, 0.5f});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({3, 5, 0}, Vec3(0, -1, 0), hit, 10.0f, LayerMask::All, QueryTriggers::Ignore));
    EXPECT_EQ(hit.body, &boneBody);
    EXPECT_NEAR(hit.point.y, 1.1f, 1e-4f);
    part.SetEnabled(false);

    // A pendulum hung from the moved bone keeps to its anchor there.
    root.GetTransform().SetPosition({-2, 3, 0});
    world.Step(0.02f);
    PhysicsBody& bob = Ball({-1, 3, 0}, 0.2f);
    bob.SetUseGravity(false);
    auto& hinge = bob.GetSceneObject().AddComponent<HingeJoint>();
    hinge.m_Anchor = {-1, 0, 0};   // the bone's origin
    hinge.m_Axis = {0, 0, 1};
    hinge.m_ConnectedBody = &boneBody;
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_TRUE(hinge.IsBuilt());
    Steps(20);
    EXPECT_NEAR(Math::Distance(bob.GetPosition(), Vec3(-1, 3, 0)), 0.0f, 0.02f);
}

// A kinematic body asleep (a fallen ragdoll frozen where it lies) is scenery: what falls on it
// lands on it and rays hit it, moved it is found where it went. Query-only, it is seen by rays
// only.
TEST_F(PhysicsSimulation, AKinematicBodyAsleepIsSolidSceneryAQueryOnlyOneIsNot)
{
    struct Case {
        const char* name;
        bool contacts;
        bool asleep;
        bool ballLands;
    };
    const Case cases[] = {
        {"asleep", true, true, true},
        {"query only", false, false, false},
        {"query only, asleep", false, true, false},
    };
    Box({0, -0.5f, 0}, {40, 1, 40});
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& slab = Object("Slab", {x, 1, 0});
        auto& body = slab.AddComponent<PhysicsBody>();
        body.m_KinematicContacts = c.contacts;
        body.m_KinematicAsleep = c.asleep;
        body.SetKinematic(true);
        slab.AddComponent<BoxCollider>().SetSize({1, 0.2f, 1});
        PhysicsBody& ball = Ball({x, 2, 0}, 0.2f);
        Steps(60);
        EXPECT_NEAR(ball.GetPosition().y, c.ballLands ? 1.3f : 0.2f, 0.05f);

        body.SetPosition({x, 0.5f, 3});   // moved by hand
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast({x, 5, 3}, Vec3(0, -1, 0), hit, 10.0f, LayerMask::All, QueryTriggers::Ignore));
        EXPECT_EQ(hit.body, &body);
        EXPECT_NEAR(hit.point.y, 0.6f, 1e-4f);
        x += 4.0f;
    }
}

// Bodies of one collision group (one ragdoll's bones) pass through each other; other bodies,
// and the ground, still stop them.
TEST_F(PhysicsSimulation, BodiesOfOneCollisionGroupNeverTouchEachOther)
{
    struct Case {
        const char* name;
        std::int32_t lower;
        std::int32_t upper;
        bool stacks;
    };
    const Case cases[] = {
        {"no groups", 0, 0, true},
        {"one group", 7, 7, false},
        {"two groups", 7, 8, true},
    };
    Box({0, -0.5f, 0}, {40, 1, 40});
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody& lower = Ball({x, 0.5f, 0}, 0.5f);
        PhysicsBody& upper = Ball({x, 1.6f, 0}, 0.5f);
        lower.m_CollisionGroup = c.lower;
        upper.m_CollisionGroup = c.upper;
        x += 4.0f;
        Steps(60);
        EXPECT_NEAR(lower.GetPosition().y, 0.5f, 0.05f);
        EXPECT_NEAR(upper.GetPosition().y, c.stacks ? 1.5f : 0.5f, 0.05f);
    }
}

// A pair whose two sides did not change since the last step keeps its contacts without being
// looked at again; a move of either side is seen at the next step.
TEST_F(PhysicsSimulation, ContactsOfAnUnchangedPairLastUntilEitherSideMoves)
{
    BoxCollider& floor = Box({0, -0.5f, 0}, {4, 1, 4});
    PhysicsBody& mover = Ball({0, 0.49f, 0}, 0.5f, true);   // kinematic, resting in the floor
    auto& log = mover.GetSceneObject().AddComponent<ContactLog>();
    const auto touching = [&] {
        log.events.clear();
        world.Step(0.02f);
        return !log.events.empty();
    };
    struct Case {
        const char* name;
        void (*change)(PhysicsBody& mover, BoxCollider& floor);
        bool touches;
    };
    const Case cases[] = {
        {"nothing moves", [](PhysicsBody&, BoxCollider&) {}, true},
        {"the mover slid along the floor", [](PhysicsBody& m, BoxCollider&) { m.MovePosition({1, 0.49f, 0}); }, true},
        {"the mover lifted", [](PhysicsBody& m, BoxCollider&) { m.SetPosition({1, 2, 0}); }, false},
        {"the floor raised under it", [](PhysicsBody&, BoxCollider& f) { f.GetTransform().SetPosition({0, 1.0f, 0}); }, true},
        {"the floor slid under it", [](PhysicsBody&, BoxCollider& f) { f.GetTransform().SetPosition({1.5f, 1.0f, 0}); }, true},
        {"the floor lowered away", [](PhysicsBody&, BoxCollider& f) { f.GetTransform().SetPosition({0, -3, 0}); }, false},
    };
    ASSERT_TRUE(touching());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(mover, floor);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(touching(), c.touches) << "step " << i;
            if (c.touches) {   // the contact is under the mover, where it stands now
                ASSERT_GT(log.lastCollision.contactCount, 0);
                EXPECT_NEAR(log.lastCollision.contacts[0].point.x, mover.GetPosition().x, 0.05f) << "step " << i;
            }
        }
    }
}

// A kinematic body with contacts off and no collider (a living character's bone) is left out of
// the step's pass while nothing concerns it; every way of changing it must still reach Bullet,
// at the pose its animated parent gave it meanwhile.
TEST_F(PhysicsSimulation, AnIdleQueryOnlyBodyTakesEveryChangeAfterStepsLeftAlone)
{
    struct Case {
        const char* name;
        void (*change)(PhysicsBody& bone);
        void (*check)(PhysicsWorld& physics, PhysicsBody& bone);
    };
    const Case cases[] = {
        {"released by the setter: falls from where it was animated to",
         [](PhysicsBody& bone) { bone.SetKinematic(false); },
         [](PhysicsWorld&, PhysicsBody& bone) {
             EXPECT_NEAR(bone.GetPosition().x, 1.5f, 1e-4f);
             EXPECT_LT(bone.GetPosition().y, 0.9f);
         }},
        {"released by a field write and a later setter",
         [](PhysicsBody& bone) {
             bone.m_IsKinematic = false;
             bone.SetUseGravity(true);
         },
         [](PhysicsWorld&, PhysicsBody& bone) { EXPECT_LT(bone.GetPosition().y, 0.9f); }},
        {"moved: the next step carries it to the target",
         [](PhysicsBody& bone) { bone.MovePosition({4, 2, 1}); },
         [](PhysicsWorld&, PhysicsBody& bone) {
             EXPECT_NEAR(Math::Distance(bone.GetPosition(), Vec3(4, 2, 1)), 0.0f, 1e-4f);
         }},
        {"given a collider: rays find it where it stands",
         [](PhysicsBody& bone) { bone.GetSceneObject().AddComponent<BoxCollider>().SetSize({0.5f, 0.2f, 0.5f}); },
         [](PhysicsWorld& physics, PhysicsBody& bone) {
             RaycastHit hit;
             ASSERT_TRUE(physics.Raycast({1.5f, 5, 0}, Vec3(0, -1, 0), hit, 10.0f, LayerMask::All, QueryTriggers::Ignore));
             EXPECT_EQ(hit.body, &bone);
             EXPECT_NEAR(hit.point.y, 1.1f, 1e-4f);
         }},
    };
    Box({0, -0.5f, 0}, {40, 1, 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& root = Object("Root", {0, 1, 0});
        SceneObject& boneObject = world.CreateObject("Bone", &root.GetTransform());
        auto& bone = boneObject.AddComponent<PhysicsBody>();
        bone.m_KinematicContacts = false;
        bone.SetKinematic(true);
        for (int i = 1; i <= 5; ++i) {
            root.GetTransform().SetPosition({0.3f * static_cast<float>(i), 1, 0});   // animated
            world.Step(0.02f);
        }
        c.change(bone);
        Steps(10);
        c.check(physics, bone);
        world.Destroy(root);
        Steps(1);
    }
}

// A joint's connected body changed by a field write is picked up at the next step: the bob then
// follows the new body, not the one it was built on.
TEST_F(PhysicsSimulation, AJointRetiedByAFieldWriteFollowsItsNewBody)
{
    PhysicsBody& first = Object("First", {0, 5, 0}).AddComponent<PhysicsBody>();
    first.SetKinematic(true);
    PhysicsBody& second = Object("Second", {2, 5, 0}).AddComponent<PhysicsBody>();
    second.SetKinematic(true);
    PhysicsBody& bob = Ball({1, 5, 0}, 0.2f);
    bob.SetUseGravity(false);
    auto& hinge = bob.GetSceneObject().AddComponent<HingeJoint>();
    hinge.m_Axis = {0, 0, 1};
    hinge.m_ConnectedBody = &first;
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_TRUE(hinge.IsBuilt());
    Steps(5);

    hinge.m_ConnectedBody = &second;
    for (int i = 1; i <= 30; ++i) {
        second.MovePosition({2.0f + 0.1f * static_cast<float>(i), 5, 0});
        world.Step(0.02f);
    }
    EXPECT_NEAR(bob.GetPosition().x, 4.0f, 0.05f);
}
