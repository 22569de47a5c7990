#pragma once
// LifetimeObject: removes its scene object `lifetime` seconds (game time) after it is enabled:
// back to the object pool when it is a pooled clone, destroyed otherwise. Disabling it cancels
// the pending removal, so a pooled clone taken out again gets a fresh lifetime.
//
//   {"type": "LifetimeObject", "lifetime": 2.5}
#include "engine/core/Component.h"
#include "src/core/Scheduler.h"

namespace Core::Objects {

class LifetimeObject final : public Engine::Component {
public:
    float lifetime = 5.0f;   // authored; 0 or less: never removed

    const Corekit::ScheduledEvent& ScheduledEvent() const { return m_ScheduledEvent; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLifetimeEnded();

    Corekit::ScheduledEvent m_ScheduledEvent;
};

} // namespace Core::Objects
