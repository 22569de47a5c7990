/*
 * Drives the scheduler's static functions against a stepped game world: a test schedules
 * callbacks, advances game time with Step or StepUntil, then checks what ran, in which order, and
 * what is still pending. Labelled callbacks write to a journal kept by the fixture, so order can
 * be compared as a list of strings. The scheduler is shared state behind static functions, so the
 * table-driven test resets it before every case. Where an error message is expected, a log capture
 * must be open before the call that logs.
 */
#include "CoreTestSupport.h"

#include "src/core/Scheduler.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corekit;
using namespace CoreTest;

namespace {

class Timed : public Engine::Component {
public:
    int fired = 0;
    void OnFire() { ++fired; }
};

class CoreScheduler : public CoreFixture {
public:
    std::vector<std::string> journal;
    // The action keeps its own copy of the label but only a pointer to the fixture, so it must not
    // run after the fixture is gone.
    Action Note(std::string label)
    {
        return [this, label = std::move(label)] { journal.push_back(label); };
    }
};

// Compared with == below, so it has to match the logged text character for character. The list of
// actions that follows it in the log is appended by the test.
constexpr const char* NotPendingText =
    "[Corekit.Scheduler] You are trying to remove a scheduled event, \n"
    " but there is no such scheduled event (already removed? forgot to make it null?).\n"
    " Invocation actions of the scheduled event:";

} // namespace

TEST_F(CoreScheduler, ZeroDelayRunsAtOnceAndNullCallbacksAreRefused)
{
    int calls = 0;
    // A zero delay runs the callback inside Schedule itself: calls is already 1 when it returns,
    // no event is stored and the handle is null.
    const ScheduledEvent now = Scheduler::Schedule(0.0f, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(now.IsNull());
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);

    // Null can arrive as nullptr, as an empty delegate or as a null function pointer. The cast in
    // the third call is needed to give the null that pointer type.
    EXPECT_TRUE(Scheduler::Schedule(1.0f, nullptr).IsNull());
    EXPECT_TRUE(Scheduler::Schedule(1.0f, Delegate<>()).IsNull());
    EXPECT_TRUE(Scheduler::Schedule(1.0f, static_cast<void (*)()>(nullptr)).IsNull());
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);

    // At game time 0 a SkipFrame is due in the first frame (whose game time is above 0).
    ASSERT_EQ(world.GetTime().time, 0.0);
    const ScheduledEvent skip = Scheduler::SkipFrame([&calls] { ++calls; });
    EXPECT_TRUE(skip.IsPending());
    world.Step(Frame);
    EXPECT_EQ(calls, 2);

    // The first use made the component, kept across scene loads.
    Scheduler* scheduler = Scheduler::Instance();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->GetSceneObject().GetName(), "[Corekit] Scheduler");
    EXPECT_TRUE(scheduler->GetSceneObject().IsKeptAcrossSceneLoads());
}

