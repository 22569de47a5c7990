/*
 * Drives coroutines that belong to a component, and the frame loop that resumes them. StartRoutine
 * runs a coroutine up to its first wait and returns a handle; later calls to World::Step carry it
 * on. Routines write into the log of their Host, so the order of entries is the order of
 * resumption. Other tests end a routine from outside and read a flag set by a destructor in its
 * body, or compare bytes held across a wait. The FrameLoop tests use no routines and read clocks
 * and physics step counts after Step.
 */
#include "engine/core/World.h"
#include "engine/diagnostics/AllocCounter.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Overrides no hook, so whatever appears in its log was put there by a routine and not by the
// component's own updates.
class Host : public Component {
public:
    std::vector<std::string> log;
};

// Waits in these tests are chosen to end between two multiples of this, such as 0.15 or 0.25, so
// float rounding of the summed time cannot move a resume to another frame.
constexpr float Frame = 0.1f;   // also the physics accumulator's view of the frame

Routine Steps(Host& h)
{
    h.log.push_back("first");
    co_await NextFrame();
    h.log.push_back("second");
    // Counts from the moment this line is reached, not from the routine's start: resumed at t=0.1,
    // it is due at 0.35 and so ends in the step that reaches 0.4.
    co_await WaitSeconds(0.25f);
    h.log.push_back("after wait");
}

Routine Child(Host& h)
{
    h.log.push_back("child start");
    co_await NextFrame();
    h.log.push_back("child end");
}

Routine Parent(Host& h)
{
    h.log.push_back("parent start");
    // The child runs to its own first wait inside StartRoutine, before the parent suspends, which
    // is why "child start" is logged without any Step. The parent then waits on the returned
    // handle.
    co_await StartRoutine(h, Child(h));
    h.log.push_back("parent after child");
}

// Makes the destruction of a coroutine's locals visible from outside. The flag it points to must
// outlive the coroutine frame that holds the guard.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

// Never finishes by itself, so its guard fires only when something else destroys the suspended
// frame. If the body never begins, the guard is never built and the flag stays false.
Routine Forever(bool* destroyed)
{
    Guard g{destroyed};
    for (;;) co_await NextFrame();
}

// Fills its locals with its mark, waits a frame, and counts the bytes that no longer carry it.
template <std::size_t Bytes>
Routine Marked(unsigned char mark, int* spoiled)
{
    // Used on both sides of the wait, so the array has to be kept in the coroutine frame; Bytes
    // therefore sets a lower bound on the size of the frame.
    std::array<unsigned char, Bytes> locals;
    locals.fill(mark);
    co_await NextFrame();
    *spoiled += static_cast<int>(std::ranges::count_if(locals, [mark](unsigned char b) { return b != mark; }));
}

} // namespace

TEST(Routines, FirstStepRunsAtOnceAndWaitsAreFrameAndTimeBased)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    RoutineHandle r = StartRoutine(h, Steps(h));
    EXPECT_EQ(h.log, std::vector<std::string>{"first"});
    EXPECT_TRUE(r.IsRunning());
    world.Step(Frame);   // t=0.1
    EXPECT_EQ(h.log.back(), "second");
    world.Step(Frame);   // t=0.2
    world.Step(Frame);   // t=0.3 < 0.35
    EXPECT_EQ(h.log.back(), "second");
    world.Step(Frame);   // t=0.4
    EXPECT_EQ(h.log.back(), "after wait");
    EXPECT_FALSE(r.IsRunning());
}

TEST(Routines, WaitSecondsFollowsGameTimeAndUnscaledDoesNot)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    // Takes the host as a parameter instead of capturing it: parameters are kept in the coroutine
    // frame, whereas captures stay in the lambda object, which the coroutine does not keep alive.
    auto scaled = [](Host& host) -> Routine {
        co_await WaitSeconds(0.15f);
        host.log.push_back("scaled");
    };
    auto unscaled = [](Host& host) -> Routine {
        co_await WaitUnscaledSeconds(0.15f);
        host.log.push_back("unscaled");
    };
    StartRoutine(h, scaled(h));
    StartRoutine(h, unscaled(h));
    // Two steps at scale 0 bring unscaled time to 0.2, past 0.15, while game time stands still.
    // The two steps at scale 1 that follow then bring the scaled wait from 0 to 0.2.
    Time::SetTimeScale(0.0f);
    world.Step(Frame);
    world.Step(Frame);
    EXPECT_EQ(h.log, std::vector<std::string>{"unscaled"});
    EXPECT_EQ(world.GetTime().physicsStepsThisFrame, 0);   // time scale 0 stops physics
    Time::SetTimeScale(1.0f);
    world.Step(Frame);
    world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"unscaled", "scaled"}));
}

