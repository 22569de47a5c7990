#pragma once
// Action: a callback without arguments that keeps its callable inline, never on the heap. The
// scheduler's callback type.
//
//   Scheduler::Schedule(2.0f, Corekit::Bind<&Jump::OnLanded>(this));   // a method
//   Scheduler::Schedule(0.5f, [this, slot] { Equip(slot); });           // a lambda (<= 48 bytes)
//
// Move-only. A callable that is too large, or whose move may throw, is refused at compile time.
// A method bound through a Delegate is skipped once its component is destroyed.
// Info() describes the callback for log messages: the method (or the lambda's type) and the
// engine object it is bound to, if any.
#include "src/core/Delegate.h"
#include "src/core/TypeName.h"

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Corekit {

struct ActionInfo {
    std::string_view (*method)() = nullptr;   // null: the action is empty
    Engine::Handle target;                    // the engine object it is bound to (null: none)
};

class Action {
public:
    static constexpr std::size_t InlineSize = 48;

    Action() noexcept = default;
    Action(std::nullptr_t) noexcept {}

    Action(const Delegate<>& delegate) noexcept
    {
        if (delegate) {
            Emplace(delegate);
            m_info.method = delegate.GetData().name;
            m_info.target = delegate.GetTargetHandle();
        }
    }

    Action(void (*function)()) noexcept
    {
        if (function) {
            Emplace(function);
            m_info.method = &Detail::UnnamedFunction;
        }
    }

    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Action> && !std::is_same_v<std::remove_cvref_t<F>, Delegate<>> &&
                 !std::is_pointer_v<std::remove_cvref_t<F>> && !std::is_null_pointer_v<std::remove_cvref_t<F>> &&
                 std::is_invocable_v<std::remove_cvref_t<F>&>)
    Action(F&& callable) noexcept
    {
        using Stored = std::remove_cvref_t<F>;
        static_assert(sizeof(Stored) <= InlineSize, "Action: the callable is too large to keep inline; capture less");
        static_assert(alignof(Stored) <= alignof(std::max_align_t), "Action: the callable is over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<Stored>, "Action: the callable's move may throw");
        Emplace(std::forward<F>(callable));
        m_info.method = &TypeName<Stored>;
    }

    Action(Action&& other) noexcept { MoveFrom(other); }
    Action& operator=(Action&& other) noexcept
    {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    ~Action() { Reset(); }

    // Runs the callable; does nothing when empty.
    void operator()()
    {
        if (m_ops) {
            m_ops->invoke(m_storage);
        }
    }

    explicit operator bool() const noexcept { return m_ops != nullptr; }
    const ActionInfo& Info() const noexcept { return m_info; }

    void Reset() noexcept
    {
        if (m_ops) {
            m_ops->destroy(m_storage);
            m_ops = nullptr;
        }
        m_info = {};
    }

private:
    struct Ops {
        void (*invoke)(void* self);
        void (*relocate)(void* destination, void* source) noexcept;
        void (*destroy)(void* self) noexcept;
    };

    template <typename T>
    static constexpr Ops OpsFor = {
        [](void* self) { (*static_cast<T*>(self))(); },
        [](void* destination, void* source) noexcept {
            ::new (destination) T(std::move(*static_cast<T*>(source)));
            static_cast<T*>(source)->~T();
        },
        [](void* self) noexcept { static_cast<T*>(self)->~T(); },
    };

    template <typename F>
    void Emplace(F&& callable) noexcept
    {
        using Stored = std::remove_cvref_t<F>;
        ::new (static_cast<void*>(m_storage)) Stored(std::forward<F>(callable));
        m_ops = &OpsFor<Stored>;
    }

    void MoveFrom(Action& other) noexcept
    {
        if (other.m_ops) {
            other.m_ops->relocate(m_storage, other.m_storage);
            m_ops = std::exchange(other.m_ops, nullptr);
        }
        m_info = std::exchange(other.m_info, {});
    }

    alignas(std::max_align_t) unsigned char m_storage[InlineSize];
    const Ops* m_ops = nullptr;
    ActionInfo m_info;
};

} // namespace Corekit
