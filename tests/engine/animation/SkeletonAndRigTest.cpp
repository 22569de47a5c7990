// Bone binding through the avatar, rebinding after a model swap, and two-bone IK.
#include "AnimationTestSupport.h"

#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace AnimTest;

namespace {

// The instance belongs to `scene.world`, so the returned reference is good only while that scene
// lives. The template comes from the shared assets, and each call puts a new copy into the given
// world.
SceneObject& SpawnShipped(AnimTest::Scene& scene)
{
    const Template* t = ShippedAssets().LoadTemplate("Animation/Test/Character");
    EXPECT_NE(t, nullptr);
    return scene.world.Instantiate(t->GetRoot());
}

TEST(AnimationAssets, TheShippedSetLoadsAndValidatesClean)
{
    AnimTest::Scene scene;
    std::vector<std::string> problems;
    // Load errors land in the same vector that the Validate calls fill later, so the last
    // expectation covers both.
    ShippedAssets().SetErrorSink([&](const std::string& line) { problems.push_back(line); });
    const auto controllers = ShippedAssets().LoadAll<AnimatorController>("Animation/Test/");
    const auto avatars = ShippedAssets().LoadAll<Avatar>("Animation/Test/");
    const auto clips = ShippedAssets().LoadAll<AnimationClip>("Animation/Test/");
    EXPECT_NE(ShippedAssets().LoadTemplate("Animation/Test/Character"), nullptr);
    // The sink refers to a local vector while the assets are shared with other tests, so it has to
    // come off before this function returns. The checks before it are EXPECTs, which do not leave
    // the test early.
    ShippedAssets().SetErrorSink(nullptr);
    EXPECT_EQ(controllers.size(), 2u);
    EXPECT_EQ(avatars.size(), 1u);
    EXPECT_GE(clips.size(), 10u);
    for (const AnimatorController* c : controllers) c->Validate(problems);
    for (const Avatar* a : avatars) a->Validate(problems);
    for (const AnimationClip* c : clips) c->Validate(problems);
    // googletest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(AnimatorSkeleton, BonesResolveThroughTheAvatarAndRebindAfterASwap)
{
    AnimTest::Scene scene;
    SceneObject& character = SpawnShipped(scene);
    Animator& animator = *character.GetComponent<Animator>();
    ASSERT_TRUE(animator.IsHuman());
    const Avatar& avatar = *animator.m_Avatar;
    for (std::size_t b = 0; b < HumanBoneCount; ++b) {
        const Transform* t = animator.GetBoneTransform(static_cast<HumanBone>(b));
        ASSERT_NE(t, nullptr) << HumanBoneName(static_cast<HumanBone>(b));
        EXPECT_EQ(t->GetSceneObject().GetName(), avatar.GetBoneName(static_cast<HumanBone>(b)));
    }
    Transform* oldModel = character.GetTransform().Find("Model");
    Transform* oldHead = animator.GetBoneTransform(HumanBone::Head);

    // A second copy of the model, mounted first and active, with the old one switched off.
    SceneObject& skin = scene.world.Instantiate(oldModel->GetSceneObject(), &character.GetTransform());
    // Both models carry bones of the same names, so names cannot tell the copies apart. The checks
    // after the rebind therefore compare pointers and ancestry.
    skin.GetTransform().SetSiblingIndex(0);
    oldModel->GetSceneObject().SetActive(false);
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Head), oldHead) << "bindings hold until a rebind";
    animator.Rebind();
    Transform* newHead = animator.GetBoneTransform(HumanBone::Head);
    ASSERT_NE(newHead, nullptr);
    EXPECT_NE(newHead, oldHead);
    EXPECT_TRUE(newHead->IsChildOf(skin.GetTransform()));

    // A skin with its own avatar and fewer bones.
    Avatar small;
    for (auto [bone, name] : {std::pair{HumanBone::Hips, "B_Hips"}, std::pair{HumanBone::Head, "B_Head"}}) {
        AvatarBone entry;
        entry.m_Bone = bone;
        entry.m_Name = name;
        small.m_Bones.push_back(entry);
    }
    SceneObject& hips = scene.world.CreateObject("B_Hips", &character.GetTransform());
    SceneObject& head = scene.world.CreateObject("B_Head", &hips.GetTransform());
    // Assign first, then rebind: the lookup has to work from the new avatar's names.
    animator.m_Avatar = &small;
    animator.Rebind();
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Head), &head.GetTransform());
    // The copied skin still holds a left hand under the shipped name, but `small` has no entry for
    // that bone, so it stays unbound. Hips and head alone are enough for IsHuman.
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::LeftHand), nullptr);
    EXPECT_TRUE(animator.IsHuman());
    scene.Run(0.5f);   // plays with the bones it has

    // A bound bone that is destroyed reads as missing; losing the hips makes it non-human.
    scene.world.DestroyImmediate(hips);
    // Destroying the hips takes its child, the head, along. The binding made earlier has to read
    // as null at once, before Rebind is called.
    EXPECT_EQ(animator.GetBoneTransform(HumanBone::Head), nullptr);
    animator.Rebind();
    EXPECT_FALSE(animator.IsHuman());
    scene.Run(0.2f);
}

