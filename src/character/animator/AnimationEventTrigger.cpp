/*
 * Runs one wait at a time and fires OnEvent when it ends, from a bus event, a timer or a direct
 * notification. m_isWaiting gates all three paths, and each one ends in Complete. Subscribing and
 * waiting are separate: in event mode the subscription must exist before the event is raised, and
 * WaitForEvent must have been called, or the event passes unnoticed.
 */
#include "src/character/animator/AnimationEventTrigger.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character {

using Corekit::Bind;

AnimationEventTrigger::~AnimationEventTrigger()
{
    // The scheduler and the bus hold plain pointers to this object.
    if (m_timer.IsPending()) {
        Corekit::Scheduler::Cancel(m_timer);
    }
    Listen(false);
}

void AnimationEventTrigger::Listen(bool listen)
{
    m_subscription.Clear();
    if (!listen) {
        return;
    }
    const auto handler = Bind<&AnimationEventTrigger::OnAnimationEvent>(this);
    if (m_eventScope.IsNull()) {
        m_subscription.Add(m_eventName, handler);
    } else {
        m_subscription.Add(Corekit::EventScope(m_eventScope), m_eventName, handler);
    }
}

void AnimationEventTrigger::SubscribeUnsubscribeAnimationEvent(bool reg, Engine::SceneObject* target,
                                                               Corekit::Event<> event, const Corekit::Delegate<>& action)
{
    if (reg) {
        Listen(false);
        // Only a view of the name is kept, so its text must outlive the subscription.
        m_eventName = event.name;
        m_eventScope = target ? target->GetHandle() : Engine::Handle{};
        Listen(true);
        if (action) {
            OnEvent.Add(action);
        }
        return;
    }
    const Engine::Handle scope = target ? target->GetHandle() : Engine::Handle{};
    // A late unregister for an earlier event or target leaves the current subscription alone; the
    // action is removed either way.
    if (!m_subscription.IsEmpty() && scope == m_eventScope && event.name == m_eventName) {
        Listen(false);
        m_eventName = {};
        m_eventScope = {};
    }
    if (action) {
        OnEvent.Remove(action);
    }
}

Corekit::ScheduledEvent AnimationEventTrigger::WaitForEvent(bool reset)
{
    if (!reset && m_isWaiting) {
        return m_timer;
    }
    m_isWaiting = true;
    if (m_WaitForAnimationEvent) {
        return {};
    }
    if (m_timer.IsPending()) {
        Corekit::Scheduler::Cancel(m_timer);
    }
    m_timer = {};
    // A zero duration runs OnTimer inside Schedule, which then hands back a null handle.
    Corekit::ScheduledEvent timer = Corekit::Scheduler::Schedule(m_Duration, Bind<&AnimationEventTrigger::OnTimer>(this));
    // A listener run inside Schedule may have begun another wait and stored its timer, which a
    // null handle must not overwrite.
    if (timer.IsPending()) {
        m_timer = timer;
    }
    return m_timer;
}

Corekit::ScheduledEvent AnimationEventTrigger::CancelWaitForEvent()
{
    m_isWaiting = false;
    const Corekit::ScheduledEvent cancelled = m_timer;
    if (m_timer.IsPending()) {
        Corekit::Scheduler::Cancel(m_timer);
    }
    m_timer = {};
    return cancelled;
}

void AnimationEventTrigger::NotifyEventListeners()
{
    if (!m_isWaiting) {
        return;
    }
    if (m_timer.IsPending()) {
        Corekit::Scheduler::Cancel(m_timer);
    }
    m_timer = {};
    Complete();
}

void AnimationEventTrigger::OnAnimationEvent()
{
    if (m_WaitForAnimationEvent && m_isWaiting) {
        Complete();
    }
}

void AnimationEventTrigger::OnTimer()
{
    m_timer = {};
    // The mode is checked again because it may have been switched to event mode after the timer
    // was scheduled.
    if (!m_WaitForAnimationEvent && m_isWaiting) {
        Complete();
    }
}

void AnimationEventTrigger::Complete()
{
    // Cleared before the listeners run, so that one of them can start the next wait without having
    // it wiped afterwards.
    m_isWaiting = false;
    OnEvent.Invoke();
}

} // namespace Controller::Character
