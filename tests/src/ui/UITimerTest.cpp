/*
 * Steps game time in fixed frames and checks two text clocks: a plain countdown, and one that
 * round events start and stop. Both fixtures build a clock with its Text, give it a step of -1 and
 * an end value of 0, and hook up listeners that append to a log, so a test compares the order of
 * values and endings as well as the values. A test starts a count, lets Advance move the world,
 * then reads the log and the text. The log grows across counts, so tests clear it before a phase
 * they want to see alone.
 */
#include "UiTestSupport.h"

#include "src/game/RoundMode.h"
#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITimer.h"

#include <vector>

using namespace UI;
using Controller::Events;
using Controller::RoundEvents;
using Corekit::EventHandler;

namespace {

class TimerTest : public UiTest::UiFixture {
protected:
    TimerTest()
    {
        timer = &MakeWithText<UITimer>("Timer", &text);
        timer->changeStep = -1;
        timer->endValue = 0;
        timer->OnValueChanged.Add(UiTest::Listen(onValue));
        timer->OnEnd.Add(UiTest::Listen(onEnd));
    }

    Engine::Text* text = nullptr;
    UITimer* timer = nullptr;
    std::vector<std::string> log;
    // Listen takes the function by reference, so both listeners are members that last as long as
    // the test, not locals of the constructor.
    std::function<void(int)> onValue = [this](int v) { log.push_back("value " + std::to_string(v)); };
    std::function<void()> onEnd = [this] { log.push_back("end"); };
};

TEST_F(TimerTest, FormatsMinutesAndSecondsOfTheHourWithSignedTwoDigitFields)
{
    // Whole hours drop out: 3725 is 1 h 2 min 5 s and shows 02:05. Division truncates towards
    // zero, so -65 splits into -1 and -5, and each field carries its own sign in front of its two
    // digits.
    const struct {
        int value;
        const char* shown;
    } cases[] = {
        {0, "00:00"}, {9, "00:09"}, {90, "01:30"}, {600, "10:00"}, {3599, "59:59"},
        {3600, "00:00"}, {3725, "02:05"}, {-5, "00:-05"}, {-65, "-01:-05"}, {-3725, "-02:-05"},
    };
    for (const auto& c : cases) {
        timer->SetValue(c.value);
        EXPECT_EQ(timer->FormattedValue(), c.shown) << c.value;
        EXPECT_EQ(text->GetText(), c.shown) << c.value;
    }
}

TEST_F(TimerTest, CountsDownOncePerSecondOfGameTimeAndEndsExactlyAtTheEndValue)
{
    timer->StartTimer(90);
    EXPECT_EQ(text->GetText(), "01:30");   // shown at once
    EXPECT_TRUE(timer->IsRunning());
    // Seven frames of 0.125 s leave the first second unfinished; the eighth completes it. The log
    // then holds 89 alone, because the starting value 90 goes to the text but not to the
    // listeners.
    Advance(0.875);
    EXPECT_EQ(text->GetText(), "01:30");
    Advance(0.125);
    EXPECT_EQ(text->GetText(), "01:29");
    EXPECT_EQ(log, (std::vector<std::string>{"value 89"}));

    log.clear();
    timer->StartTimer(2);   // replaces the running count
    // Runs three seconds past the end, so a tick after "end" would show up in the log.
    Advance(5.0);
    EXPECT_EQ(log, (std::vector<std::string>{"value 1", "value 0", "end"}));
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(timer->Value(), 0);
}

TEST_F(TimerTest, AStepThatNeverMeetsTheEndValueRunsOn)
{
    // The count goes 2, 4, 6, 8 and steps over 5: only meeting the end value exactly ends it, not
    // passing it.
    timer->changeStep = 2;
    timer->endValue = 5;
    timer->StartTimer(0);
    Advance(4.0);
    EXPECT_EQ(timer->Value(), 8);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 0);
}

TEST_F(TimerTest, RestartingFromAnEndListenerLeavesExactlyOneCount)
{
    // Only the first end restarts the count; without this guard the second end would start it over
    // again.
    int restarts = 0;
    std::function<void()> restart = [&] {
        if (restarts++ == 0) {
            timer->StartTimer(3);
        }
    };
    timer->OnEnd.Add(UiTest::Listen(restart));
    timer->StartTimer(1);
    Advance(1.0);
    // The new count begins inside the old one's end call, so the old routine must finish without
    // stopping it or resetting its value.
    EXPECT_EQ(timer->Value(), 3);
    EXPECT_TRUE(timer->IsRunning());
    log.clear();
    Advance(3.0);
    // A leftover second count would add extra entries here.
    EXPECT_EQ(log, (std::vector<std::string>{"value 2", "value 1", "value 0", "end"}));
    EXPECT_EQ(timer->RunningRoutineCount(), 0);
}