TEST(AnimatorSkeleton, EnablingAgainPutsTheBonesBackInTheirBindPose)
{
    // A ragdoll switches the animator off and lets physics throw the bones about; when the
    // character revives, the limbs must come back together, positions included.
    AnimTest::Scene scene;
    SceneObject& character = SpawnShipped(scene);
    Animator& animator = *character.GetComponent<Animator>();
    struct Pose {
        Transform* bone;
        Vec3 position;
        Quat rotation;
    };
    // The snapshot is taken before the scene runs a frame, so it holds the pose the character was
    // instantiated with. Values are local, so each bone can be checked without its parents' errors
    // adding up.
    std::vector<Pose> bind;
    for (std::size_t b = 0; b < HumanBoneCount; ++b) {
        Transform* t = animator.GetBoneTransform(static_cast<HumanBone>(b));
        ASSERT_NE(t, nullptr);
        bind.push_back({t, t->GetLocalPosition(), t->GetLocalRotation()});
    }
    scene.Run(0.5f);
    animator.SetEnabled(false);
    for (const Pose& p : bind) {
        // Positions are disturbed as well as rotations: a restore of rotations alone would leave
        // each bone about 0.37 out of place, the length of this offset.
        p.bone->SetLocalPosition(p.position + Vec3(0.3f, -0.2f, 0.1f));
        p.bone->SetLocalRotation(Math::Euler(40, 10, 70));
    }
    scene.Run(0.2f);
    EXPECT_NEAR(bind[0].bone->GetLocalPosition().x, bind[0].position.x + 0.3f, 1e-5f) << "off: physics owns the bones";

    animator.SetEnabled(true);
    // No frame runs between SetEnabled and these checks, so the enabling itself must restore the
    // bones; waiting for the next pose would be too late.
    for (std::size_t b = 0; b < bind.size(); ++b) {
        const Pose& p = bind[b];
        EXPECT_LT(Math::Distance(p.bone->GetLocalPosition(), p.position), 1e-5f) << HumanBoneName(static_cast<HumanBone>(b));
        EXPECT_LT(Math::Angle(p.bone->GetLocalRotation(), p.rotation), 1e-2f) << HumanBoneName(static_cast<HumanBone>(b));
    }
    scene.Run(0.2f);   // and plays on from there
    EXPECT_LT(Math::Distance(bind[0].bone->GetLocalPosition(), bind[0].position), 1e-5f);
}

// An arm along +x: root at the origin, one metre to the mid joint, one to the tip. Bent, its
// elbow points down (-y).
struct Arm {
    // Members are initialised in the order they are declared, so `root` must stay declared before
    // `mid`, and `mid` before `tip`: each initialiser takes the address of the one before. The
    // transforms belong to the world, which must outlive the Arm.
    explicit Arm(World& world, bool bent = false)
        : root(world.CreateObject("Upper").GetTransform()),
          mid(world.CreateObject("Lower", &root).GetTransform()),
          tip(world.CreateObject("Hand", &mid).GetTransform())
    {
        mid.SetLocalPosition({1, 0, 0});
        tip.SetLocalPosition({1, 0, 0});
        // The root turns by -30 degrees, which puts the elbow at about (0.87, -0.5). The 60 at the
        // elbow adds up to +30 for the lower bone, so the tip comes back to the x axis at about
        // (1.73, 0).
        if (bent) {
            root.SetLocalRotation(Math::Euler(0, 0, -30));
            mid.SetLocalRotation(Math::Euler(0, 0, 60));
        }
    }
    Transform& root;
    Transform& mid;
    Transform& tip;
};

