#pragma once
// Routines: work that spans frames, written as C++20 coroutines hosted by a component.
//
//   Routine Countdown(int seconds) {
//       while (seconds-- > 0) co_await WaitSeconds(1.0f);   // game time
//       co_await NextFrame();
//       co_await WaitUntil([this] { return m_ready; });
//   }
//   RoutineHandle h = StartRoutine(*this, Countdown(3));   // first step runs at once
//   co_await h;                                            // from another routine: wait for it
//
// A routine ends when it returns, when StopRoutine/StopAllRoutines is called, or when its host is
// disabled or destroyed (its locals are destroyed then). Resuming costs no allocation, and
// starting costs none once a routine of the same frame size has ended: ended frames are kept
// for reuse (per thread, by size in steps of 64 bytes up to 4 KiB), so a routine started every
// round allocates only the first time. Waits never complete in the frame they were issued,
// except EndOfFrame (same frame, after destructions) and awaiting a routine that ends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class World;
class RoutineRunner;
struct RoutinePromise;

// Owning wrapper returned by a routine function; hand it to StartRoutine.
class [[nodiscard]] Routine {
public:
    using promise_type = RoutinePromise;
    explicit Routine(std::coroutine_handle<RoutinePromise> h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class RoutineRunner;
    std::coroutine_handle<RoutinePromise> Release() { return std::exchange(m_handle, {}); }
    std::coroutine_handle<RoutinePromise> m_handle;
};

// Names a started routine; reads as not running once it ended. Awaitable from another routine.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool IsRunning() const;

    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<RoutinePromise> waiter) const;
    void await_resume() const {}
};

enum class WaitKind : std::uint8_t { None, Frame, GameTime, UnscaledTime, Until, EndOfFrame, Routine };

// Waits -------------------------------------------------------------------------------------

struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const {}
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const {}
};

struct WaitUnscaledSeconds {
    float seconds;
    explicit WaitUnscaledSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const {}
};

struct EndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const {}
};

// The predicate lives inside the awaiter, which lives in the coroutine frame while suspended:
// no allocation. It is checked once per frame, after the per-frame hooks.
template <typename Predicate>
struct WaitUntil {
    Predicate predicate;
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    bool await_ready() { return predicate(); }
    void await_suspend(std::coroutine_handle<RoutinePromise> h);
    void await_resume() const {}
};
template <typename Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

// Promise -------------------------------------------------------------------------------------

struct RoutinePromise {
    RoutineRunner* runner = nullptr;
    std::uint32_t slot = 0;

    // The coroutine frame comes from the kept frames when one of its size is free.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// Runner --------------------------------------------------------------------------------------

class RoutineRunner {
public:
    RoutineRunner() = default;
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    RoutineHandle Start(Component& host, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component& host);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;

    // Frame passes (called by the world).
    void ResumeFramePass(std::uint64_t frame, double time, double unscaledTime);
    void ResumeEndOfFramePass(std::uint64_t frame);

    std::size_t RunningCount() const { return m_running; }

    // Used by the awaiters.
    void SetWait(std::uint32_t slot, WaitKind kind, double until = 0.0);
    void SetWaitUntil(std::uint32_t slot, void* context, bool (*check)(void*));
    void SetWaitRoutine(std::uint32_t slot, RoutineHandle child);

    static RoutineRunner* Current();   // the current world's runner

private:
    struct Record {
        std::coroutine_handle<RoutinePromise> handle;
        Component* host = nullptr;
        std::uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        bool alive = false;
        bool resuming = false;
        bool stopRequested = false;
        std::uint64_t earliestFrame = 0;   // waits never end in the frame they began
        double until = 0.0;
        void* untilContext = nullptr;
        bool (*untilCheck)(void*) = nullptr;
        RoutineHandle awaited;             // the routine this one waits for (WaitKind::Routine)
    };

    void Resume(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    bool IsReady(const Record& r, std::uint64_t frame, double time, double unscaledTime) const;

    std::vector<Record> m_records{Record{}};   // slot 0 is the null slot
    std::vector<std::uint32_t> m_free;
    std::size_t m_running = 0;
    std::uint64_t m_frame = 0;
};

// Starts `routine` hosted by `host` (in the host's world). The first step runs before this returns.
RoutineHandle StartRoutine(Component& host, Routine routine);
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(Component& host);

template <typename Predicate>
void WaitUntil<Predicate>::await_suspend(std::coroutine_handle<RoutinePromise> h)
{
    h.promise().runner->SetWaitUntil(h.promise().slot, this,
        [](void* self) { return static_cast<WaitUntil*>(self)->predicate(); });
}

} // namespace Engine
