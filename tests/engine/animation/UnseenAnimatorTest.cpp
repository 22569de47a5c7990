// Animators no view sees are posed every other frame; what waits on them (events, root motion)
// and what works on their pose (the rig) must not notice.
#include "AnimationTestSupport.h"

#include "engine/animation/Rig.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace AnimTest;

namespace {

constexpr float Tick = 0.125f;

// Sees what stands at x below 5.
class LeftHalf final : public IViewSet {
public:
    void Prepare() override { ++prepared; }
    bool Sees(const Vec3& center, float) const override { return center.x < 5.0f; }
    int prepared = 0;
};

struct Walker {
    Walker(AnimTest::Scene& scene, const AnimatorController& controller, float x)
    {
        AvatarBone hipsBone;
        hipsBone.m_Bone = HumanBone::Hips;
        hipsBone.m_Name = "Hips";
        avatar.m_Bones.push_back(hipsBone);
        object = &scene.world.CreateObject("Character");
        object->GetTransform().SetPosition({x, 0, 0});
        hips = &scene.world.CreateObject("Hips", &object->GetTransform()).GetTransform();
        animator = &object->AddComponent<Animator>();
        animator->m_Controller = &controller;
        animator->m_Avatar = &avatar;
        animator->m_ApplyRootMotion = true;
        listener = &object->AddComponent<Listener>();
    }
    Avatar avatar;
    SceneObject* object = nullptr;
    Transform* hips = nullptr;
    Animator* animator = nullptr;
    Listener* listener = nullptr;
};

TEST(UnseenAnimator, IsPosedEveryOtherFrameWhileItsEventsAndRootMotionKeepTime)
{
    auto walk = MakeClip(1.0f, true);
    AddCurve(*walk, HumanBone::Hips, {{0.0f, {0, 0, 0}}, {1.0f, {0, 170, 0}}});   // a new yaw every frame
    AddEvent(*walk, 0.25f, "Step");
    AddEvent(*walk, 0.625f, "Step");
    AddRootKey(*walk, 0.0f, {0, 0, 0});
    AddRootKey(*walk, 1.0f, {0, 0, 2});
    auto controller = OneLayer({ClipState("Walk", walk.get())});

    AnimTest::Scene scene;
    LeftHalf views;
    scene.system.SetViews(&views);
    Walker seen(scene, *controller, 0.0f);
    Walker unseen(scene, *controller, 10.0f);

    int posed = 0;
    for (int frame = 0; frame < 12; ++frame) {
        seen.listener->clock += Tick;
        unseen.listener->clock += Tick;
        const Quat before = unseen.hips->GetLocalRotation();
        scene.world.Step(Tick);
        const bool moved = Math::Angle(before, unseen.hips->GetLocalRotation()) > 1e-3f;
        EXPECT_EQ(unseen.animator->WasPosed(), moved || frame == 0) << "frame " << frame;
        if (unseen.animator->WasPosed()) {
            ++posed;
            EXPECT_LT(Math::Angle(unseen.hips->GetLocalRotation(), seen.hips->GetLocalRotation()), 1e-3f) << "frame " << frame;
        }
        EXPECT_TRUE(seen.animator->WasPosed());
        // Root motion every frame, the same for both.
        EXPECT_NEAR(unseen.object->GetTransform().GetPosition().z, seen.object->GetTransform().GetPosition().z, 1e-5f);
    }
    EXPECT_EQ(posed, 6);
    EXPECT_EQ(views.prepared, 12);
    EXPECT_EQ(unseen.listener->events, seen.listener->events);
    EXPECT_EQ(unseen.listener->Count("Step"), 3);

    // Seen again: posed from the next frame on.
    unseen.object->GetTransform().SetPosition({1, 0, unseen.object->GetTransform().GetPosition().z});
    for (int frame = 0; frame < 3; ++frame) {
        scene.world.Step(Tick);
        EXPECT_TRUE(unseen.animator->WasPosed()) << "frame " << frame;
    }
    scene.system.SetViews(nullptr);
}

TEST(UnseenAnimator, ItsRigSolvesOnlyOnAFreshPose)
{
    // A half-weight IK on an arm no clip animates: solving again on the pose it left would bend
    // the arm further each unposed frame.
    AnimTest::Scene scene;
    LeftHalf views;
    scene.system.SetViews(&views);
    auto pose = HipsPose(1.0f, true, 0.0f);
    auto controller = OneLayer({ClipState("Pose", pose.get())});
    Avatar avatar;
    SceneObject& character = scene.world.CreateObject("Character");
    character.GetTransform().SetPosition({10, 0, 0});
    Transform* parent = &character.GetTransform();
    std::vector<Transform*> chain;
    for (auto [bone, name] : {std::pair{HumanBone::Hips, "Hips"}, std::pair{HumanBone::LeftUpperArm, "Upper"},
                              std::pair{HumanBone::LeftLowerArm, "Lower"}, std::pair{HumanBone::LeftHand, "Hand"}}) {
        AvatarBone entry;
        entry.m_Bone = bone;
        entry.m_Name = name;
        avatar.m_Bones.push_back(entry);
        parent = &scene.world.CreateObject(name, parent).GetTransform();
        parent->SetLocalPosition(chain.empty() ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        chain.push_back(parent);
    }
    SceneObject& layerObject = scene.world.CreateObject("Rig", &character.GetTransform());
    layerObject.AddComponent<RigLayer>().m_Weight = 0.5f;
    SceneObject& target = scene.world.CreateObject("Target", &layerObject.GetTransform());
    target.GetTransform().SetPosition({11.2f, 2.6f, 0.4f});
    TwoBoneIKConstraint& ik = layerObject.AddComponent<TwoBoneIKConstraint>();
    ik.m_Root = chain[1];
    ik.m_Mid = chain[2];
    ik.m_Tip = chain[3];
    ik.m_Target = &target.GetTransform();
    Animator& animator = character.AddComponent<Animator>();
    animator.m_Controller = controller.get();
    animator.m_Avatar = &avatar;
    character.AddComponent<RigBuilder>();

    scene.Run(Step);
    const Vec3 hand = chain[3]->GetPosition();
    EXPECT_GT(Math::Distance(hand, target.GetTransform().GetPosition()), 0.2f) << "half way there";
    for (int frame = 0; frame < 4; ++frame) {
        scene.Run(Step);
        EXPECT_LT(Math::Distance(chain[3]->GetPosition(), hand), 1e-4f) << "frame " << frame;
    }
    scene.system.SetViews(nullptr);
}

} // namespace
