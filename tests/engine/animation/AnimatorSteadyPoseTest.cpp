// An animator whose layers hold still poses does not work them out again each frame; what it
// writes must still follow every change that moves them.
#include "AnimationTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;
using namespace AnimTest;

namespace {

float HipsYaw(const HipsCharacter& c) { return Math::EulerAngles(c.hips->GetTransform().GetLocalRotation()).y; }

} // namespace

TEST(SteadyPose, ChangesToWhatHoldsTheBonesStillMoveThem)
{
    // Base: still at 0, or still at 60 after "Turn"; an overlay layer holds 90 at weight 0.5.
    auto still = HipsPose(1.0f, true, 0.0f);
    auto turned = HipsPose(1.0f, true, 60.0f);
    auto overlay = HipsPose(1.0f, true, 90.0f);
    AnimatorState stillState = ClipState("Still", still.get());
    stillState.m_Transitions.push_back(OnTrigger("Turned", "Turn", 0.0f));
    auto controller = OneLayer({stillState, ClipState("Turned", turned.get())});
    AddTrigger(*controller, "Turn");
    AnimatorLayer top;
    top.m_Name = "Overlay";
    top.m_Weight = 0.5f;
    top.m_States.push_back(ClipState("Hold", overlay.get()));
    controller->m_Layers.push_back(std::move(top));

    struct Case {
        const char* name;
        std::function<void(HipsCharacter&)> change;
        float yaw;   // after the change
    } cases[] = {
        {"nothing", [](HipsCharacter&) {}, 45.0f},
        {"the bone turned by other code", [](HipsCharacter& c) { c.hips->GetTransform().SetLocalRotation(Math::Euler({0, 10, 0})); }, 45.0f},
        {"an overlay's weight", [](HipsCharacter& c) { c.animator->SetLayerWeight(1, 1.0f); }, 90.0f},
        {"an overlay silenced", [](HipsCharacter& c) { c.animator->SetLayerWeight(1, 0.0f); }, 0.0f},
        {"a trigger after a quiet stretch", [](HipsCharacter& c) { c.animator->SetTrigger(Animator::StringToHash("Turn")); }, 75.0f},
        {"enabled again", [](HipsCharacter& c) {
             c.animator->SetEnabled(false);
             c.hips->GetTransform().SetLocalRotation(Math::Euler({0, 10, 0}));
             c.animator->SetEnabled(true);
         }, 45.0f},
    };
    for (const Case& c : cases) {
        AnimTest::Scene scene;
        HipsCharacter character(scene, *controller);
        character.Run(scene, 1.0f);   // long settled: nothing changes frame to frame
        ASSERT_NEAR(HipsYaw(character), 45.0f, 1e-3f) << c.name;
        c.change(character);
        character.Run(scene, 0.25f);
        EXPECT_NEAR(HipsYaw(character), c.yaw, 1e-3f) << c.name;
    }
}
