/*
 * Counts in a coroutine that wakes once a second, adds the step and tells the listeners.
 * StartTimer and ResumeTimer set the state flags, then launch the routine through StartCount,
 * which gives it a fresh number from m_count. Listeners may call back into the timer during a
 * tick, so the routine compares its number with m_count after the callbacks and ends once it is
 * out of date.
 */
#include "src/ui/UITimer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace UI {

namespace {

// Two digits, with the sign in front when negative ("05", "-05", "123").
void AppendTwoDigits(std::string& out, int v)
{
    if (v < 0) {
        out.push_back('-');
        v = -v;
    }
    if (v < 10) {
        out.push_back('0');
    }
    out.append(std::to_string(v));
}

} // namespace

void UITimer::SetValue(int newValue)
{
    value = newValue;
    if (Engine::Text* text = m_timerText.Get()) {
        text->SetText(FormatValue());
    }
}

std::string UITimer::FormatValue() const
{
    // 3725 leaves 125 within the hour and shows as "02:05".
    const int withinHour = value % 3600;
    std::string out;
    AppendTwoDigits(out, withinHour / 60);
    out.push_back(':');
    AppendTwoDigits(out, withinHour % 60);
    return out;
}

void UITimer::StartTimer(int startValue)
{
    // A paused count is stopped too; if m_paused stayed set, a later ResumeTimer would launch
    // another routine beside the new one.
    if (m_running || m_paused) {
        StopTimer();
    }
    if (!RoutineHost) {
        RoutineHost = this;
    }
    m_running = true;
    // The start value is shown but neither announced nor compared with endValue; the ticks do
    // that. With step -1 and end 0, StartTimer(3) ends on the third tick.
    SetValue(startValue);
    StartCount(false);
}

void UITimer::PauseTimer()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    m_paused = true;
    EndRoutine();
}

void UITimer::ResumeTimer()
{
    if (!m_paused) {
        return;
    }
    m_paused = false;
    m_running = true;
    if (!RoutineHost) {
        RoutineHost = this;
    }
    StartCount(true);
}

void UITimer::StopTimer()
{
    m_running = false;
    m_paused = false;
    ++m_count;   // an older count's tick that is still on the stack ends after it
    EndRoutine();
}

void UITimer::ResetTimer()
{
    StopTimer();
    SetValue(0);
}

void UITimer::OnTimerEnded()
{
    // Stopping comes first so that an OnEnd listener can call StartTimer without its new count
    // being stopped here.
    StopTimer();
    OnEnd.Invoke();
}

void UITimer::OnCreate()
{
    m_timerText = GetComponentInChildren<Engine::Text>(true);
}

void UITimer::OnStart()
{
    if (!RoutineHost) {
        RoutineHost = this;
    }
}

void UITimer::OnDestroy()
{
    // The routine may run on another host; it must not outlive the timer it ticks.
    StopTimer();
}

void UITimer::StartCount(bool tickAtOnce)
{
    ++m_count;
    m_timerCounter = Engine::StartRoutine(*RoutineHost.Get(), TimerRoutine(m_count, tickAtOnce));
}

void UITimer::EndRoutine()
{
    if (m_timerCounter.IsRunning()) {
        Engine::StopRoutine(m_timerCounter);
    }
    m_timerCounter = {};
}

Engine::Routine UITimer::TimerRoutine(std::uint32_t count, bool tickAtOnce)
{
    // The checks below test self before m_count, because m_count is a member and cannot be read
    // once a listener has destroyed the timer.
    const Engine::Ref<UITimer> self(this);
    if (!tickAtOnce) {
        co_await Engine::WaitSeconds(1.0f);
    }
    for (;;) {
        SetValue(value + changeStep);
        OnValueChanged.Invoke(value);
        // Listeners may stop, restart or even destroy the timer.
        if (!self || count != m_count) {
            co_return;
        }
        if (value == endValue) {
            OnTimerEnded();
        }
        // Ends the routine after OnTimerEnded or a pause. If an OnEnd listener restarted the
        // timer, m_running is true again, but the newer m_count still ends this routine.
        if (!self || count != m_count || !m_running) {
            co_return;
        }
        co_await Engine::WaitSeconds(1.0f);
    }
}

} // namespace UI
