#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <exception>
#include <new>

namespace Engine {

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (m_handle) {
            m_handle.destroy();
        }
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (m_handle) {
        m_handle.destroy();   // never started
    }
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Ended frames, by size class, each list threaded through the frames themselves, one set per
// thread. Under the address sanitizer every frame is its own allocation, so a use after the end
// is still caught.
constexpr std::size_t FrameStep = 64;
constexpr std::size_t FrameClasses = 64;   // frames up to 4 KiB are kept

struct FreeFrame {
    FreeFrame* next;
};

// Plain data: still there while the thread's objects are destroyed, when `closed` sends every
// frame straight back to the heap.
struct FreeFrames {
    FreeFrame* heads[FrameClasses];
    bool closed;
};
thread_local FreeFrames t_frames{};

// Returns the kept frames to the heap when the thread ends.
struct FrameDrain {
    ~FrameDrain()
    {
        t_frames.closed = true;
        for (FreeFrame*& head : t_frames.heads) {
            while (FreeFrame* frame = head) {
                head = frame->next;
                ::operator delete(frame);
            }
        }
    }
};
thread_local FrameDrain t_drain;

std::size_t FrameClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / FrameStep; }

} // namespace

void* RoutinePromise::operator new(std::size_t size)
{
    const std::size_t c = FrameClassOf(size);
    if (c >= FrameClasses || t_frames.closed) {
        return ::operator new(size);
    }
    static_cast<void>(&t_drain);   // registers the drain of this thread's frames
    if (FreeFrame* frame = t_frames.heads[c]) {
        t_frames.heads[c] = frame->next;
        return frame;
    }
    return ::operator new((c + 1) * FrameStep);
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept
{
    const std::size_t c = FrameClassOf(size);
    if (c >= FrameClasses || t_frames.closed) {
        ::operator delete(frame);
        return;
    }
    static_cast<void>(&t_drain);
    t_frames.heads[c] = new (frame) FreeFrame{t_frames.heads[c]};
}
#else
void* RoutinePromise::operator new(std::size_t size) { return ::operator new(size); }
void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept { ::operator delete(frame, size); }
#endif

void RoutinePromise::unhandled_exception()
{
    // Game logic raises no exceptions; if one escapes anyway, log it and end the routine.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("Routine ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

RoutineRunner* RoutineRunner::Current()
{
    World* world = World::TryCurrent();
    return world ? &world->GetRoutines() : nullptr;
}

RoutineRunner::~RoutineRunner() { StopEverything(); }

RoutineHandle RoutineRunner::Start(Component& host, Routine routine)
{
    std::coroutine_handle<RoutinePromise> h = routine.Release();
    if (!h) {
        return {};
    }
    if (!host.IsActiveAndEnabled()) {
        Log::Error("Routine couldn't be started because the component '{}' is inactive", host.GetName());
        h.destroy();
        return {};
    }
    std::uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_records.size());
        m_records.emplace_back();
        // Every slot but the null one may end up free at once: the free list never grows later.
        m_free.reserve(m_records.capacity());
    }
    Record& r = m_records[slot];
    r.handle = h;
    r.host = &host;
    r.alive = true;
    r.wait = WaitKind::None;
    r.stopRequested = false;
    r.resuming = false;
    r.awaited = {};
    h.promise().runner = this;
    h.promise().slot = slot;
    ++host.m_routineCount;
    ++m_running;
    const RoutineHandle handle{slot, r.generation};
    Resume(slot);
    return handle;
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const
{
    if (handle.slot == 0 || handle.slot >= m_records.size()) {
        return false;
    }
    const Record& r = m_records[handle.slot];
    return r.alive && r.generation == handle.generation;
}

void RoutineRunner::Resume(std::uint32_t slot)
{
    Record& r = m_records[slot];
    r.wait = WaitKind::None;
    r.resuming = true;
    std::coroutine_handle<RoutinePromise> h = r.handle;
    h.resume();
    // The resume may have grown m_records: index again.
    Record& after = m_records[slot];
    after.resuming = false;
    if (h.done() || after.stopRequested) {
        Finish(slot);
    }
}

void RoutineRunner::Finish(std::uint32_t slot)
{
    Record& r = m_records[slot];
    if (!r.alive) {
        return;
    }
    if (r.resuming) {
        r.stopRequested = true;   // destroyed once it suspends
        return;
    }
    std::coroutine_handle<RoutinePromise> h = r.handle;
    Component* host = r.host;
    const RoutineHandle ended{slot, r.generation};
    r.alive = false;
    r.handle = {};
    r.host = nullptr;
    r.awaited = {};
    r.wait = WaitKind::None;
    if (++r.generation == 0) {
        r.generation = 1;
    }
    m_free.push_back(slot);
    --m_running;
    if (host) {
        --host->m_routineCount;
    }
    h.destroy();
    // Every routine awaiting this one goes on at once. Matched by slot and generation, so any
    // number may wait for the same routine and a reused slot never wakes a stranger. Indexed:
    // a resume may start routines and grow the table.
    for (std::uint32_t i = 1; i < m_records.size(); ++i) {
        const Record& w = m_records[i];
        if (w.alive && !w.resuming && w.wait == WaitKind::Routine && w.awaited.slot == ended.slot &&
            w.awaited.generation == ended.generation && w.host && w.host->IsActiveAndEnabled()) {
            Resume(i);
        }
    }
}

void RoutineRunner::Stop(RoutineHandle handle)
{
    if (IsRunning(handle)) {
        Finish(handle.slot);
    }
}

void RoutineRunner::StopAll(Component& host)
{
    if (host.m_routineCount == 0) {
        return;
    }
    // Routines of this host that await each other must not wake one another while they go.
    for (Record& r : m_records) {
        if (r.alive && r.host == &host) {
            r.wait = WaitKind::None;
        }
    }
    for (std::uint32_t slot = 1; slot < m_records.size(); ++slot) {
        const Record& r = m_records[slot];
        if (r.alive && r.host == &host) {
            Finish(slot);
        }
    }
}

void RoutineRunner::StopEverything()
{
    for (std::uint32_t slot = 1; slot < m_records.size(); ++slot) {
        if (m_records[slot].alive) {
            m_records[slot].resuming = false;
            m_records[slot].wait = WaitKind::None;   // nobody is woken while everything goes
            Finish(slot);
        }
    }
}

bool RoutineRunner::IsReady(const Record& r, std::uint64_t frame, double time, double unscaledTime) const
{
    if (!r.alive || r.resuming || frame < r.earliestFrame) {
        return false;
    }
    switch (r.wait) {
    case WaitKind::Frame: return true;
    case WaitKind::GameTime: return time >= r.until;
    case WaitKind::UnscaledTime: return unscaledTime >= r.until;
    case WaitKind::Until: return r.untilCheck && r.untilCheck(r.untilContext);
    default: return false;
    }
}

void RoutineRunner::ResumeFramePass(std::uint64_t frame, double time, double unscaledTime)
{
    m_frame = frame;
    const std::size_t count = m_records.size();
    for (std::uint32_t slot = 1; slot < count; ++slot) {
        if (IsReady(m_records[slot], frame, time, unscaledTime)) {
            Resume(slot);
        }
    }
}

void RoutineRunner::ResumeEndOfFramePass(std::uint64_t frame)
{
    m_frame = frame;
    const std::size_t count = m_records.size();
    for (std::uint32_t slot = 1; slot < count; ++slot) {
        const Record& r = m_records[slot];
        if (r.alive && !r.resuming && r.wait == WaitKind::EndOfFrame) {
            Resume(slot);
        }
    }
}

void RoutineRunner::SetWait(std::uint32_t slot, WaitKind kind, double until)
{
    Record& r = m_records[slot];
    r.wait = kind;
    r.until = until;
    const World* world = World::TryCurrent();
    r.earliestFrame = (world ? world->GetTime().frameCount : m_frame) + 1;
}

void RoutineRunner::SetWaitUntil(std::uint32_t slot, void* context, bool (*check)(void*))
{
    SetWait(slot, WaitKind::Until);
    Record& r = m_records[slot];
    r.untilContext = context;
    r.untilCheck = check;
}

void RoutineRunner::SetWaitRoutine(std::uint32_t slot, RoutineHandle child)
{
    Record& r = m_records[slot];
    r.wait = WaitKind::Routine;
    r.awaited = child;
}

// --- awaiters --------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const
{
    const RoutineRunner* runner = RoutineRunner::Current();
    return runner && runner->IsRunning(*this);
}

void RoutineHandle::await_suspend(std::coroutine_handle<RoutinePromise> waiter) const
{
    waiter.promise().runner->SetWaitRoutine(waiter.promise().slot, *this);
}

void NextFrame::await_suspend(std::coroutine_handle<RoutinePromise> h) const
{
    h.promise().runner->SetWait(h.promise().slot, WaitKind::Frame);
}

namespace {
// A computed wait that came out NaN would never compare as elapsed: it waits for the next frame.
// An infinite wait is meant (the routine sleeps until stopped).
double WaitEnd(double now, float seconds) { return std::isnan(seconds) ? now : now + seconds; }
} // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<RoutinePromise> h) const
{
    h.promise().runner->SetWait(h.promise().slot, WaitKind::GameTime, WaitEnd(Time::Now(), seconds));
}

void WaitUnscaledSeconds::await_suspend(std::coroutine_handle<RoutinePromise> h) const
{
    h.promise().runner->SetWait(h.promise().slot, WaitKind::UnscaledTime, WaitEnd(Time::UnscaledNow(), seconds));
}

void EndOfFrame::await_suspend(std::coroutine_handle<RoutinePromise> h) const
{
    h.promise().runner->SetWait(h.promise().slot, WaitKind::EndOfFrame);
}

RoutineHandle StartRoutine(Component& host, Routine routine)
{
    return World::Current().GetRoutines().Start(host, std::move(routine));
}

void StopRoutine(RoutineHandle handle)
{
    if (RoutineRunner* runner = RoutineRunner::Current()) {
        runner->Stop(handle);
    }
}

void StopAllRoutines(Component& host)
{
    if (RoutineRunner* runner = RoutineRunner::Current()) {
        runner->StopAll(host);
    }
}

} // namespace Engine
