// Playback of in-code clips: interpolation, events, root motion, damped parameters, bad data.
#include "AnimationTestSupport.h"

#include "engine/animation/BlendSpace.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace Engine;
using namespace AnimTest;

namespace {

// Builds clips and controllers in code and checks what the runtime makes of them: sampled
// rotations, blend weights, events, root motion, damped floats and rejected data. The clip and
// blend-space tests call those functions directly. The animator tests put clips into the states of
// a one-layer controller and hand it to a rig in its own scene; running the rig advances time, and
// its listener records the events and moves that are checked afterwards. Clips and controller are
// complete before the rig is made, and triggers are set before the run that should react to them.
constexpr float Tick = 0.125f;   // exact in binary, so event times land on frame boundaries

using Rig = HipsCharacter;

TEST(AnimationClip, InterpolatesAsAuthored)
{
    // The clip lasts two seconds but its last keys sit at 1.0, which leaves a closing stretch from
    // 1.0 to 2.0. The Hips case at 1.5 lands halfway through it, between 90 and 0, so 45. At 2.5
    // the time wraps to 0.5 and gives 45 again on the way up.
    auto clip = MakeClip(2.0f, true);
    AddCurve(*clip, HumanBone::Head, {{0.0f, {0, 0, 0}}, {1.0f, {0, 270, 0}}}, RotationInterpolation::Linear);
    // Same keys as the Head curve, so only the mode differs. As a rotation 270 equals -90, and
    // half of the shorter arc is -45, written as 315 in the table.
    AddCurve(*clip, HumanBone::Neck, {{0.0f, {0, 0, 0}}, {1.0f, {0, 270, 0}}}, RotationInterpolation::Slerp);
    AddCurve(*clip, HumanBone::Spine, {{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}}, RotationInterpolation::Step);
    AddCurve(*clip, HumanBone::Hips, {{1.0f, {0, 90, 0}}, {0.0f, {0, 0, 0}}});   // unsorted on purpose
    struct Case {
        HumanBone bone;
        float time;
        float yaw;
    };
    const Case cases[] = {
        {HumanBone::Head, 0.5f, 135.0f},   // Euler angles themselves: the long way round
        {HumanBone::Neck, 0.5f, 315.0f},   // the shortest way: -45
        {HumanBone::Spine, 0.9f, 0.0f},
        {HumanBone::Spine, 1.0f, 90.0f},
        {HumanBone::Hips, 0.5f, 45.0f},    // sorted before use
        {HumanBone::Hips, 1.5f, 45.0f},    // a loop closes from the last key back to the first
        {HumanBone::Hips, 2.5f, 45.0f},    // and wraps
    };
    {
        Log::ScopedCapture capture;   // the unsorted curve is reported
        clip->Prepare();
    }
    for (const Case& c : cases) {
        Quat q;
        // Fatal, because q holds no sampled value when the call returns false and the angle below
        // would mean nothing.
        ASSERT_TRUE(clip->SampleRotation(c.bone, c.time, q));
        EXPECT_LT(Math::Angle(q, Math::Euler(0, c.yaw, 0)), 0.01f) << HumanBoneName(c.bone) << " at " << c.time;
    }
    Quat untouched = Math::Identity;
    EXPECT_FALSE(clip->SampleRotation(HumanBone::LeftFoot, 0.5f, untouched));
}

TEST(AnimationClip, SamplingManyBonesGivesEachBoneItsOwnSample)
{
    // Curves keyed at the same times find their keys together; one keyed apart and a one-key
    // curve must still get their own. Looping and clamped clips, times on keys and across a wrap.
    for (const bool loop : {true, false}) {
        auto clip = MakeClip(2.0f, loop);
        AddCurve(*clip, HumanBone::Head, {{0.0f, {0, 0, 0}}, {1.0f, {0, 270, 0}}}, RotationInterpolation::Linear);
        AddCurve(*clip, HumanBone::Neck, {{0.0f, {0, 0, 0}}, {1.0f, {10, 200, 0}}}, RotationInterpolation::Slerp);
        AddCurve(*clip, HumanBone::Spine, {{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}}, RotationInterpolation::Step);
        // Keyed at 0.25, 0.5 and 1.5 while the three curves above use 0 and 1, so a key position
        // found for those is wrong here. At 0.6 they are between their first and second keys, but
        // Chest is between its second and third.
        AddCurve(*clip, HumanBone::Chest, {{0.25f, {20, 0, 0}}, {0.5f, {0, 40, 0}}, {1.5f, {0, 0, 60}}});
        AddCurve(*clip, HumanBone::Hips, {{0.7f, {0, 30, 5}}});
        // Also asks for bones without a curve, so the returned mask has to be narrowed to the
        // animated ones.
        const HumanBoneMask all = ~HumanBoneMask{0};
        const HumanBoneMask some = MaskOf(HumanBone::Chest) | MaskOf(HumanBone::Neck) | MaskOf(HumanBone::LeftFoot);
        for (const float time : {0.0f, 0.1f, 0.25f, 0.6f, 1.0f, 1.5f, 1.9f, 2.0f, 2.3f, -0.5f}) {
            for (const HumanBoneMask mask : {all, some}) {
                std::array<Quat, HumanBoneCount> many{};
                const HumanBoneMask sampled = clip->SampleRotations(mask, time, many);
                EXPECT_EQ(sampled, mask & clip->GetAnimatedBones());
                for (std::size_t b = 0; b < HumanBoneCount; ++b) {
                    Quat one;
                    if ((sampled & (HumanBoneMask{1} << b)) == 0 || !clip->SampleRotation(static_cast<HumanBone>(b), time, one)) {
                        continue;
                    }
                    // Compares bytes, with no tolerance: the batch call must give exactly the bits
                    // of the single call. The same rotation with all signs flipped would fail, and
                    // so would 0.0 against -0.0.
                    EXPECT_EQ(std::memcmp(&one, &many[b], sizeof(Quat)), 0)
                        << HumanBoneName(static_cast<HumanBone>(b)) << " at " << time << (loop ? " looping" : "");
                }
            }
        }
    }
}

TEST(BlendSpace, WeightsFollowTheParameters)
{
    const float thresholds[] = {0.0f, 1.0f, 3.0f};
    float w1[3];
    // 2.0 lies halfway between the thresholds 1 and 3: (2 - 1) / (3 - 1) = 0.5.
    BlendSpace::Weights1D(thresholds, 2.0f, w1);
    EXPECT_FLOAT_EQ(w1[1], 0.5f);
    EXPECT_FLOAT_EQ(w1[2], 0.5f);
    BlendSpace::Weights1D(thresholds, -4.0f, w1);
    EXPECT_FLOAT_EQ(w1[0], 1.0f);

    // Centre, forward, back, left, right: a locomotion blend.
    const Vec2 positions[] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    struct Case {
        Vec2 p;
        int dominant;
        float dominantWeight;
    };
    // On a sample point that sample takes all the weight. The last case lies halfway between
    // centre and forward, so forward gets 0.5 and the others must make up the rest for the sum to
    // be 1.
    const Case cases[] = {{{0, 0}, 0, 1.0f}, {{0, 1}, 1, 1.0f}, {{1, 0}, 4, 1.0f}, {{0, 0.5f}, 1, 0.5f}};
    for (const Case& c : cases) {
        float w[5];
        BlendSpace::Weights2D(positions, c.p, w);
        float sum = 0.0f;
        for (float x : w) {
            EXPECT_GE(x, 0.0f);
            sum += x;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        EXPECT_NEAR(w[c.dominant], c.dominantWeight, 1e-4f) << c.p.x << "," << c.p.y;
    }
    float diagonal[5];
    // This point is as far from forward as from right, so entries 1 and 4 must match. Each has to
    // exceed 0.2, the share an even split over five samples would give.
    BlendSpace::Weights2D(positions, {0.5f, 0.5f}, diagonal);
    EXPECT_NEAR(diagonal[1], diagonal[4], 1e-5f);
    EXPECT_GT(diagonal[1], 0.2f);
}

TEST(AnimatorEvents, FireOnceWhenTheirTimeIsCrossed)
{
    AnimTest::Scene scene;
    auto loop = MakeClip(1.0f, true);
    AddCurve(*loop, HumanBone::Hips, {{0.0f, {0, 0, 0}}});
    AddEvent(*loop, 0.25f, "Quarter");
    AddEvent(*loop, 1.0f, "Wrap");   // the end of a loop is the start of the next cycle
    auto controller = OneLayer({ClipState("Loop", loop.get())});
    Rig rig(scene, *controller);

    // Two full cycles and one more frame. An event belongs to the frame whose end reaches it, so
    // Quarter is heard at exactly 0.25. The first frame also takes in its own start, which is why
    // Wrap, at the loop's seam, is already heard at 0.125.
    rig.Run(scene, 2.125f);
    using Heard = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(rig.listener->events,
              (Heard{{"Wrap", 0.125f}, {"Quarter", 0.25f}, {"Wrap", 1.0f}, {"Quarter", 1.25f}, {"Wrap", 2.0f}}));

    // One long update over several cycles still calls each event once.
    rig.listener->events.clear();
    AnimatorScratch scratch;
    // Goes from 2.125 to 5.125 in a single step. That passes Quarter at 2.25, 3.25 and 4.25 and
    // Wrap at 3, 4 and 5, yet each name may be heard once, not three times.
    rig.animator->Evaluate(3.0f, scratch);
    EXPECT_EQ(rig.listener->Count("Quarter"), 1);
    EXPECT_EQ(rig.listener->Count("Wrap"), 1);

    // Disabled receivers hear nothing.
    rig.listener->events.clear();
    rig.listener->SetEnabled(false);
    rig.Run(scene, 1.0f);
    EXPECT_TRUE(rig.listener->events.empty());
}

TEST(AnimatorEvents, OnceAtTheEndOfAClipThatDoesNotLoop)
{
    AnimTest::Scene scene;
    auto once = MakeClip(1.0f, false);
    AddCurve(*once, HumanBone::Hips, {{0.0f, {0, 0, 0}}});
    AddEvent(*once, 0.0f, "Start");
    AddEvent(*once, 1.0f, "End");
    auto controller = OneLayer({ClipState("Once", once.get())});
    Rig rig(scene, *controller);
    // Runs two seconds past the clip's end: resting on the last moment must not raise End again
    // every frame.
    rig.Run(scene, 3.0f);
    EXPECT_EQ(rig.listener->Count("Start"), 1);
    EXPECT_EQ(rig.listener->Count("End"), 1);
}

TEST(AnimatorEvents, ComeFromTheStateThatDominatesABlend)
{
    AnimTest::Scene scene;
    auto a = HipsPose(1.0f, true, 0.0f);
    auto b = HipsPose(1.0f, true, 90.0f);
    AddEvent(*a, 0.5f, "FromA");
    AddEvent(*b, 0.5f, "FromB");
    auto controller = OneLayer({ClipState("A", a.get()), ClipState("B", b.get())});
    AddTrigger(*controller, "Go");
    controller->m_Layers[0].m_States[0].m_Transitions.push_back(OnTrigger("B", "Go", 1.0f));
    Rig rig(scene, *controller);

    rig.animator->SetTrigger(Animator::StringToHash("Go"));
    rig.Run(scene, 1.0f);   // the blend starts after the first frame and lasts a second
    EXPECT_EQ(rig.listener->Count("FromA"), 1) << "A dominates the first half";
    // B crossed its event while A still led: it is owed, and arrives when B takes the lead
    // (B at 0.625 of a second, the sixth frame), not a cycle later or never.
    using Heard = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(rig.listener->events, (Heard{{"FromA", 0.5f}, {"FromB", 0.75f}}));
    // The blend ends at 1.125, before A could reach its event again at 1.5. B started at 0.125, so
    // it passes the event of its second cycle at 1.625.
    rig.Run(scene, 1.0f);
    EXPECT_EQ(rig.listener->Count("FromA"), 1);
    EXPECT_EQ(rig.listener->Count("FromB"), 2) << "once more in B's second cycle";
}

TEST(AnimatorEvents, AClipEnteredWithALongCrossFadeRaisesEachEventOnce)
{
    // A one-shot clip whose events lie inside the cross-fade that leads into it (a reload that
    // detaches the magazine early): none may be lost, and a silent layer raises none.
    auto idle = HipsPose(1.0f, true, 0.0f);
    auto reload = HipsPose(0.5f, false, 45.0f);
    AddEvent(*reload, 0.0f, "Begin");
    AddEvent(*reload, 0.125f, "Detach");
    AddEvent(*reload, 0.5f, "Done");
    auto controller = OneLayer({ClipState("Idle", idle.get()), ClipState("Reload", reload.get())});
    AddTrigger(*controller, "Reload");
    // The cross-fade lasts longer than the clip itself.
    controller->m_Layers[0].m_AnyStateTransitions.push_back(OnTrigger("Reload", "Reload", 0.75f));

    for (const float layerWeight : {1.0f, 0.0f}) {
        AnimTest::Scene scene;
        Rig rig(scene, *controller);
        rig.animator->SetLayerWeight(0, layerWeight);
        rig.animator->SetTrigger(Animator::StringToHash("Reload"));
        rig.Run(scene, 2.0f);
        const int expected = layerWeight > 0.0f ? 1 : 0;
        for (const char* name : {"Begin", "Detach", "Done"}) {
            EXPECT_EQ(rig.listener->Count(name), expected) << name << " at layer weight " << layerWeight;
        }
    }
}

TEST(AnimatorRootMotion, DeltaIsReportedAndAppliedAsAsked)
{
    auto walk = MakeClip(1.0f, true);
    AddCurve(*walk, HumanBone::Hips, {{0.0f, {0, 0, 0}}});
    AddRootKey(*walk, 0.0f, {0, 0, 0});
    AddRootKey(*walk, 1.0f, {0, 0, 2});
    auto controller = OneLayer({ClipState("Walk", walk.get())});

    struct Case {
        bool apply;
        bool receiver;
        bool moves;          // the animator moves its own transform
        bool calledBack;
    };
    // With root motion off nobody moves the object. With it on, an enabled receiver takes over the
    // move and the animator leaves the transform alone; without one the animator moves it itself.
    const Case cases[] = {{false, true, false, false}, {true, false, true, false}, {true, true, false, true}};
    for (const Case& c : cases) {
        AnimTest::Scene scene;
        Rig rig(scene, *controller);
        rig.object->GetTransform().SetRotation(Math::Euler(0, 90, 0));   // facing +x
        rig.animator->m_ApplyRootMotion = c.apply;
        rig.listener->SetEnabled(c.receiver);
        rig.Run(scene, 1.5f);   // twelve frames, across a loop wrap
        // Holds the last frame's step only, and is filled in even with root motion off. The clip
        // moves along z, and the object's turn of 90 degrees has to carry that over to x.
        const Vec3 step = rig.animator->GetDeltaPosition();
        EXPECT_NEAR(step.x, 0.25f, 1e-4f);
        EXPECT_NEAR(step.z, 0.0f, 1e-4f);
        // Two units per second make 0.25 a frame, and twelve frames make 3.0. If the frame that
        // wraps measured from 1.75 back to 0 instead of on to 2, the object would end at 1.0.
        EXPECT_NEAR(rig.object->GetTransform().GetPosition().x, c.moves ? 3.0f : 0.0f, 1e-3f);
        EXPECT_EQ(rig.listener->moves, c.calledBack ? 12 : 0);
    }
}

TEST(AnimatorParameters, DampedFloatsSettleWithoutOvershoot)
{
    AnimTest::Scene scene;
    auto pose = MakeClip(0.0f, true);
    auto controller = OneLayer({ClipState("Pose", pose.get())});
    AnimatorParameter speed;
    speed.m_Name = "Speed";
    controller->m_Parameters.push_back(speed);
    Rig rig(scene, *controller);
    const int id = Animator::StringToHash("Speed");

    float previousSettle = 0.0f;
    for (float damp : {0.05f, 0.1f, 0.3f}) {
        rig.animator->SetFloat(id, 0.0f);
        float value = 0.0f;
        // -1 means not settled yet, and only the first value above 0.9 replaces it. A run that
        // never gets there fails the comparison with previousSettle.
        float settle = -1.0f;
        for (int i = 1; i <= 100; ++i) {
            rig.animator->SetFloat(id, 1.0f, damp, 0.02f);
            const float next = rig.animator->GetFloat(id);
            // Each value must lie between the one before it and the target, which rules out a dip
            // as well as an overshoot.
            EXPECT_GE(next, value);
            EXPECT_LE(next, 1.0f);
            value = next;
            if (settle < 0.0f && value > 0.9f) {
                settle = i * 0.02f;
            }
        }
        EXPECT_GT(value, 0.99f) << damp;
        EXPECT_GT(settle, previousSettle) << "a longer damping time settles later";
        previousSettle = settle;
    }
    rig.animator->SetFloat(id, -2.0f);
    EXPECT_EQ(rig.animator->GetFloat(id), -2.0f) << "an undamped set is exact";
}

TEST(AnimatorController, BadDataIsReportedAndLeftOut)
{
    auto clip = MakeClip(1.0f, true);
    auto controller = OneLayer({ClipState("A", clip.get()), ClipState("B", clip.get())});
    AnimatorParameter flag;
    flag.m_Name = "Flag";
    flag.m_Type = AnimatorParameterType::Bool;
    controller->m_Parameters.push_back(flag);
    AnimatorLayer& layer = controller->m_Layers[0];
    layer.m_DefaultState = "Nowhere";
    // Builds a transition with exactly one condition, so each bad one below is wrong in a single
    // way: its destination, its parameter or its mode.
    auto transition = [](std::string to, std::string parameter, AnimatorConditionMode mode) {
        AnimatorTransition t;
        t.m_Destination = std::move(to);
        AnimatorCondition c;
        c.m_Parameter = std::move(parameter);
        c.m_Mode = mode;
        t.m_Conditions.push_back(c);
        return t;
    };
    layer.m_States[0].m_Transitions.push_back(transition("Missing", "Flag", AnimatorConditionMode::If));
    layer.m_States[0].m_Transitions.push_back(transition("B", "Unknown", AnimatorConditionMode::If));
    layer.m_States[0].m_Transitions.push_back(transition("B", "Flag", AnimatorConditionMode::Greater));
    layer.m_States[0].m_Transitions.push_back(transition("B", "Flag", AnimatorConditionMode::If));   // the good one

    Log::ScopedCapture capture;
    std::vector<std::string> problems;
    controller->Validate(problems);
    ASSERT_EQ(problems.size(), 4u);
    for (const char* words : {"unknown default state 'Nowhere'", "unknown destination state 'Missing'",
                              "unknown parameter 'Unknown'", "cannot test the Bool parameter 'Flag'"}) {
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(words) != std::string::npos; }))
            << words;
    }

    AnimTest::Scene scene;
    Rig rig(scene, *controller);
    rig.animator->SetBool(Animator::StringToHash("Flag"), true);
    // The refused call must also leave Flag true, or the one valid transition could not fire in
    // the run below.
    EXPECT_FALSE(rig.animator->SetFloat(Animator::StringToHash("Flag"), 1.0f)) << "wrong type";
    EXPECT_FALSE(rig.animator->SetBool(Animator::StringToHash("Nope"), true));
    EXPECT_FALSE(rig.animator->SetBool(Animator::StringToHash("Nope"), true));
    rig.Run(scene, 0.25f);
    EXPECT_EQ(rig.animator->GetCurrentStateHash(0), Animator::StringToHash("B")) << "the valid transition still works";
    EXPECT_EQ(capture.Count("no parameter with hash"), 1u) << "an unknown parameter is reported once";
}

} // namespace
