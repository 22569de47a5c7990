#include "src/character/animator/AnimationEventTrigger.h"

#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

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
    const auto handler = Bind<&AnimationEventTrigger::OnAnimationEvent>(this);
    if (listen == m_subscribed) {
        return;
    }
    m_subscribed = listen;
    if (m_eventScope.IsNull()) {
        listen ? EventHandler::Subscribe(m_eventName, handler) : EventHandler::Unsubscribe(m_eventName, handler);
        return;
    }
    const Corekit::EventScope scope(Engine::Ref<Engine::SceneObject>::FromHandle(m_eventScope));
    listen ? EventHandler::Subscribe(scope, m_eventName, handler) : EventHandler::Unsubscribe(scope, m_eventName, handler);
}

void AnimationEventTrigger::SubscribeUnsubscribeAnimationEvent(bool reg, Engine::SceneObject* target,
                                                               std::string_view eventName,
                                                               const Corekit::Delegate<>& action)
{
    if (reg) {
        Listen(false);
        m_eventName.assign(eventName);
        m_eventScope = target ? target->GetHandle() : Engine::Handle{};
        Listen(true);
        if (action) {
            OnEvent.Add(action);
        }
        return;
    }
    const Engine::Handle scope = target ? target->GetHandle() : Engine::Handle{};
    if (m_subscribed && scope == m_eventScope && eventName == m_eventName) {
        Listen(false);
        m_eventName.clear();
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
    if (!m_WaitForAnimationEvent && m_isWaiting) {
        Complete();
    }
}

void AnimationEventTrigger::Complete()
{
    m_isWaiting = false;
    OnEvent.Invoke();
}

} // namespace Controller::Character
