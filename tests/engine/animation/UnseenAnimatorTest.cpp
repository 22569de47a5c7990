// Animators no view sees are posed every other frame; what waits on them (events, root motion)
// and what works on their pose (the rig) must not notice.
#include "AnimationTestSupport.h"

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

// Stands the character at `x`, moved by its clips' root motion.
void Walk(HipsCharacter& character, float x)
{
    character.object->GetTransform().SetPosition({x, 0, 0});
    character.animator->m_ApplyRootMotion = true;
}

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
    HipsCharacter seen(scene, *controller);
    HipsCharacter unseen(scene, *controller);
    Walk(seen, 0.0f);
    Walk(unseen, 10.0f);

    int posed = 0;
    for (int frame = 0; frame < 12; ++frame) {
        seen.listener->clock += Tick;
        unseen.listener->clock += Tick;
        const Quat before = unseen.hips->GetTransform().GetLocalRotation();
        scene.world.Step(Tick);
        const bool moved = Math::Angle(before, unseen.hips->GetTransform().GetLocalRotation()) > 1e-3f;
        EXPECT_EQ(unseen.animator->WasPosed(), moved || frame == 0) << "frame " << frame;
        if (unseen.animator->WasPosed()) {
            ++posed;
            EXPECT_LT(Math::Angle(unseen.hips->GetTransform().GetLocalRotation(), seen.hips->GetTransform().GetLocalRotation()), 1e-3f) << "frame " << frame;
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
    IkArmCharacter arm(scene, *controller, 0.5f);
    arm.character->GetTransform().SetPosition({10, 0, 0});
    arm.target->SetPosition({11.2f, 2.6f, 0.4f});

    scene.Run(Step);
    const Vec3 hand = arm.Hand().GetPosition();
    EXPECT_GT(Math::Distance(hand, arm.target->GetPosition()), 0.2f) << "half way there";
    for (int frame = 0; frame < 4; ++frame) {
        scene.Run(Step);
        EXPECT_LT(Math::Distance(arm.Hand().GetPosition(), hand), 1e-4f) << "frame " << frame;
    }
    scene.system.SetViews(nullptr);
}

} // namespace
