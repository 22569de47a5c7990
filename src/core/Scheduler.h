#pragma once
// Scheduler: runs a callback once after a delay in game time, or at its next per-frame pass.
//
//   m_landing = Scheduler::Schedule(0.4f, Corekit::Bind<&Jump::OnLanded>(this));
//   Scheduler::SkipFrame([this] { RaisePrepare(); });   // at the next pass
//   Scheduler::Cancel(m_landing);                        // when stopped early
//   m_landing = {};
//
// Rules:
// - Delay 0 runs the callback at once and returns a null handle; a null callback is refused
//   (null handle). A negative delay gives an event that is already due.
// - One component, "[Corekit] Scheduler", kept across scene loads and created on first use,
//   runs the pass from its per-frame hook. The pass walks the pending events in scheduling
//   order by position (see RunPass for what a callback that schedules or cancels sees).
// - Removing or cancelling an event that is not pending (already run, cancelled, or a callback
//   cancelling its own event) writes one error to the log and changes nothing.
// - Game time: scaled, constant within a frame; with the time scale at 0 nothing becomes due.
// - No allocation per pass; scheduling allocates only when the list outgrows its capacity.
//   Main thread only.
#include "engine/core/Component.h"
#include "src/core/Action.h"

#include <cstdint>
#include <limits>

namespace Corekit {

class Scheduler;

// Handle of a scheduled callback. A value: it keeps the timing it was scheduled with, so its
// progress and remaining time can be read after the event ran or was cancelled.
class ScheduledEvent {
public:
    ScheduledEvent() = default;

    bool IsNull() const { return m_id == 0; }
    explicit operator bool() const { return m_id != 0; }
    // Still waiting in the scheduler's list.
    bool IsPending() const;

    double EndTime() const { return m_endTime; }   // game time at scheduling + delay
    float Delay() const { return m_delay; }
    // 0 once the game time is past the end time, else end time - game time.
    float GetRemainingTime() const;
    // (delay - remaining) / delay: 0 when scheduled, 1 when due.
    float GetProgress() const;
    // Scheduler::Cancel(*this).
    void Cancel() const;

    friend bool operator==(const ScheduledEvent& a, const ScheduledEvent& b) { return a.m_id == b.m_id; }

private:
    friend class Scheduler;
    std::uint64_t m_id = 0;
    double m_endTime = 0.0;
    float m_delay = 0.0f;
    ActionInfo m_info;
};

class Scheduler final : public Engine::Component {
public:
    // The smallest positive float: "due at the next pass" for any positive game time.
    static constexpr float SkipFrameDelay = std::numeric_limits<float>::denorm_min();

    // The scheduler component, created (and kept across scene loads) when there is none. Null
    // only when no world exists.
    static Scheduler* Instance();

    static ScheduledEvent Schedule(float delay, Action callback);
    static ScheduledEvent SkipFrame(Action callback) { return Schedule(SkipFrameDelay, std::move(callback)); }
    // Does nothing for a null handle; otherwise Remove.
    static void Cancel(const ScheduledEvent& event);
    // Takes a pending event out of the list (the others keep their order); logs an error when
    // the event is not pending.
    static void Remove(const ScheduledEvent& event);
    // Empties the list, destroys the scheduler's object (at the end of the frame) and forgets it.
    static void Clear();
    // Start-up reset: empties the list and forgets the component without destroying anything.
    static void DomainReset();

    static int ScheduledEventsCount();

    // The per-frame pass. With n the pending count and i = 0, while i < n: an event not yet due
    // is passed over; a due one runs and removes itself, and with d the number of events that
    // left the list during the call (1 when the callback neither scheduled nor cancelled
    // anything), n shrinks by d and the walk continues at max(i - d + 1, 0). Consequences:
    // events due in the same pass run in scheduling order; a callback that schedules one event
    // and removes only itself leaves n unchanged, so the new event, last in the examined range,
    // is examined in the same pass (a SkipFrame from a callback may run at once) while the
    // event that moved into the callback's position waits for the next pass.
    // If a callback throws, the exception propagates and its event stays pending.
    static void RunPass();

    void OnUpdate() override;
};

} // namespace Corekit
