#pragma once
// Delegate<Ts...>: a comparable callback taking (Ts...): what Listeners and the game's event bus call.
//
//   auto onDamage = Engine::Bind<&Health::OnDamage>(this);   // Delegate<DamageData>
//   onDamage(damage);
//   onDamage == Engine::Bind<&Health::OnDamage>(this);        // true: same method, same object
//   Engine::Delegate<int> f(&FreeFunction);                   // a free function equals itself
//   Engine::Delegate<> g([] { ... });                          // so does a capture-less lambda
//
// Ts are the plain argument types (no const, no reference): a method declared as
// OnDamage(const DamageData&) and one declared as OnDamage(DamageData) both bind to
// Delegate<DamageData>. Arguments are passed on as const references; a listener that wants to
// change an argument takes it by value.
//
// A delegate is four words, trivially copyable, and never allocates. Equality is "same function,
// same target": a method bound through a derived pointer equals the same method bound through a
// base pointer, because the target is stored as the class that declares the method.
//
// When the target is an engine object (a component), the delegate also keeps its handle: once
// that object is destroyed the delegate reads as expired and calling it does nothing, so a
// listener that forgot to unsubscribe is skipped instead of being called on freed memory.
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <bit>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Engine {

template <typename... Ts>
class Delegate;

namespace Detail {

union DelegateTarget {
    void* object;
    void (*function)();
};
static_assert(sizeof(void*) == sizeof(void (*)()), "delegates store object and function pointers alike");

// The erased form shared by every Delegate<Ts...>: what the event bus stores.
struct DelegateData {
    void (*stub)() = nullptr;         // the typed trampoline, cast back by Delegate<Ts...>
    DelegateTarget target{nullptr};
    Handle handle;            // index 0: the target is not an engine object
    std::string_view (*name)() = nullptr;

    bool IsAlive() const { return handle.IsNull() || HandleTable::Resolve(handle) != nullptr; }
    friend bool operator==(const DelegateData& a, const DelegateData& b)
    {
        return a.stub == b.stub && std::bit_cast<std::uintptr_t>(a.target) == std::bit_cast<std::uintptr_t>(b.target) &&
               a.handle == b.handle;
    }
};

template <typename M>
struct MemberTraits;

#define ENGINE_MEMBER_TRAITS(QUALIFIERS, CONST)                                                                 \
    template <typename C, typename... Ps>                                                                        \
    struct MemberTraits<void (C::*)(Ps...) QUALIFIERS> {                                                         \
        using Class = C;                                                                                         \
        using Target = CONST C;                                                                                  \
        using DelegateType = Delegate<std::remove_cvref_t<Ps>...>;                                               \
    };
ENGINE_MEMBER_TRAITS(, )
ENGINE_MEMBER_TRAITS(const, const)
ENGINE_MEMBER_TRAITS(noexcept, )
ENGINE_MEMBER_TRAITS(const noexcept, const)
#undef ENGINE_MEMBER_TRAITS

template <typename F>
struct FunctionTraits;
template <typename... Ps>
struct FunctionTraits<void (*)(Ps...)> {
    using DelegateType = Delegate<std::remove_cvref_t<Ps>...>;
};
template <typename... Ps>
struct FunctionTraits<void (*)(Ps...) noexcept> {
    using DelegateType = Delegate<std::remove_cvref_t<Ps>...>;
};

template <typename P, typename T>
constexpr bool ParameterAccepts = std::is_same_v<std::remove_cvref_t<P>, T> &&
                                  (!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>);

std::string_view UnnamedFunction();

} // namespace Detail

template <typename... Ts>
class Delegate {
    static_assert(((std::is_same_v<Ts, std::remove_cvref_t<Ts>> && !std::is_array_v<Ts>) && ...),
                  "Delegate<Ts...>: name the plain argument types (no const, no reference, no array)");

public:
    using Stub = void (*)(Detail::DelegateTarget, const Ts&...);

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free function taking (Ts...) by value or const reference.
    template <typename... Ps>
        requires(sizeof...(Ps) == sizeof...(Ts) && (Detail::ParameterAccepts<Ps, Ts> && ...))
    Delegate(void (*function)(Ps...))
    {
        if (function) {
            m_data.stub = reinterpret_cast<void (*)()>(&FunctionStub<Ps...>);
            m_data.target.function = reinterpret_cast<void (*)()>(function);
            m_data.name = &Detail::UnnamedFunction;
        }
    }

    // A capture-less lambda (or any empty function object). Every evaluation of the same lambda
    // expression has the same type, so it compares equal to itself.
    template <typename F>
        requires(std::is_empty_v<F> && std::is_default_constructible_v<F> && std::is_invocable_v<const F&, const Ts&...> &&
                 !std::is_same_v<std::remove_cvref_t<F>, Delegate> && !std::is_pointer_v<F>)
    Delegate(F)
    {
        m_data.stub = reinterpret_cast<void (*)()>(&EmptyCallableStub<F>);
        m_data.name = &TypeName<F>;
    }

    // A method of `target`'s class. Prefer Engine::Bind<&C::Method>(target), which deduces Ts.
    template <auto Method>
    static Delegate FromMethod(typename Detail::MemberTraits<decltype(Method)>::Target* target)
    {
        using Traits = Detail::MemberTraits<decltype(Method)>;
        static_assert(std::is_same_v<typename Traits::DelegateType, Delegate>,
                      "Bind: the method's parameters do not match the delegate's argument types");
        Delegate d;
        if (!target) {
            return d;
        }
        d.m_data.stub = reinterpret_cast<void (*)()>(&MethodStub<Method, typename Traits::Target>);
        d.m_data.target.object = const_cast<void*>(static_cast<const void*>(target));
        d.m_data.name = &ValueName<Method>;
        if constexpr (std::is_base_of_v<Object, typename Traits::Class>) {
            d.m_data.handle = static_cast<const Object*>(target)->GetHandle();
        }
        return d;
    }

    // A free function named at compile time (its name shows in log messages).
    template <auto Function>
    static Delegate FromFunction()
    {
        Delegate d(Function);
        if (d) {
            d.m_data.name = &ValueName<Function>;
        }
        return d;
    }

    // A callable object the caller keeps alive for as long as the delegate is used. Its identity
    // is its address.
    template <typename F>
    static Delegate FromCallable(F& callable)
    {
        static_assert(std::is_invocable_v<F&, const Ts&...>, "FromCallable: F cannot be called with (Ts...)");
        Delegate d;
        d.m_data.stub = reinterpret_cast<void (*)()>(&CallableStub<F>);
        d.m_data.target.object = const_cast<void*>(static_cast<const void*>(&callable));
        d.m_data.name = &TypeName<F>;
        return d;
    }

    // Calls the target; does nothing for a null or expired delegate.
    void operator()(const Ts&... args) const
    {
        if (m_data.stub && m_data.IsAlive()) {
            reinterpret_cast<Stub>(m_data.stub)(m_data.target, args...);
        }
    }

    bool IsNull() const { return m_data.stub == nullptr; }
    explicit operator bool() const { return m_data.stub != nullptr; }
    // Bound to an engine object that has been destroyed since.
    bool IsExpired() const { return m_data.stub && !m_data.IsAlive(); }
    // The engine object the delegate is bound to (null when it is not bound to one).
    Handle GetTargetHandle() const { return m_data.handle; }
    // "&Game::RoundMode::OnRoundEnded", a lambda's type name, or "" for a null delegate.
    std::string_view GetMethodName() const { return m_data.name ? m_data.name() : std::string_view{}; }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.m_data == b.m_data; }

    // The erased form (for containers of mixed signatures) and back.
    const Detail::DelegateData& GetData() const { return m_data; }
    static Delegate FromData(const Detail::DelegateData& data)
    {
        Delegate d;
        d.m_data = data;
        return d;
    }

private:
    template <auto Method, typename Target>
    static void MethodStub(Detail::DelegateTarget t, const Ts&... args)
    {
        (static_cast<Target*>(t.object)->*Method)(args...);
    }

    template <typename... Ps>
    static void FunctionStub(Detail::DelegateTarget t, const Ts&... args)
    {
        reinterpret_cast<void (*)(Ps...)>(t.function)(args...);
    }

    template <typename F>
    static void EmptyCallableStub(Detail::DelegateTarget, const Ts&... args)
    {
        const F f{};
        f(args...);
    }

    template <typename F>
    static void CallableStub(Detail::DelegateTarget t, const Ts&... args)
    {
        (*static_cast<F*>(t.object))(args...);
    }

    Detail::DelegateData m_data;
};

// Binds a method to its object: Engine::Bind<&Health::OnDamage>(this). The argument types
// come from the method's parameters.
template <auto Method>
auto Bind(typename Detail::MemberTraits<decltype(Method)>::Target* target) ->
    typename Detail::MemberTraits<decltype(Method)>::DelegateType
{
    return Detail::MemberTraits<decltype(Method)>::DelegateType::template FromMethod<Method>(target);
}

// Binds a free function named at compile time: Engine::Bind<&OnLaunch>(). Same as
// Delegate(&OnLaunch), with the argument types deduced.
template <auto Function>
    requires std::is_pointer_v<decltype(Function)>
auto Bind() -> typename Detail::FunctionTraits<decltype(Function)>::DelegateType
{
    return Detail::FunctionTraits<decltype(Function)>::DelegateType::template FromFunction<Function>();
}

} // namespace Engine
