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

TEST(SteadyPose, AQuietStateMachineHearsEachParameterItsWaysOutRead)
{
    // Idle leaves for Walk when Speed > 0.5, for Aim when Stance == 2, and any state for Jump
    // on its trigger. Noise changes every frame and no transition reads it: the layer stays
    // quiet through it, and must still take each way out on the update its parameter changes.
    auto clip = HipsPose(1.0f, true, 0.0f);
    const auto condition = [](std::string parameter, AnimatorConditionMode mode, float threshold) {
        AnimatorCondition c;
        c.m_Parameter = std::move(parameter);
        c.m_Mode = mode;
        c.m_Threshold = threshold;
        return c;
    };
    const auto to = [](std::string destination, AnimatorCondition c) {
        AnimatorTransition t;
        t.m_Destination = std::move(destination);
        t.m_Duration = 0.0f;
        t.m_Conditions.push_back(std::move(c));
        return t;
    };
    AnimatorState idle = ClipState("Idle", clip.get());
    idle.m_Transitions.push_back(to("Walk", condition("Speed", AnimatorConditionMode::Greater, 0.5f)));
    idle.m_Transitions.push_back(to("Aim", condition("Stance", AnimatorConditionMode::Equals, 2.0f)));
    auto controller = OneLayer({idle, ClipState("Walk", clip.get()), ClipState("Aim", clip.get()), ClipState("Jump", clip.get())});
    controller->m_Layers[0].m_AnyStateTransitions.push_back(to("Jump", condition("Jump", AnimatorConditionMode::Trigger, 0.0f)));
    for (const auto& [name, type] : {std::pair{"Noise", AnimatorParameterType::Float}, std::pair{"Speed", AnimatorParameterType::Float},
                                     std::pair{"Stance", AnimatorParameterType::Int}}) {
        AnimatorParameter p;
        p.m_Name = name;
        p.m_Type = type;
        controller->m_Parameters.push_back(p);
    }
    AddTrigger(*controller, "Jump");

    const int noise = Animator::StringToHash("Noise");
    struct Case {
        const char* name;
        std::function<void(Animator&)> change;
        const char* state;
    } cases[] = {
        {"noise alone", [](Animator&) {}, "Idle"},
        {"a float", [](Animator& a) { a.SetFloat(Animator::StringToHash("Speed"), 0.8f); }, "Walk"},
        {"a damped float", [](Animator& a) { a.SetFloat(Animator::StringToHash("Speed"), 50.0f, 0.1f, 0.125f); }, "Walk"},
        {"an integer", [](Animator& a) { a.SetInteger(Animator::StringToHash("Stance"), 2); }, "Aim"},
        {"an any-state trigger", [](Animator& a) { a.SetTrigger(Animator::StringToHash("Jump")); }, "Jump"},
    };
    for (const Case& c : cases) {
        AnimTest::Scene scene;
        HipsCharacter character(scene, *controller);
        for (int frame = 0; frame < 8; ++frame) {
            character.animator->SetFloat(noise, static_cast<float>(frame));
            character.Run(scene, 0.125f);
        }
        ASSERT_EQ(character.animator->GetCurrentStateHash(0), Animator::StringToHash("Idle")) << c.name;
        character.animator->SetFloat(noise, 100.0f);   // in the same update as the change
        c.change(*character.animator);
        character.Run(scene, 0.125f);
        EXPECT_EQ(character.animator->GetCurrentStateHash(0), Animator::StringToHash(c.state)) << c.name;
    }
}
