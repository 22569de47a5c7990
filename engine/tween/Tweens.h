#pragma once
// Tweens: value animations in game time (float, Vec2, Vec3, Vec4 and Color), advanced once per
// frame after routines. The application adds one to the world; Tweens::Current() finds it.
//
//   Tweens& tweens = *Tweens::Current();
//   TweenHandle h = tweens.To(m_Weight, 1.0f, 0.15f, [this](float w) { m_Weight = w; },
//                             {.ease = Ease::QuadOut, .owner = this,
//                              .onComplete = [] { Log::Info("faded in"); }});
//   tweens.Kill(h);                  // stops where it is: no final value, no completion callback
//   tweens.Complete(h);              // jumps to the end value and runs the completion callback
//
// The last update of a finished tween receives the end value exactly, then its completion
// callback runs once. A tween with an owner dies quietly when the owner is destroyed. Callbacks
// may start and kill tweens (their own included). Starting a tween allocates (its callbacks);
// advancing does not.
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/tween/Ease.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace Engine {

class Object;

struct TweenHandle {
    std::uint32_t index = 0;        // 0: no tween
    std::uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

struct TweenOptions {
    Ease ease = DefaultEase;
    float delay = 0.0f;             // seconds before the value starts to move
    bool unscaledTime = false;      // true: runs on while the time scale is 0
    const Object* owner = nullptr;  // the tween dies with it
    std::function<void()> onComplete = nullptr;
};

class Tweens final : public EngineSystem {
public:
    Tweens();
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The newest live instance, or null.
    static Tweens* Current();

    // T is float, Vec2, Vec3, Vec4 or Color. `apply` receives the value on every advance.
    template <typename T, typename Apply>
    TweenHandle To(const T& from, const T& to, float duration, Apply&& apply, TweenOptions options = {})
    {
        return Start(ToVec4(from), ToVec4(to), duration,
                     [fn = std::forward<Apply>(apply)](const Vec4& v) { fn(FromVec4(v, static_cast<const T*>(nullptr))); },
                     std::move(options));
    }

    bool IsRunning(TweenHandle handle) const;
    // Stops without the final value or the completion callback. False when not running.
    bool Kill(TweenHandle handle);
    // Applies the end value and runs the completion callback now. False when not running.
    bool Complete(TweenHandle handle);
    void KillAll();
    std::size_t RunningCount() const { return m_running; }

    // Moves every tween on by the given deltas (game time and unscaled time).
    void Advance(float deltaTime, float unscaledDeltaTime);

    // EngineSystem: advances by the frame's deltas.
    void AfterUpdate(World& world) override;

private:
    struct Slot {
        Vec4 from{0.0f};
        Vec4 to{0.0f};
        float duration = 0.0f;
        float elapsed = 0.0f;
        float delay = 0.0f;
        Ease ease = DefaultEase;
        bool unscaled = false;
        bool live = false;
        bool hasOwner = false;
        Handle owner;
        std::uint32_t generation = 1;
        std::function<void(const Vec4&)> apply;
        std::function<void()> onComplete;
    };

    TweenHandle Start(const Vec4& from, const Vec4& to, float duration, std::function<void(const Vec4&)> apply,
                      TweenOptions options);
    Slot* Find(TweenHandle handle);
    const Slot* Find(TweenHandle handle) const;
    void Release(std::uint32_t index);
    void Finish(std::uint32_t index);
    void EndPass();   // ends a callback pass; slots released during it become reusable

    static Vec4 ToVec4(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
    static Vec4 ToVec4(const Vec2& v) { return {v.x, v.y, 0.0f, 0.0f}; }
    static Vec4 ToVec4(const Vec3& v) { return {v.x, v.y, v.z, 0.0f}; }
    static Vec4 ToVec4(const Vec4& v) { return v; }
    static Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static float FromVec4(const Vec4& v, const float*) { return v.x; }
    static Vec2 FromVec4(const Vec4& v, const Vec2*) { return {v.x, v.y}; }
    static Vec3 FromVec4(const Vec4& v, const Vec3*) { return {v.x, v.y, v.z}; }
    static Vec4 FromVec4(const Vec4& v, const Vec4*) { return v; }
    static Color FromVec4(const Vec4& v, const Color*) { return {v.x, v.y, v.z, v.w}; }

    std::deque<Slot> m_slots;               // references stay valid while callbacks start tweens
    std::vector<std::uint32_t> m_free;      // reusable slot indices
    std::vector<std::uint32_t> m_released;  // freed during Advance: reusable after it
    std::size_t m_running = 0;
    int m_advancing = 0;
    Tweens* m_previousCurrent = nullptr;
};

} // namespace Engine