TEST(Routines, AWaitOfNaNSecondsEndsNextFrameAndAnInfiniteOneNever)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    auto wait = [](Host& host, float seconds, bool unscaled) -> Routine {
        if (unscaled) {
            co_await WaitUnscaledSeconds(seconds);
        } else {
            co_await WaitSeconds(seconds);
        }
        // The text shows both the length and the clock of the wait, so the two NaN routines leave
        // different entries.
        host.log.push_back(std::to_string(seconds) + (unscaled ? " unscaled" : ""));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    StartRoutine(h, wait(h, nan, false));
    StartRoutine(h, wait(h, nan, true));
    RoutineHandle forever = StartRoutine(h, wait(h, inf, false));
    world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"nan", "nan unscaled"}));
    // Adds 10 seconds of game time; the infinite wait must still be pending and the log must still
    // hold just the two NaN entries.
    for (int i = 0; i < 100; ++i) world.Step(Frame);
    EXPECT_TRUE(forever.IsRunning());
    EXPECT_EQ(h.log.size(), 2u);
}

TEST(Routines, EveryRoutineAwaitingTheSameOneResumesAndAReusedSlotWakesNoStranger)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    auto sleeper = [](Host& host, float seconds, const char* name) -> Routine {
        co_await WaitSeconds(seconds);
        host.log.push_back(name);
    };
    auto awaiting = [](Host& host, RoutineHandle awaited, const char* name) -> Routine {
        co_await awaited;
        host.log.push_back(name);
    };
    RoutineHandle child = StartRoutine(h, sleeper(h, 0.25f, "child"));
    StartRoutine(h, awaiting(h, child, "first waiter"));
    StartRoutine(h, awaiting(h, child, "second waiter"));
    RoutineHandle doomed = StartRoutine(h, awaiting(h, child, "stopped waiter"));
    // Started before the stop below, as otherwise this routine could take the freed slot that the
    // stranger is meant to get.
    RoutineHandle other = StartRoutine(h, sleeper(h, 1.0f, "other"));
    // The stopped waiter's slot goes to a routine that awaits something else entirely.
    StopRoutine(doomed);
    RoutineHandle stranger = StartRoutine(h, awaiting(h, other, "stranger"));
    // The rest proves nothing unless the slot really was reused: a wake-up that went by slot
    // number alone would resume the stranger when the child ends, at 0.3, instead of when the
    // other one ends.
    ASSERT_EQ(stranger.slot, doomed.slot);

    for (int i = 0; i < 3; ++i) world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"child", "first waiter", "second waiter"}));
    for (int i = 0; i < 8; ++i) world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"child", "first waiter", "second waiter", "other", "stranger"}));
}

// The child's end and the parent's continuation fall in the same Step, so awaiting a routine costs
// the parent no extra frame.
TEST(Routines, AwaitingAnotherRoutineResumesWhenItEnds)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    StartRoutine(h, Parent(h));
    EXPECT_EQ(h.log, (std::vector<std::string>{"parent start", "child start"}));
    world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
}

TEST(Routines, WaitUntilAndEndOfFrame)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    bool ready = false;
    auto waiting = [](Host& host, bool& flag) -> Routine {
        // The predicate refers to the test's own variable through the parameter, so setting it
        // between two steps is seen by the next check. The end-of-frame wait then finishes within
        // that same Step, giving both entries at once.
        co_await WaitUntil([&flag] { return flag; });
        host.log.push_back("ready");
        co_await EndOfFrame();
        host.log.push_back("end of frame");
    };
    StartRoutine(h, waiting(h, ready));
    world.Step(Frame);
    EXPECT_TRUE(h.log.empty());
    ready = true;
    world.Step(Frame);
    EXPECT_EQ(h.log, (std::vector<std::string>{"ready", "end of frame"}));
}