TEST(TwoBoneIK, ReachesWhatItCanAndBendsTowardTheHint)
{
    // The arm spans at most 1 + 1 = 2. The first target is about 1.53 from the root and must be
    // met; the last is 4 away, so the tip stops on the same line at 2.
    struct Case {
        const char* what;
        Vec3 target;
        Vec3 hint;
        Vec3 reached;   // where the tip should end
    };
    const Case cases[] = {
        {"reachable, elbow up", {1.2f, 0.8f, 0.5f}, {0, 2, 0}, {1.2f, 0.8f, 0.5f}},
        {"reachable, elbow back", {1.0f, 0.0f, 0.3f}, {0, 0, -3}, {1.0f, 0.0f, 0.3f}},
        {"reachable from a straight arm, elbow down", {1.5f, 0.0f, 0.0f}, {0.5f, -2, 0}, {1.5f, 0.0f, 0.0f}},
        {"out of reach: straight toward it", {0.0f, 4.0f, 0.0f}, {1, 0, 0}, {0.0f, 2.0f, 0.0f}},
    };
    // Each target is solved from both starting poses, in a new world each time, because the result
    // must not depend on how the arm was bent before.
    for (const Case& c : cases) for (bool bent : {false, true}) {
        World world;
        Arm arm(world, bent);
        TwoBoneIKGoal goal;
        goal.position = c.target;
        goal.hint = c.hint;
        goal.hasHint = true;
        SolveTwoBoneIK(arm.root, arm.mid, arm.tip, goal);
        const Vec3 a = arm.root.GetPosition();
        const Vec3 b = arm.mid.GetPosition();
        const Vec3 t = arm.tip.GetPosition();
        SCOPED_TRACE(bent ? "from a bent arm" : "from a straight arm");
        EXPECT_NEAR(Math::Distance(t, c.reached), 0.0f, 2e-3f) << c.what;
        EXPECT_NEAR(Math::Distance(a, b), 1.0f, 1e-4f) << c.what << ": bones keep their length";
        EXPECT_NEAR(Math::Distance(b, t), 1.0f, 1e-4f) << c.what;
        // Elbow and hint are compared by their parts perpendicular to the root-to-tip line, since
        // the hint only chooses the side. With the tip at (1.5, 0, 0) and the hint at (0.5, -2,
        // 0), the elbow sits at about (0.75, -0.66, 0); the perpendicular parts are (0, -0.66, 0)
        // and (0, -2, 0), which point the same way.
        const Vec3 line = Math::Normalized(t - a);
        const Vec3 elbow = Math::ProjectOnPlane(b - a, line);
        const Vec3 toHint = Math::ProjectOnPlane(c.hint - a, line);
        // A fully stretched arm, as in the out-of-reach case, has its elbow on the line. Its
        // perpendicular part is then close to zero and has no direction to compare.
        if (Math::Magnitude(elbow) > 1e-3f) {
            EXPECT_GT(Math::Dot(Math::Normalized(elbow), Math::Normalized(toHint)), 0.99f) << c.what << ": elbow faces the hint";
        }
    }
}

TEST(TwoBoneIK, WeightsBlendFromThePose)
{
    World world;
    Arm arm(world);
    TwoBoneIKGoal goal;
    goal.position = {1, 1, 0};
    goal.positionWeight = 0.0f;
    goal.rotation = Math::Euler(0, 0, 90);
    goal.hasRotation = true;
    goal.rotationWeight = 0.0f;
    SolveTwoBoneIK(arm.root, arm.mid, arm.tip, goal);
    EXPECT_NEAR(Math::Distance(arm.tip.GetPosition(), {2, 0, 0}), 0.0f, 1e-5f) << "weight 0 changes nothing";

    goal.positionWeight = 0.5f;
    goal.rotationWeight = 1.0f;
    // The first solve left the tip at (2, 0, 0), so half weight toward (1, 1, 0) aims at (1.5,
    // 0.5, 0), about 1.58 from the root and within reach. Rotation has its own weight and is taken
    // in full although the position goes only half way.
    SolveTwoBoneIK(arm.root, arm.mid, arm.tip, goal);
    EXPECT_NEAR(Math::Distance(arm.tip.GetPosition(), {1.5f, 0.5f, 0}), 0.0f, 2e-3f) << "half way to the target";
    EXPECT_LT(Math::Angle(arm.tip.GetRotation(), goal.rotation), 0.01f) << "the tip takes the target's rotation";
}

