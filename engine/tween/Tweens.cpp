/*
 * Moves values from one Vec4 to another over time, handing each step to the caller's apply
 * function. Start fills a slot, AfterUpdate feeds the frame's times to Advance, and a tween ends
 * either through Finish, which runs its callbacks, or through Release alone, which runs none.
 * Handles pair a slot number with a generation, so a stale one finds nothing. While m_advancing is
 * above zero a callback may be on the stack, so released slots wait in m_released for the
 * outermost EndPass.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {
Tweens* g_current = nullptr;

Vec4 Lerp(const Vec4& a, const Vec4& b, float k)
{
    return a + (b - a) * k;
}
} // namespace

// Instances nest like a stack: each remembers the one before it, so they must be destroyed in
// reverse order.
Tweens::Tweens() : m_previousCurrent(g_current)
{
    g_current = this;
}

Tweens::~Tweens()
{
    if (g_current == this) {
        g_current = m_previousCurrent;
    }
}

Tweens* Tweens::Current()
{
    return g_current;
}

TweenHandle Tweens::Start(const Vec4& from, const Vec4& to, float duration, std::function<void(const Vec4&)> apply,
                          TweenOptions options)
{
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        m_slots.emplace_back();
        index = static_cast<std::uint32_t>(m_slots.size() - 1);
    }
    Slot& s = m_slots[index];
    s.from = from;
    s.to = to;
    // Written so that a NaN (a 0/0 from the caller) reads as 0 too: such a tween still ends.
    s.duration = duration > 0.0f ? duration : 0.0f;
    s.elapsed = 0.0f;
    s.delay = options.delay > 0.0f ? options.delay : 0.0f;
    s.ease = options.ease;
    s.unscaled = options.unscaledTime;
    // Kept apart from the handle so that Advance can tell a tween without an owner from one whose
    // owner is gone.
    s.hasOwner = options.owner != nullptr;
    s.owner = options.owner ? options.owner->GetHandle() : Handle{};
    s.apply = std::move(apply);
    s.onComplete = std::move(options.onComplete);
    s.live = true;
    ++m_running;
    // The index is stored plus one, so slot 0 gives index 1 and a handle with index 0 matches
    // nothing.
    return {index + 1, s.generation};
}

Tweens::Slot* Tweens::Find(TweenHandle handle)
{
    if (handle.index == 0 || handle.index > m_slots.size()) return nullptr;
    Slot& s = m_slots[handle.index - 1];
    return s.live && s.generation == handle.generation ? &s : nullptr;
}

const Tweens::Slot* Tweens::Find(TweenHandle handle) const
{
    return const_cast<Tweens*>(this)->Find(handle);
}

bool Tweens::IsRunning(TweenHandle handle) const
{
    return Find(handle) != nullptr;
}

void Tweens::Release(std::uint32_t index)
{
    Slot& s = m_slots[index];
    s.live = false;
    ++s.generation;
    --m_running;
    if (m_advancing > 0) {
        // A callback of this slot may be running: keep its functions until the pass ends.
        m_released.push_back(index);
    } else {
        s.apply = nullptr;
        s.onComplete = nullptr;
        m_free.push_back(index);
    }
}

bool Tweens::Kill(TweenHandle handle)
{
    if (!Find(handle)) return false;
    Release(handle.index - 1);
    return true;
}

void Tweens::Finish(std::uint32_t index)
{
    Slot& s = m_slots[index];
    const std::uint32_t generation = s.generation;
    ++m_advancing;   // the slot must outlive its own callbacks
    s.apply(s.to);
    // The apply call may have killed this tween; then onComplete must not run. Otherwise the slot
    // is released first, so inside onComplete the handle already reads as not running.
    if (s.live && s.generation == generation) {
        std::function<void()> done = std::move(s.onComplete);
        Release(index);
        if (done) done();
    }
    EndPass();
}

void Tweens::EndPass()
{
    // Passes nest: a Complete called from a callback inside Advance drops the count from 2 to 1
    // and frees nothing yet.
    if (--m_advancing > 0) return;
    for (std::uint32_t i : m_released) {
        m_slots[i].apply = nullptr;
        m_slots[i].onComplete = nullptr;
        m_free.push_back(i);
    }
    m_released.clear();
}

bool Tweens::Complete(TweenHandle handle)
{
    if (!Find(handle)) return false;
    Finish(handle.index - 1);
    return true;
}

void Tweens::KillAll()
{
    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].live) Release(i);
    }
}

void Tweens::Advance(float deltaTime, float unscaledDeltaTime)
{
    ++m_advancing;
    // Tweens started by callbacks during this pass wait for the next one.
    const std::uint32_t count = static_cast<std::uint32_t>(m_slots.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        Slot& s = m_slots[i];
        if (!s.live) continue;
        if (s.hasOwner && HandleTable::Resolve(s.owner) == nullptr) {
            // The owner is gone, so the tween ends without a last apply or onComplete.
            Release(i);
            continue;
        }
        float dt = s.unscaled ? unscaledDeltaTime : deltaTime;
        if (s.delay > 0.0f) {
            s.delay -= dt;
            if (s.delay > 0.0f) continue;
            // Time left over from the delay counts as progress: a 0.1 delay and a 0.25 step leave
            // 0.15.
            dt = -s.delay;
            s.delay = 0.0f;
        }
        s.elapsed += dt;
        // A zero duration ends here, before the division below could see it.
        if (s.elapsed >= s.duration) {
            Finish(i);
            continue;
        }
        s.apply(Lerp(s.from, s.to, EaseFactor(s.ease, s.elapsed / s.duration)));
    }
    EndPass();
}

void Tweens::AfterUpdate(World&)
{
    Advance(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

} // namespace Engine
