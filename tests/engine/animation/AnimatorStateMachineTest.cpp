// The shipped test controller driven through its parameters: transitions on every kind of
// condition, any-state triggers and their consumption, exit times, layered poses.
#include "AnimationTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;
using namespace AnimTest;

namespace {

// Drives a character from the shipped assets through its animator's parameters and checks which
// state a layer is in and how the arm bones are turned. The fixture instantiates a fresh character
// for each test. A test sets parameters, advances the scene, then reads a state name or a local
// bone rotation, so a change has to come before the run that should show it. The expected names
// and timings depend on the asset's controller and have to change along with it.
const int IsMoving = Animator::StringToHash("IsMoving");
const int AbilityIndex = Animator::StringToHash("AbilityIndex");
const int AbilityChange = Animator::StringToHash("AbilityChange");
const int Slot0ItemId = Animator::StringToHash("Slot0ItemId");
const int Slot1ItemId = Animator::StringToHash("Slot1ItemId");
const int Slot0ItemState = Animator::StringToHash("Slot0ItemState");
const int Slot0ItemStateChange = Animator::StringToHash("Slot0ItemStateChange");

class ShippedCharacter : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so the tests
    // can use character and animator without checking them.
    void SetUp() override
    {
        const Template* t = ShippedAssets().LoadTemplate("Animation/Test/Character");
        ASSERT_NE(t, nullptr);
        character = &scene.world.Instantiate(t->GetRoot());
        animator = character->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        animator->m_ApplyRootMotion = false;
    }

    // "Idle", or "Idle->Locomotion" while in a transition.
    std::string Describe(int layer) const
    {
        // A hash cannot be turned back into a name, so the known names are hashed and compared. A
        // state missing from this list reads as "?", so a new one needs an entry here before a
        // test can expect it.
        static const char* const Names[] = {"Idle", "Locomotion", "Jump", "Crouch", "Empty", "Hold", "Use", "Reload"};
        auto name = [](int hash) -> std::string {
            for (const char* n : Names) {
                if (Animator::StringToHash(n) == hash) return n;
            }
            return hash == 0 ? "-" : "?";
        };
        std::string s = name(animator->GetCurrentStateHash(layer));
        if (animator->IsInTransition(layer)) {
            s += "->" + name(animator->GetNextStateHash(layer));
        }
        return s;
    }

    // The bone is given as a path below spine_03, such as clavicle_r/upperarm_r, and must exist,
    // because the found transform is used at once.
    Quat Local(const char* bone) const
    {
        return character->GetTransform().Find(std::string("Model/pelvis/spine_01/spine_02/spine_03/") + bone)->GetLocalRotation();
    }

    AnimTest::Scene scene;
    SceneObject* character = nullptr;
    Animator* animator = nullptr;
};

TEST_F(ShippedCharacter, TransitionsFollowTheirConditions)
{
    struct Beat {
        const char* what;
        std::function<void(Animator&)> act;
        float seconds;
        int layer;
        const char* expected;
    };
    // Each beat starts where the last one left off, so order and lengths matter. The trigger set
    // with AbilityIndex 5 stays pending until a later beat sets the index to 1. Jump has played
    // 0.1 + 0.6 = 0.7 seconds at the first exit time beat, and 0.7 / 0.8 = 0.875 is below 0.9;
    // another 0.1 seconds brings it to 1.0.
    const Beat beats[] = {
        {"starts in the default state", [](Animator&) {}, 0.1f, 0, "Idle"},
        {"If starts a blend", [](Animator& a) { a.SetBool(IsMoving, true); }, 0.1f, 0, "Idle->Locomotion"},
        {"the blend ends after its duration", [](Animator&) {}, 0.2f, 0, "Locomotion"},
        {"a trigger whose other condition fails waits",
         [](Animator& a) { a.SetInteger(AbilityIndex, 5); a.SetTrigger(AbilityChange); }, 0.3f, 0, "Locomotion"},
        {"Equals plus the trigger: any-state transition", [](Animator& a) { a.SetInteger(AbilityIndex, 1); }, 0.1f, 0,
         "Locomotion->Jump"},
        {"", [](Animator&) {}, 0.1f, 0, "Jump"},
        {"exit time 0.9 of 0.8 s not reached at 0.875", [](Animator&) {}, 0.6f, 0, "Jump"},
        {"exit time passed", [](Animator&) {}, 0.1f, 0, "Jump->Locomotion"},
        {"", [](Animator&) {}, 0.2f, 0, "Locomotion"},
        {"IfNot", [](Animator& a) { a.SetBool(IsMoving, false); }, 0.1f, 0, "Locomotion->Idle"},
        {"a trigger set during a blend waits for it to end",
         [](Animator& a) { a.SetInteger(AbilityIndex, 2); a.SetTrigger(AbilityChange); }, 0.1f, 0, "Locomotion->Idle"},
        {"", [](Animator&) {}, 0.2f, 0, "Idle->Crouch"},
        {"", [](Animator&) {}, 0.3f, 0, "Crouch"},
        {"NotEqual", [](Animator& a) { a.SetInteger(AbilityIndex, -1); }, 0.1f, 0, "Crouch->Locomotion"},
        {"NotEqual on a slot layer", [](Animator& a) { a.SetInteger(Slot0ItemId, 3); }, 0.3f, 1, "Hold"},
        {"Greater", [](Animator& a) { a.SetInteger(Slot1ItemId, 1); }, 0.1f, 2, "Empty->Hold"},
        {"Less", [](Animator& a) { a.SetInteger(Slot1ItemId, 0); }, 0.4f, 2, "Empty"},
        {"item state trigger", [](Animator& a) { a.SetInteger(Slot0ItemState, 1); a.SetTrigger(Slot0ItemStateChange); },
         0.2f, 1, "Use"},
        {"a non-looping use clip leaves at its end", [](Animator&) {}, 0.4f, 1, "Hold"},
        {"Equals 2 picks the other any-state transition",
         [](Animator& a) { a.SetInteger(Slot0ItemState, 2); a.SetTrigger(Slot0ItemStateChange); }, 0.2f, 1, "Reload"},
        {"Equals 0 leaves the hold", [](Animator& a) { a.SetInteger(Slot0ItemId, 0); }, 1.8f, 1, "Empty"},
    };
    for (const Beat& beat : beats) {
        beat.act(*animator);
        scene.Run(beat.seconds);
        // Not fatal, so later beats still run, but from whatever state a failed one left; the
        // first failure is the one to read.
        EXPECT_EQ(Describe(beat.layer), beat.expected) << beat.what;
    }
}