TEST_F(TimerTest, PauseKeepsTheCountAndResumeTicksAtOnce)
{
    timer->StartTimer(5);
    Advance(1.0);
    timer->PauseTimer();
    EXPECT_FALSE(timer->IsRunning());
    Advance(3.0);
    EXPECT_EQ(timer->Value(), 4);
    // Resuming takes a step without waiting for a frame, 4 to 3, and the next step follows a full
    // second later.
    timer->ResumeTimer();
    EXPECT_EQ(timer->Value(), 3);
    Advance(1.0);
    EXPECT_EQ(timer->Value(), 2);

    timer->StopTimer();
    timer->ResumeTimer();   // a stopped count is gone
    EXPECT_FALSE(timer->IsRunning());
    timer->ResetTimer();
    EXPECT_EQ(text->GetText(), "00:00");
}

TEST_F(TimerTest, ATimerDestroyedWhileItsRoutineRunsOnAnotherHostStopsIt)
{
    Engine::SceneObject& hostObject = world.CreateObject("Host");
    Engine::Component& host = hostObject.AddComponent<Engine::Text>();
    // The routine now belongs to a component on another object, which outlives the timer, so the
    // timer itself has to stop it when destroyed.
    timer->RoutineHost = &host;
    timer->StartTimer(10);
    EXPECT_EQ(host.RunningRoutineCount(), 1);
    world.DestroyImmediate(timer->GetSceneObject());
    EXPECT_EQ(host.RunningRoutineCount(), 0);
    // Further frames would run any tick still aimed at the destroyed timer.
    Advance(2.0);
}

// The round clock, driven by the round events as the round mode raises them.
class RoundTimerTest : public UiTest::UiFixture {
protected:
    RoundTimerTest()
    {
        clock = &MakeWithText<UIRoundTimer>("RoundClock", &text);
        clock->changeStep = -1;
        clock->endValue = 0;
        clock->OnValueChanged.Add(UiTest::Listen(onValue));
        round->Time = 3;
        round->AfterRoundTime = 2;
        round->OnTimeEnded.Add(UiTest::Listen(onTimeEnded));
    }

    Engine::Text* text = nullptr;
    UIRoundTimer* clock = nullptr;
    std::shared_ptr<Game::Round> round = std::make_shared<Game::Round>();
    std::vector<std::string> log;
    std::function<void(int)> onValue = [this](int v) { log.push_back(std::to_string(v)); };
    // std::to_string prints a double with six decimals, hence "3.000000" in the expected logs.
    std::function<void()> onTimeEnded = [this] { log.push_back("time ended at " + std::to_string(world.GetTime().time)); };
};

TEST_F(RoundTimerTest, CountsTheRoundThenThePauseAndInvokesTheRoundsTimeEndedAfterTheLastValue)
{
    EventHandler::Execute(RoundEvents::OnRoundStarted, round);
    EXPECT_EQ(text->GetText(), "00:03");
    EXPECT_EQ(clock->CurrentRound(), round);
    Advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"2", "1", "0", "time ended at 3.000000"}));

    // The mode ends the round; the clock counts the pause of the round it remembered, even when
    // the event names another one.
    log.clear();
    // The log listener sits on the remembered round only, so the "time ended" entry below proves
    // which round was used: 3 s of round plus 2 s of pause gives 5.
    EventHandler::Execute(RoundEvents::OnRoundEnded, std::make_shared<Game::Round>());
    EXPECT_EQ(text->GetText(), "00:02");
    Advance(2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "0", "time ended at 5.000000"}));
    EXPECT_FALSE(clock->IsRunning());
}

TEST_F(RoundTimerTest, AnEliminationEndsTheRoundCountAndStartsThePause)
{
    EventHandler::Execute(RoundEvents::OnRoundStarted, round);
    Advance(1.0);
    EventHandler::Execute(RoundEvents::OnRoundEnded, round);
    Advance(1.0);
    // The 2 comes from the round count and the 1 from the pause, which started at 2. Had the round
    // count run on, it would have logged a 1 of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(text->GetText(), "00:01");
}

TEST_F(RoundTimerTest, MatchStartAndGameFinishStopTheClockAtZero)
{
    // Both events go through the same steps, and the second pass also shows that a stopped clock
    // can start again.
    for (const bool finished : {false, true}) {
        EventHandler::Execute(RoundEvents::OnRoundStarted, round);
        Advance(1.0);
        if (finished) {
            EventHandler::Execute(Events::OnGameFinished, Game::GameFinish::Win);
        } else {
            EventHandler::Execute(Events::OnMatchStarted);
        }
        EXPECT_FALSE(clock->IsRunning());
        EXPECT_EQ(text->GetText(), "00:00");
        log.clear();
        // Longer than the two seconds left in the round, so a count that survived would have
        // logged something.
        Advance(5.0);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(RoundTimerTest, ADestroyedClockHearsNoMoreRounds)
{
    world.DestroyImmediate(clock->GetSceneObject());
    EXPECT_EQ(EventHandler::ListenerCount(RoundEvents::OnRoundStarted), 0u);
    EXPECT_EQ(EventHandler::ListenerCount(Events::OnGameFinished), 0u);
    EventHandler::Execute(RoundEvents::OnRoundStarted, round);
    // Longer than the round's three seconds: neither a value nor a time-out may arrive.
    Advance(4.0);
    EXPECT_TRUE(log.empty());
}

} // namespace
