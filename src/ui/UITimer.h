#pragma once
// UITimer: a whole-second counter shown as "mm:ss"; the base of the round clock.
//
//   timer.changeStep = -1; timer.endValue = 0;            // authored: count down to zero
//   timer.OnEnd.Add(Corekit::Bind<&Banner::OnCountdownEnded>(this));
//   timer.StartTimer(90);                                 // "01:30" now, "01:29" a second later
//
// Rules:
// - Ticks come once per second of game time, from a routine on RoutineHost (the timer itself
//   unless another component is set). A tick adds changeStep, calls OnValueChanged with the new
//   value and, when the value equals endValue exactly, OnTimerEnded (stop, then OnEnd). A step
//   that never meets the end value runs on.
// - StartTimer replaces a running count. A count that is stopped or replaced from inside its own
//   tick (a listener that restarts the timer) ends with that tick; only the new count goes on.
// - PauseTimer keeps the count, ResumeTimer continues it with its next tick at once. After
//   StopTimer there is nothing to resume.
// - The text (TimerText: the first Text on the timer's object or below it) shows FormatValue():
//   minutes and seconds of the value modulo one hour, two digits each; remainders keep the sign
//   of the value, so negative values show minus signs ("-01:-05").
// - The authored fields keep their lower-case names: value (the start value), changeStep
//   (default +1) and endValue (default 0).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

namespace UI {

class UITimer : public Engine::Component {
public:
    int value = 0;
    int changeStep = 1;
    int endValue = 0;

    Engine::Listeners<> OnEnd;
    Engine::Listeners<int> OnValueChanged;
    // Runs the tick routine; the timer itself when null.
    Engine::Ref<Engine::Component> RoutineHost;

    int Value() const { return value; }
    // Sets the value and redraws the text.
    void SetValue(int newValue);
    // The counter is running (named so because Component::IsEnabled is the component's own switch).
    bool IsRunning() const { return m_running; }
    Engine::Text* TimerText() const { return m_timerText.Get(); }

    void StartTimer(int startValue);
    void PauseTimer();
    void ResumeTimer();
    void StopTimer();
    void ResetTimer();

    std::string FormattedValue() const { return FormatValue(); }
    virtual std::string FormatValue() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

protected:
    // The count reached endValue: StopTimer, then OnEnd.
    virtual void OnTimerEnded();

private:
    Engine::Routine TimerRoutine(std::uint32_t count, bool tickAtOnce);
    void StartCount(bool tickAtOnce);
    void EndRoutine();

    Engine::Ref<Engine::Text> m_timerText;
    Engine::RoutineHandle m_timerCounter;
    std::uint32_t m_count = 0;   // names the current count; a tick of an older one stops
    bool m_running = false;
    bool m_paused = false;
};

} // namespace UI