TEST_F(ShippedCharacter, ATransitionConsumesItsTriggerAndOnlyThen)
{
    animator->SetInteger(AbilityIndex, 5);
    animator->SetTrigger(AbilityChange);
    scene.Run(0.5f);
    EXPECT_TRUE(animator->GetBool(AbilityChange)) << "no transition used it";

    animator->SetInteger(AbilityIndex, 1);
    scene.Run(0.1f);
    EXPECT_EQ(Describe(0), "Idle->Jump");
    // Already cleared while the blend is still running: the trigger is used up when a transition
    // starts, not when it ends.
    EXPECT_FALSE(animator->GetBool(AbilityChange));

    animator->SetTrigger(AbilityChange);
    animator->ResetTrigger(AbilityChange);
    // Long enough for Jump to pass its exit time and the layer to return to Idle, as IsMoving is
    // never set here.
    scene.Run(2.0f);
    EXPECT_EQ(Describe(0), "Idle") << "a reset trigger starts nothing (AbilityIndex is still 1)";
}

TEST_F(ShippedCharacter, LayersOverrideTheirMaskWhereTheirClipsAnimate)
{
    const Quat leftDown = Math::Euler(0, 0, 75);
    const Quat rightDown = Math::Euler(0, 0, -75);
    const Quat rightHold = Math::Euler(0, -80, -20);
    scene.Run(0.1f);
    EXPECT_LT(Math::Angle(Local("clavicle_r/upperarm_r"), rightDown), 0.1f) << "an empty state shows the base layer";

    animator->SetInteger(Slot0ItemId, 3);
    scene.Run(0.5f);
    EXPECT_LT(Math::Angle(Local("clavicle_r/upperarm_r"), rightHold), 0.1f);
    EXPECT_LT(Math::Angle(Local("clavicle_l/upperarm_l"), leftDown), 0.1f) << "outside the slot's mask";

    animator->SetLayerWeight(1, 0.5f);
    scene.Run(0.1f);
    EXPECT_LT(Math::Angle(Local("clavicle_r/upperarm_r"), Math::Slerp(rightDown, rightHold, 0.5f)), 0.1f);

    // Halfway through the fade back to the empty state the base layer shows through again.
    animator->SetLayerWeight(1, 1.0f);
    // With the weight back at 1, the 0.5 expected below comes from the fade alone. Left at 0.5,
    // the hold would count for only 0.5 * 0.5 = 0.25.
    scene.Run(0.1f);
    animator->SetInteger(Slot0ItemId, 0);
    // Relies on 0.2 seconds being the middle of the asset's fade; another fade duration there
    // needs another run time here.
    scene.Run(0.2f);
    EXPECT_TRUE(animator->IsInTransition(1));
    EXPECT_LT(Math::Angle(Local("clavicle_r/upperarm_r"), Math::Slerp(rightDown, rightHold, 0.5f)), 0.1f);
}

} // namespace
