/*
 * Alternates between a timer and a countdown while a match runs. ScheduleShow arms the timer, Show
 * reveals the panel and starts LateShow, and LateShow hides the panel and arms the timer again.
 * The loop hangs on m_ScheduledEvent while waiting and on m_countdown while counting, so the end
 * of a match has to deal with both.
 */
#include "src/ui/UIAdvertisementPopup.h"

#include "src/character/EventNames.h"
#include "src/core/Delegate.h"

#include "engine/core/SceneObject.h"

namespace UI {

namespace {
constexpr const char* CounterTexts[] = {"3", "2", "1"};
} // namespace

void UIAdvertisementPopup::OnCreate()
{
    if (Engine::SceneObject* content = m_Content.Get()) {
        content->SetActive(false);
    }
    m_subscriptions.Add(Controller::Events::OnMatchStarted, Corekit::Bind<&UIAdvertisementPopup::OnMatchStarted>(this));
    m_subscriptions.Add(Controller::Events::OnMatchEnded, Corekit::Bind<&UIAdvertisementPopup::OnMatchEnded>(this));
}

void UIAdvertisementPopup::OnDestroy()
{
    m_subscriptions.Clear();
    // The scheduled callback is bound to this object, so it must not stay pending once the object
    // goes.
    if (m_ScheduledEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_ScheduledEvent);
    }
}

bool UIAdvertisementPopup::IsShowing() const
{
    const Engine::SceneObject* content = m_Content.Get();
    return content && content->IsActiveSelf();
}

void UIAdvertisementPopup::OnMatchStarted()
{
    ScheduleShow();
}

void UIAdvertisementPopup::ScheduleShow()
{
    // Cancelling first means that a repeated match start moves the showing back instead of adding
    // a second one.
    if (m_ScheduledEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_ScheduledEvent);
    }
    m_ScheduledEvent = Corekit::Scheduler::Schedule(static_cast<float>(m_ShowFrequency), Corekit::Bind<&UIAdvertisementPopup::Show>(this));
}

void UIAdvertisementPopup::Show()
{
    if (Engine::SceneObject* content = m_Content.Get()) {
        content->SetActive(true);
    }
    // A call during a count starts again from 3, rather than leaving two routines writing to the
    // same counter.
    if (m_countdown.IsRunning()) {
        Engine::StopRoutine(m_countdown);
    }
    m_countdown = Engine::StartRoutine(*this, LateShow());
}

Engine::Routine UIAdvertisementPopup::LateShow()
{
    m_ScheduledEvent = {};
    for (const char* text : CounterTexts) {
        if (Engine::Text* counter = m_Counter.Get()) {
            counter->SetText(text);
        }
        // The wait follows each text, the last one too, so the "1" also stays up for its second
        // before the panel hides.
        co_await Engine::WaitSeconds{1.0f};
    }
    if (Engine::SceneObject* content = m_Content.Get()) {
        content->SetActive(false);
    }
    m_countdown = {};
    ScheduleShow();
}

void UIAdvertisementPopup::OnMatchEnded()
{
    if (Engine::SceneObject* content = m_Content.Get()) {
        content->SetActive(false);
    }
    if (m_ScheduledEvent.IsPending()) {
        Corekit::Scheduler::Cancel(m_ScheduledEvent);
    }
    m_ScheduledEvent = {};
    // The routine's last step arms the timer, so cancelling the event alone would not end the
    // loop.
    if (m_countdown.IsRunning()) {
        Engine::StopRoutine(m_countdown);
    }
    m_countdown = {};
}

} // namespace UI