TEST(Routines, DisablingOrDestroyingTheHostEndsItsRoutines)
{
    struct Case {
        const char* name;
        void (*act)(World&, Host&);
    };
    const Case cases[] = {
        {"disable component", [](World&, Host& h) { h.SetEnabled(false); }},
        {"deactivate object", [](World&, Host& h) { h.GetSceneObject().SetActive(false); }},
        {"destroy object", [](World& w, Host& h) { w.Destroy(h.GetSceneObject()); }},
        {"stop all", [](World&, Host& h) { StopAllRoutines(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Host& h = world.CreateObject("H").AddComponent<Host>();
        bool destroyed = false;
        RoutineHandle r = StartRoutine(h, Forever(&destroyed));
        world.Step(Frame);
        EXPECT_TRUE(r.IsRunning());
        c.act(world, h);
        // Destroy takes effect only at the end of a frame, so every case gets one more step before
        // the checks. The host may be gone afterwards; only the handle and the flag are read.
        world.Step(Frame);
        EXPECT_FALSE(r.IsRunning());
        EXPECT_TRUE(destroyed);   // the routine's locals were destroyed
    }
}

TEST(Routines, StartingOnAnInactiveHostIsRefused)
{
    World world;
    SceneObject& o = world.CreateObject("H");
    Host& h = o.AddComponent<Host>();
    o.SetActive(false);
    bool destroyed = false;
    // Capturing has to begin before StartRoutine, because the refusal is logged during that call
    // and the routine is not tried again later.
    Log::ScopedCapture log;
    RoutineHandle r = StartRoutine(h, Forever(&destroyed));
    EXPECT_FALSE(r.IsRunning());
    EXPECT_FALSE(destroyed);   // its body never began
    EXPECT_TRUE(log.Contains("component 'H' is inactive"));
}

// Ended frames are kept by size for the next routines: frames of every size live side by side
// without overlapping, and a second wave of the same routines allocates nothing.
TEST(Routines, EndedFramesAreReusedWithoutSharingMemory)
{
    World world;
    Host& h = world.CreateObject("H").AddComponent<Host>();
    int spoiled = 0;
    // Gives five routines neighbouring marks, 1 to 5 in the first wave and 11 to 15 in the second,
    // so a byte written by any other routine differs from the expected one. The Step ends them
    // all, which frees their frames for the next wave.
    auto wave = [&](unsigned char first) {
        StartRoutine(h, Marked<8>(first, &spoiled));
        StartRoutine(h, Marked<8>(first + 1, &spoiled));      // two of one size at once
        StartRoutine(h, Marked<200>(first + 2, &spoiled));
        StartRoutine(h, Marked<3000>(first + 3, &spoiled));
        StartRoutine(h, Marked<6000>(first + 4, &spoiled));   // past the kept sizes
        world.Step(Frame);
    };
    wave(1);
    // Read after the first wave, so that the allocations which first fill the store of kept frames
    // are not counted.
    const std::uint64_t before = AllocCounter::Count();
    wave(11);
    const std::uint64_t allocated = AllocCounter::Count() - before;
    EXPECT_EQ(spoiled, 0);
    EXPECT_LE(allocated, 1u);   // only the frame too large to keep
}

TEST(FrameLoop, FixedStepsFromTheAccumulatorAndTheDeltaCap)
{
    World world;
    world.Step(0.05f);   // 2 steps, 0.01 left
    EXPECT_EQ(world.GetTime().physicsStepsThisFrame, 2);
    world.Step(0.01f);   // 0.02 accumulated
    EXPECT_EQ(world.GetTime().physicsStepsThisFrame, 1);
    // A third of a second holds 16 whole steps of 0.02, with about 0.013 left over. The unscaled
    // delta still reports the full 5 seconds, so the cap shows only in the scaled one.
    world.Step(5.0f);    // capped at 1/3 s
    EXPECT_FLOAT_EQ(world.GetTime().deltaTime, 1.0f / 3.0f);
    EXPECT_EQ(world.GetTime().physicsStepsThisFrame, 16);
    EXPECT_FLOAT_EQ(world.GetTime().unscaledDeltaTime, 5.0f);
    EXPECT_EQ(world.GetTime().frameCount, 3u);
}

// A broken clock reading or time scale must neither poison the clocks nor hang the physics loop.
TEST(FrameLoop, NonsenseDeltasAndTimeScalesAreTamed)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float delta;
        float scale;
        float expectedDelta;   // scaled frame delta
    };
    const Case cases[] = {
        {"NaN delta", nan, 1.0f, 0.0f},
        {"infinite delta", inf, 1.0f, 0.0f},
        {"negative delta", -1.0f, 1.0f, 0.0f},
        {"NaN scale", 0.1f, nan, 0.0f},
        {"negative scale", 0.1f, -2.0f, 0.0f},
        {"infinite scale", 0.1f, inf, 0.1f * TimeState::MaxTimeScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Time::SetTimeScale(c.scale);
        world.Step(c.delta);
        const TimeState& t = world.GetTime();
        EXPECT_NEAR(t.deltaTime, c.expectedDelta, 1e-4f);
        EXPECT_TRUE(std::isfinite(t.time) && std::isfinite(t.unscaledTime) && std::isfinite(t.smoothDeltaTime));
        // Rounds because the float quotient may land just under a whole number, where a plain cast
        // would lose a step. An expected delta of 0 gives no steps.
        EXPECT_EQ(t.physicsStepsThisFrame, static_cast<int>(std::lround(c.expectedDelta / t.fixedDeltaTime)));
    }
}