TEST_F(CoreScheduler, AnEventRunsAtTheFirstPassAtOrAfterItsEndTime)
{
    StepUntil(10.0);
    ASSERT_DOUBLE_EQ(world.GetTime().time, 10.0);
    // 10.0 + 1.5 = 11.5. The times here are multiples of a quarter, which binary floating point
    // holds exactly, so the last step lands on the end time itself and shows that reaching it is
    // enough.
    const ScheduledEvent e = Scheduler::Schedule(1.5f, Note("f"));
    EXPECT_DOUBLE_EQ(e.EndTime(), 11.5);
    EXPECT_TRUE(e.IsPending());

    StepUntil(11.25);
    EXPECT_TRUE(journal.empty());
    world.Step(0.25f);   // 11.5
    EXPECT_EQ(journal, (std::vector<std::string>{"f"}));
    EXPECT_FALSE(e.IsPending());
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(CoreScheduler, ProgressAndRemainingTimeFollowGameTime)
{
    world.Step(0.25f);
    // Scheduled at 0.25 with a delay of 2, so it ends at 2.25. At 1.25 one of the two seconds has
    // passed: progress 0.5, remaining 1.0.
    const ScheduledEvent e = Scheduler::Schedule(2.0f, Note("f"));
    EXPECT_FLOAT_EQ(e.GetProgress(), 0.0f);
    StepUntil(1.25);
    EXPECT_FLOAT_EQ(e.GetProgress(), 0.5f);
    EXPECT_FLOAT_EQ(e.GetRemainingTime(), 1.0f);
    StepUntil(2.25);
    EXPECT_FLOAT_EQ(e.GetProgress(), 1.0f);   // due (and run): the handle still answers
    EXPECT_FLOAT_EQ(e.GetRemainingTime(), 0.0f);
    StepUntil(2.75);
    EXPECT_FLOAT_EQ(e.GetRemainingTime(), 0.0f);   // past: never negative
    EXPECT_FLOAT_EQ(e.GetProgress(), 1.0f);

    // With the time scale at 0 game time stands still and nothing becomes due.
    const ScheduledEvent frozen = Scheduler::Schedule(0.5f, Note("frozen"));
    Engine::Time::SetTimeScale(0.0f);
    for (int i = 0; i < 20; ++i) {
        world.Step(0.25f);
    }
    EXPECT_TRUE(frozen.IsPending());
    EXPECT_FLOAT_EQ(frozen.GetProgress(), 0.0f);
    // Game time has to move again before 3.25 can be reached.
    Engine::Time::SetTimeScale(1.0f);
    StepUntil(3.25);
    EXPECT_FALSE(frozen.IsPending());
}

TEST_F(CoreScheduler, ThePassWalksByPositionAsDocumented)
{
    struct Case {
        const char* what;
        // Receives the fixture as an argument, so the lambdas in the table capture nothing and
        // reach the journal and Note through t.
        std::function<void(CoreScheduler&)> setup;
        std::vector<std::string> firstPass;
        std::vector<std::string> secondPass;
    };
    const Case cases[] = {
        {"two due events run in scheduling order",
         [](CoreScheduler& t) {
             // A negative delay gives an event that is already due but still waits for the pass,
             // unlike a zero delay, which runs at once.
             Scheduler::Schedule(-1.0f, t.Note("A"));
             Scheduler::Schedule(0.1f, t.Note("B"));
         },
         {"A", "B"}, {}},
        {"not-yet-due events are passed over",
         [](CoreScheduler& t) {
             Scheduler::Schedule(5.0f, t.Note("late"));
             Scheduler::Schedule(0.1f, t.Note("B"));
         },
         {"B"}, {}},
        {"a SkipFrame from a callback runs in the same pass; the event that moved up waits",
         [](CoreScheduler& t) {
             // B is due as well and was scheduled before C, yet it runs only in the second pass.
             Scheduler::Schedule(0.1f, [&t] {
                 t.journal.push_back("A");
                 Scheduler::SkipFrame(t.Note("C"));
             });
             Scheduler::Schedule(0.1f, t.Note("B"));
         },
         {"A", "C"}, {"B"}},
        {"a callback cancelling a later event",
         [](CoreScheduler& t) {
             // The first callback needs the handle of an event that does not exist yet, so it
             // captures a shared slot that is filled two statements later, before any pass. The
             // slot is shared because setup has returned by the time the callback runs.
             auto b = std::make_shared<ScheduledEvent>();
             Scheduler::Schedule(0.1f, [&t, b] {
                 t.journal.push_back("A");
                 Scheduler::Cancel(*b);
             });
             *b = Scheduler::Schedule(0.1f, t.Note("B"));
             Scheduler::Schedule(0.1f, t.Note("C"));
         },
         {"A", "C"}, {}},
        {"a callback cancelling an earlier event: the walk steps back over the gap",
         [](CoreScheduler& t) {
             // Sits in front of the others and is not due in either pass. Its removal shifts the
             // events behind it, and B and C must still run exactly once each.
             auto late = std::make_shared<ScheduledEvent>(Scheduler::Schedule(5.0f, t.Note("late")));
             Scheduler::Schedule(0.1f, [&t, late] {
                 t.journal.push_back("A");
                 Scheduler::Cancel(*late);
             });
             Scheduler::Schedule(0.1f, t.Note("B"));
             Scheduler::Schedule(0.1f, t.Note("C"));
         },
         {"A", "B", "C"}, {}},
        {"a callback clearing the scheduler",
         [](CoreScheduler& t) {
             // B is due in the same pass but is dropped with everything else, so the second pass
             // stays empty too.
             Scheduler::Schedule(0.1f, [&t] {
                 t.journal.push_back("A");
                 Scheduler::Clear();
             });
             Scheduler::Schedule(0.1f, t.Note("B"));
         },
         {"A"}, {}},
    };
    Engine::Log::ScopedCapture capture;   // the clearing case logs its own removal
    for (const Case& c : cases) {
        // Without the reset, an undue event such as "late" would be carried into the next case.
        Scheduler::DomainReset();
        journal.clear();
        world.Step(0.25f);   // game time > 0, so SkipFrame events are due at once
        c.setup(*this);
        // The 0.25 step is longer than the 0.1 delays, so those events are due in this pass.
        world.Step(0.25f);   // the scheduler made by setup starts and runs its first pass
        EXPECT_EQ(journal, c.firstPass) << c.what;
        journal.clear();
        // Catches an event that runs a second time or one pass late.
        world.Step(0.25f);
        EXPECT_EQ(journal, c.secondPass) << c.what;
    }
}

TEST_F(CoreScheduler, CancelAndRemoveOfEventsThatAreNotPending)
{
    Engine::Log::ScopedCapture capture;
    Scheduler::Cancel(ScheduledEvent{});   // null: nothing, not even a message
    EXPECT_TRUE(capture.Entries().empty());

    Engine::SceneObject& holder = world.CreateObject("Holder");
    auto& timed = holder.AddComponent<Timed>();
    const ScheduledEvent e = Scheduler::Schedule(1.0f, Bind<&Timed::OnFire>(&timed));
    // A second event, so that the count would show it if the repeated Cancel removed the wrong
    // one.
    Scheduler::Schedule(1.0f, Note("other"));
    Scheduler::Cancel(e);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 1);
    EXPECT_TRUE(capture.Entries().empty());

    Scheduler::Cancel(e);   // twice: one error, list unchanged
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 1);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Error);
    EXPECT_EQ(capture.Entries()[0].message,
              std::string(NotPendingText) + "\n Holder (Component) - &{anonymous}::Timed::OnFire");

    capture.Clear();
    // Remove, unlike Cancel, logs for a null handle as well, and says that there are no actions to
    // list.
    Scheduler::Remove(ScheduledEvent{});
    EXPECT_EQ(capture.Entries().at(0).message, std::string(NotPendingText) + "\n no invocation actions.");
}

