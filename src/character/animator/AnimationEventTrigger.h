#pragma once
// AnimationEventTrigger: what an item waits on before a step completes: either a named
// animation event on the character, or a fixed time (authored inside the item).
//
//   "m_UseEvent": {"m_WaitForAnimationEvent": true, "m_Duration": 0.3}
//
//   m_UseEvent.SubscribeUnsubscribeAnimationEvent(true, character, AnimatorEvents::OnAnimatorItemUseStart,
//                                                 Corekit::Bind<&Rifle::OnUseStart>(this));
//   m_UseEvent.WaitForEvent(false);   // event mode: waits for the event; timed: schedules m_Duration
//   ...
//   m_UseEvent.SubscribeUnsubscribeAnimationEvent(false, character, sameEvent, sameCallback);
//
// A wait completes at most once: on the named event (event mode) or when the timer fires (timed
// mode), and only while waiting; OnEvent then runs. An event arriving while no wait is in
// progress is ignored. A timed wait of 0 s completes inside WaitForEvent (the scheduler runs a
// zero delay at once) and returns no timer. Destroying the trigger cancels its timer and drops
// its event subscription.
#include "src/core/Event.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/core/Reflected.h"

#include <string_view>

namespace Engine {
class SceneObject;
}

namespace Controller::Character {

class AnimationEventTrigger : public Engine::Reflected {
public:
    // --- authored ------------------------------------------------------------------------------
    bool m_WaitForAnimationEvent = false;   // true: the named event completes; false: m_Duration
    float m_Duration = 0.0f;                // seconds, timed mode

    // What runs on completion.
    Engine::Listeners<> OnEvent;

    // Its one event subscription and its item's completion listener are reserved here, with the
    // item's clone, not on the first equip.
    AnimationEventTrigger()
    {
        m_subscription.Reserve(1);
        OnEvent.Reserve(1);
    }
    ~AnimationEventTrigger() override;
    AnimationEventTrigger(const AnimationEventTrigger&) = delete;
    AnimationEventTrigger& operator=(const AnimationEventTrigger&) = delete;

    bool IsWaiting() const { return m_isWaiting; }
    const Corekit::ScheduledEvent& PendingTimer() const { return m_timer; }

    // register true: listens to the event on target's channel (the global one for null) and adds
    // action to OnEvent; false undoes both. One event subscription at a time: registering again
    // first drops the previous one.
    void SubscribeUnsubscribeAnimationEvent(bool reg, Engine::SceneObject* target, Corekit::Event<> event,
                                            const Corekit::Delegate<>& action);
    // Starts a wait when reset is true or none is in progress (timed mode: a pending timer is
    // cancelled and m_Duration scheduled). Returns the pending timer (none in event mode).
    Corekit::ScheduledEvent WaitForEvent(bool reset);
    // Ends the wait without completing; returns the cancelled timer.
    Corekit::ScheduledEvent CancelWaitForEvent();
    // While waiting, completes at once in either mode.
    void NotifyEventListeners();

private:
    void OnAnimationEvent();
    void OnTimer();
    void Complete();
    void Listen(bool listen);

    bool m_isWaiting = false;
    Corekit::ScheduledEvent m_timer;
    std::string_view m_eventName;                  // the subscribed event ("" while none)
    Engine::Handle m_eventScope;                   // its channel (null handle: global)
    Corekit::Subscriptions m_subscription;         // at most one
};

} // namespace Controller::Character
