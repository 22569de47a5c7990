#pragma once
// UIAdvertisementPopup: an in-match popup that counts 3, 2, 1 (a second each) every
// m_ShowFrequency seconds of game time while a match runs, so the player sees a break coming.
//
// "OnMatchStarted" schedules the first showing m_ShowFrequency seconds later; each showing
// schedules the next when its count ends, so they come every m_ShowFrequency + 3 seconds.
// "OnMatchEnded" hides the panel and cancels the pending showing; a count under way stops too,
// so no showing is left scheduled in the menu.
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace UI {

class UIAdvertisementPopup final : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> m_Content;
    int m_ShowFrequency = 10;   // seconds between showings
    Engine::Ref<Engine::Text> m_Counter;

    bool IsShowing() const;
    bool IsScheduled() const { return m_ScheduledEvent.IsPending(); }
    void Show();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnMatchStarted();
    void OnMatchEnded();
    void ScheduleShow();
    Engine::Routine LateShow();

    Corekit::ScheduledEvent m_ScheduledEvent;
    Engine::RoutineHandle m_countdown;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