TEST(RigBuilder, SolvesItsLayersAfterThePoseByTheirWeight)
{
    AnimTest::Scene scene;
    SceneObject& character = SpawnShipped(scene);
    Animator& animator = *character.GetComponent<Animator>();
    animator.m_ApplyRootMotion = false;
    auto* rig = character.GetComponent<RigBuilder>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->GetConstraintCount(), 2);
    RigLayer& hands = *character.GetTransform().Find("HandsRig")->GetSceneObject().GetComponent<RigLayer>();
    Transform& hand = *animator.GetBoneTransform(HumanBone::LeftHand);
    Transform& target = *character.GetTransform().Find("HandsRig/LeftHandIK/Target");

    scene.Run(0.1f);
    // Kept as the reference for the last check, where the layer is disabled and the gap should
    // open again.
    const float animatedGap = Math::Distance(hand.GetPosition(), target.GetPosition());
    EXPECT_GT(animatedGap, 0.2f) << "weight 0: the animated pose";

    hands.m_Weight = 1.0f;
    for (int frame = 0; frame < 3; ++frame) {   // the pose is rewritten and solved again each frame
        scene.Run(0.1f);
        EXPECT_LT(Math::Distance(hand.GetPosition(), target.GetPosition()), 2e-3f);
    }
    // The shift is about 0.087 long, far more than the 2e-3 allowed below, so a goal remembered
    // from an earlier solve would fail.
    target.SetPosition(target.GetPosition() + Vec3(0.05f, 0.05f, -0.05f));   // goals are read at every solve
    scene.Run(0.1f);
    EXPECT_LT(Math::Distance(hand.GetPosition(), target.GetPosition()), 2e-3f);

    // With the animator off (a ragdoll) the bones belong to physics: the rig leaves them alone.
    animator.SetEnabled(false);
    hand.GetParent()->SetLocalRotation(Math::Euler(0, 0, 80));
    // Taken after the parent was turned, so it is the limp pose itself. The layer weight is still
    // 1 here; only the disabled animator keeps the rig from pulling the hand to the target.
    const Vec3 limp = hand.GetPosition();
    scene.Run(0.1f);
    EXPECT_LT(Math::Distance(hand.GetPosition(), limp), 1e-5f);
    animator.SetEnabled(true);
    scene.Run(0.1f);
    EXPECT_LT(Math::Distance(hand.GetPosition(), target.GetPosition()), 2e-3f) << "and solves again once it is back";

    hands.SetEnabled(false);
    scene.Run(0.1f);
    // The tolerance is wide because the target was moved by about 0.087 since the gap was
    // measured, and the animation has played on.
    EXPECT_NEAR(Math::Distance(hand.GetPosition(), target.GetPosition()), animatedGap, 0.1f) << "a disabled layer is skipped";
}

TEST(RigBuilder, SolvesOnAFreshPoseEveryFrame)
{
    // An arm that no clip animates, under a half-weight IK that also turns the hand: every frame
    // must give the same half-way pose (not creep on toward the target), and a weight of 0 the
    // bind pose again.
    AnimTest::Scene scene;
    auto pose = HipsPose(1.0f, true, 0.0f);
    auto controller = OneLayer({ClipState("Pose", pose.get())});
    IkArmCharacter arm(scene, *controller, 0.5f);
    Transform& hand = arm.Hand();
    RigLayer& layer = *arm.layer;
    Transform& target = *arm.target;
    target.SetPosition({1.2f, 2.6f, 0.4f});
    target.SetRotation(Math::Euler(0, 0, 90));

    scene.Run(Step);
    // The first frame gives the reference. The bind position (3, 1, 0) is about 2.44 from the
    // target, so half weight leaves about 1.22; solving again on that result would leave about
    // 0.61 and fail the next comparison.
    const Vec3 position = hand.GetPosition();
    const Quat rotation = hand.GetRotation();
    EXPECT_GT(Math::Distance(position, target.GetPosition()), 0.2f) << "half way there";
    for (int frame = 0; frame < 3; ++frame) {
        scene.Run(Step);
        EXPECT_LT(Math::Distance(hand.GetPosition(), position), 1e-4f) << "frame " << frame;
        EXPECT_LT(Math::Angle(hand.GetRotation(), rotation), 0.05f) << "frame " << frame;
    }
    // No clip writes the arm, so with the IK weightless only a reset to the bind pose can
    // straighten it again.
    layer.m_Weight = 0.0f;
    scene.Run(Step);
    EXPECT_LT(Math::Distance(hand.GetPosition(), {3, 1, 0}), 1e-4f) << "the arm is straight again";
    EXPECT_LT(Math::Angle(hand.GetLocalRotation(), Quat(1, 0, 0, 0)), 0.05f);
}

} // namespace
