/*
 * Checks the easing curves at fixed points and then runs tweens to see when they write, finish,
 * stop and die. Each tween test hands the runner lambdas that write into local variables by
 * reference, moves time forward and reads those variables back. The early tests call Advance
 * directly with the same step for both arguments. The last one registers the runner with a World
 * and steps that instead, so time scale, delay and owner come into play.
 */
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Engine {
namespace {

TEST(Ease, EveryCurveKeepsItsEndsAndItsMidpoint)
{
    struct Case {
        Ease ease;
        // An "in" curve gives a power of one half, 0.5 squared = 0.25 for QuadIn, and its "out"
        // twin gives one minus that, 0.75. ExpoIn gives 2^-5 = 0.03125.
        float atHalf;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::QuadIn, 0.25f},     {Ease::QuadOut, 0.75f},     {Ease::QuadInOut, 0.5f},
        {Ease::CubicIn, 0.125f},   {Ease::CubicOut, 0.875f},   {Ease::CubicInOut, 0.5f},
        {Ease::QuartIn, 0.0625f},  {Ease::QuartOut, 0.9375f},  {Ease::QuartInOut, 0.5f},
        {Ease::ExpoIn, 0.03125f},  {Ease::ExpoOut, 0.96875f},  {Ease::ExpoInOut, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are compared exactly: a bare 2^(10(t-1)) would give about 0.001 at zero, not 0.
        EXPECT_EQ(EaseFactor(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseFactor(c.ease, 1.0f), 1.0f);
        // Input outside 0..1 is held to the nearer end, so overshooting time cannot push a value
        // past its target.
        EXPECT_EQ(EaseFactor(c.ease, -3.0f), 0.0f);
        EXPECT_EQ(EaseFactor(c.ease, 7.0f), 1.0f);
        EXPECT_NEAR(EaseFactor(c.ease, 0.5f), c.atHalf, 1e-5f);
    }
}

TEST(Tweens, FinishOnTheExactEndValueThenCompleteOnce)
{
    Tweens tweens;
    Vec3 position{0.0f};
    Color colour = Color::Black;
    int completions = 0;
    tweens.To(Vec3{0, 0, 0}, Vec3{0.1f, 2.7f, -3.3f}, 0.3f, [&](const Vec3& v) { position = v; },
              {.ease = Ease::ExpoOut, .onComplete = [&] { ++completions; }});
    tweens.To(Color::Black, Color{0.2f, 0.4f, 0.6f, 0.5f}, 0.25f, [&](const Color& c) { colour = c; });

    // A third of the way into 0.3 s, so the value must lie strictly between its ends.
    tweens.Advance(0.1f, 0.1f);
    EXPECT_GT(position.y, 0.0f);
    EXPECT_LT(position.y, 2.7f);
    // Ten more steps bring the total to about 0.43 s, past both durations. The steps left over
    // after the finish would expose a second completion.
    for (int i = 0; i < 10; ++i) tweens.Advance(1.0f / 30.0f, 1.0f / 30.0f);

    EXPECT_EQ(position, (Vec3{0.1f, 2.7f, -3.3f}));
    EXPECT_EQ(colour, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.RunningCount(), 0u);

    // Durations and delays of zero, below zero or not a number end on the next advance.
    for (const float bad : {0.0f, -1.0f, std::nanf("")}) {
        // The same bad number serves as duration and delay. NaN fails ordinary comparisons, so a
        // plain "elapsed >= duration" test would never finish.
        float v = 0.0f;
        bool done = false;
        tweens.To(0.0f, 4.0f, bad, [&](float x) { v = x; }, {.delay = bad, .onComplete = [&] { done = true; }});
        tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
        EXPECT_EQ(v, 4.0f) << bad;
        EXPECT_TRUE(done) << bad;
    }
}

TEST(Tweens, KillStopsWithoutCompletingAndCompleteJumpsToTheEnd)
{
    Tweens tweens;
    float a = 0.0f, b = 0.0f;
    int doneA = 0, doneB = 0;
    TweenHandle ha = tweens.To(0.0f, 10.0f, 1.0f, [&](float v) { a = v; },
                               {.ease = Ease::Linear, .onComplete = [&] { ++doneA; }});
    TweenHandle hb = tweens.To(0.0f, 10.0f, 1.0f, [&](float v) { b = v; }, {.onComplete = [&] { ++doneB; }});
    tweens.Advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);

    EXPECT_TRUE(tweens.Kill(ha));
    // Completing writes the end value and runs onComplete, whereas killing leaves the value at 5
    // and calls nothing.
    EXPECT_TRUE(tweens.Complete(hb));
    EXPECT_FALSE(tweens.IsRunning(ha));
    EXPECT_FALSE(tweens.Kill(ha));          // a stale handle stays harmless
    EXPECT_FALSE(tweens.Complete(hb));
    // Two seconds exceed both durations, so a tween still alive would move a or raise a count
    // again.
    tweens.Advance(2.0f, 2.0f);

    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(doneB, 1);

    // A new tween reusing the slot is not reachable through the old handle.
    TweenHandle hc = tweens.To(0.0f, 1.0f, 1.0f, [](float) {});
    EXPECT_FALSE(tweens.IsRunning(ha));
    EXPECT_TRUE(tweens.IsRunning(hc));
}

TEST(Tweens, CallbacksMayKillThemselvesAndStartOthers)
{
    Tweens tweens;
    // Declared before the lambda, which captures it by reference and needs the handle that To
    // returns. The v > 0 check ignores a call with the start value, when self may not be assigned
    // yet.
    TweenHandle self;
    int chained = 0;
    float follow = 0.0f;
    self = tweens.To(0.0f, 1.0f, 1.0f, [&](float v) {
        if (v > 0.0f) tweens.Kill(self);
    });
    tweens.To(0.0f, 1.0f, 0.1f, [](float) {}, {.onComplete = [&] {
        ++chained;
        tweens.To(0.0f, 4.0f, 0.1f, [&](float v) { follow = v; });
    }});
    tweens.Advance(0.2f, 0.2f);
    EXPECT_FALSE(tweens.IsRunning(self));
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(follow, 0.0f);                // started during the pass: moves from the next one
    tweens.Advance(0.2f, 0.2f);
    EXPECT_EQ(follow, 4.0f);
}

TEST(Tweens, GameTimeDelayAndOwner)
{
    Tweens tweens;   // systems outlive the world they are added to
    World world;
    world.AddSystem(tweens);
    SceneObject& holder = world.CreateObject("Holder");

    float scaled = 0.0f, unscaled = 0.0f, delayed = 0.0f, owned = 0.0f;
    tweens.To(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }, {.ease = Ease::Linear});
    tweens.To(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }, {.ease = Ease::Linear, .unscaledTime = true});
    tweens.To(0.0f, 1.0f, 1.0f, [&](float v) { delayed = v; }, {.ease = Ease::Linear, .delay = 0.5f});
    tweens.To(0.0f, 1.0f, 1.0f, [&](float v) { owned = v; }, {.ease = Ease::Linear, .owner = &holder});

    Time::SetTimeScale(0.0f);
    // With the scale at zero only the unscaled tween moves, by 0.25 of its one second.
    world.Step(0.25f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.25f, 1e-5f);
    Time::SetTimeScale(1.0f);
    // At normal scale this step takes the scaled tween to 0.25 and uses up half of the 0.5 s
    // delay.
    world.Step(0.25f);
    EXPECT_NEAR(scaled, 0.25f, 1e-5f);
    EXPECT_EQ(delayed, 0.0f);
    world.DestroyImmediate(holder);
    const float ownedBefore = owned;
    world.Step(0.25f);
    EXPECT_EQ(delayed, 0.0f);               // the delay just ran out
    world.Step(0.25f);
    EXPECT_NEAR(delayed, 0.25f, 1e-5f);
    EXPECT_EQ(owned, ownedBefore);
    // Four steps of 0.25 s make 1.0 s unscaled, which ends that tween. The scaled one is at 0.75
    // and the delayed one at 0.25, so these two remain.
    EXPECT_EQ(tweens.RunningCount(), 2u);   // the unscaled one has finished, the owned one died
}

} // namespace
} // namespace Engine