TEST_F(CoreScheduler, ACallbackCancellingItsOwnEventLogsOnce)
{
    Engine::Log::ScopedCapture capture;
    world.Step(0.25f);
    // The callback needs its own handle, which exists only once Schedule has returned, hence the
    // shared slot. The event is then removed both by Cancel and by the pass that ran it; only one
    // of the two finds it, and the other logs.
    auto self = std::make_shared<ScheduledEvent>();
    *self = Scheduler::Schedule(0.1f, [self] { Scheduler::Cancel(*self); });
    StepUntil(1.0);
    EXPECT_EQ(capture.Count("You are trying to remove a scheduled event"), 1u);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(CoreScheduler, AFailingCallbackPropagatesAndStaysPending)
{
    world.Step(0.25f);
    int attempts = 0;
    const ScheduledEvent e = Scheduler::Schedule(-1.0f, [&attempts] {
        if (++attempts == 1) {
            throw std::runtime_error("callback failed");
        }
    });
    // The delay of -1 makes the event due at the current game time, so the pass can be run
    // directly, without a step, and the exception reaches this check.
    EXPECT_THROW(Scheduler::RunPass(), std::runtime_error);
    EXPECT_TRUE(e.IsPending());
    Scheduler::RunPass();   // examined again: runs and goes
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(e.IsPending());
}

TEST_F(CoreScheduler, CallablesAreDestroyedAfterTheyRunAndBoundComponentsMayDie)
{
    world.Step(0.25f);
    auto token = std::make_shared<int>(0);
    Scheduler::Schedule(0.1f, [token] { ++*token; });
    // One owner is the local variable, the other the copy inside the pending callback. The count
    // falling back to 1 below proves that the callable was destroyed, not merely skipped.
    EXPECT_EQ(token.use_count(), 2);

    Engine::SceneObject& holder = world.CreateObject("Holder");
    auto& timed = holder.AddComponent<Timed>();
    Scheduler::Schedule(0.1f, Bind<&Timed::OnFire>(&timed));
    // From here on timed refers to a destroyed component and must not be used; the final count of
    // 0 shows that its event is gone.
    world.DestroyImmediate(holder);   // its pending call must not reach freed memory

    StepUntil(1.0);
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(CoreScheduler, ClearDestroysTheComponentAndANewOneTakesOver)
{
    world.Step(0.25f);
    Scheduler::Schedule(0.1f, Note("dropped"));
    Scheduler* first = Scheduler::Instance();
    // Reads null once the component is destroyed. The raw pointer is afterwards only compared as
    // an address, never followed.
    const Engine::Ref<Scheduler> ref(first);
    Scheduler::Clear();
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
    Scheduler::Schedule(0.1f, Note("kept"));
    EXPECT_NE(Scheduler::Instance(), first);
    StepUntil(1.0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal, (std::vector<std::string>{"kept"}));   // run once, by the new component only
}
