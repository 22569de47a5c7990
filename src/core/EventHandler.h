#pragma once
// EventHandler: the string-keyed event bus through which the game's parts talk.
//
// Events are named by typed constants (Corekit::Event<Ts...>, held in the name tables), so the
// compiler checks that listeners and raisers agree on the arguments:
//
//   // listener (a component keeps its subscriptions in a Corekit::Subscriptions member)
//   EventHandler::Subscribe(Events::OnMatchStarted, Corekit::Bind<&UIManager::OnMatchStarted>(this));
//   EventHandler::Subscribe(character, CharacterEvents::OnCharacterDeath, Corekit::Bind<&Ragdoll::OnDeath>(this));
//   // raiser: the values convert to the event's types
//   EventHandler::Execute(Events::OnMatchPaused, true);
//   EventHandler::Execute(character, CharacterEvents::OnCharacterAbilityActive, jump, true);
//   EventHandler::Subscribe(Events::OnMatchEnded, &OnMatchEndedFreeFunction);
//   EventHandler::Subscribe(Events::OnMatchEnded, [] { ... });   // capture-less
//
// The by-name overloads (a string for the name, the types from the values or the delegate) serve
// names known only at run time, such as the animation events a clip carries; a typed and a
// by-name call with the same name and types reach the same listeners.
//
// Rules:
// - Events are global (by name) or scoped to a scene object (by object and name). Names compare
//   exactly. A scope is keyed by the object's handle, so a destroyed scope never dangles and a
//   new object never inherits the listeners of a dead one.
// - A listener is called only by raises with exactly its argument types (Ts of its Delegate; the
//   raiser's types are the static types of the values it passes, or the ones it names).
//   Zero to six arguments.
// - Newest subscriber first. Subscribing twice means being called twice; Unsubscribe removes
//   the oldest matching record.
// - During a raise: listeners subscribed meanwhile are not called by it; listeners removed
//   meanwhile (the running one or any other) are not called after their removal; every other
//   listener present when the raise began is called exactly once.
// - A listener bound to a component that was destroyed without unsubscribing is dropped, with a
//   warning, the next time a raise reaches it.
// - Raising allocates nothing; subscribing may grow a list, or make an entry for a new name or
//   scope when no spare one waits (ReserveSpare). Main thread only.
// - A failure (exception) inside a listener propagates to the raiser; later listeners of that
//   raise are not called.
#include "engine/core/SceneObject.h"
#include "src/core/Delegate.h"
#include "src/core/Event.h"
#include "src/core/EventArg.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace Corekit {

// The scope of an event: a scene object, by handle. Null for "no scope".
class EventScope {
public:
    EventScope(const Engine::SceneObject* object) : m_handle(object ? object->GetHandle() : Engine::Handle{}) {}
    EventScope(const Engine::SceneObject& object) : m_handle(object.GetHandle()) {}
    EventScope(const Engine::Ref<Engine::SceneObject>& ref) : m_handle(ref.GetHandle()) {}
    // A scope kept by handle, which may name an object destroyed since.
    explicit EventScope(Engine::Handle handle) : m_handle(handle) {}

    Engine::Handle GetHandle() const { return m_handle; }
    // The object, while it exists.
    Engine::SceneObject* Get() const;
    std::uint64_t Key() const { return (std::uint64_t{m_handle.index} << 32) | m_handle.generation; }

private:
    Engine::Handle m_handle;
};

// What the raise observer sees of one raise.
struct RaiseRecord {
    std::string_view name;
    const Engine::SceneObject* scope = nullptr;   // null for a global event
    std::span<const EventArg> args;
};
using RaiseObserver = void (*)(const RaiseRecord& raise, void* user);

namespace Detail {

// The signature of a record: its plain argument types.
template <typename... Ts>
struct SignatureTag {
    static constexpr char id = 0;
};
template <typename... Ts>
constexpr const void* SignatureOf()
{
    return &SignatureTag<Ts...>::id;
}

// Compares argument lists of typed events and listeners.
template <typename... As>
struct TypeList {};

struct ListenerRecord {
    const void* signature;
    DelegateData callback;
    bool removed = false;   // unsubscribed during a raise; swept when the raise ends
};

struct ListenerList;

// The untyped core of the bus (EventHandler.cpp).
struct EventBus {
    static ListenerList* Find(std::string_view name);
    static ListenerList* Find(const EventScope& scope, std::string_view name);
    static void Add(const EventScope* scope, std::string_view name, const ListenerRecord& record);
    static void Remove(const EventScope* scope, std::string_view name, const void* signature, const DelegateData& callback);
    static std::size_t RecordCount(const ListenerList& list);
    static ListenerRecord* RecordAt(ListenerList& list, std::size_t position);
    static void BeginRaise(ListenerList& list);
    static void EndRaise(ListenerList& list, const EventScope* scope, std::string_view name);
    static void DropExpired(ListenerList& list, std::size_t position, std::string_view name);
    static void Notify(std::string_view name, const EventScope* scope, std::span<const EventArg> args);

    inline static RaiseObserver observer = nullptr;
    inline static void* observerUser = nullptr;
};

// Ends the raise even when a listener throws.
struct RaiseGuard {
    ListenerList& list;
    const EventScope* scope;
    std::string_view name;
    RaiseGuard(ListenerList& l, const EventScope* s, std::string_view n) : list(l), scope(s), name(n) { EventBus::BeginRaise(list); }
    ~RaiseGuard() { EventBus::EndRaise(list, scope, name); }
    RaiseGuard(const RaiseGuard&) = delete;
    RaiseGuard& operator=(const RaiseGuard&) = delete;
};

} // namespace Detail

class EventHandler {
public:
    EventHandler() = delete;

    // --- raising -------------------------------------------------------------------------------
    // By name: the event's types are the static types of the values, or the ones named.
    template <typename... Ts>
    static void Execute(std::string_view name, const Ts&... args)
    {
        Raise<Ts...>(nullptr, name, args...);
    }
    // Does nothing when the scope object is null or destroyed.
    template <typename... Ts>
    static void Execute(const EventScope& scope, std::string_view name, const Ts&... args)
    {
        if (!scope.Get()) {
            return;
        }
        Raise<Ts...>(&scope, name, args...);
    }

    // Typed: the values convert to exactly the event's argument types.
    template <typename... Ts>
    static void Execute(Event<Ts...> event, const std::type_identity_t<Ts>&... args)
    {
        Raise<Ts...>(nullptr, event.name, args...);
    }
    template <typename... Ts>
    static void Execute(const EventScope& scope, Event<Ts...> event, const std::type_identity_t<Ts>&... args)
    {
        Execute<Ts...>(scope, event.name, args...);
    }

    // --- listening -----------------------------------------------------------------------------
    // Typed: the callback takes exactly the event's argument types (a Delegate, a free function
    // or a capture-less lambda); any other delegate is refused at compile time.
    template <typename... Ts>
    static void Subscribe(Event<Ts...> event, const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Subscribe<Ts...>(event.name, callback);
    }
    template <typename... Ts>
    static void Subscribe(const EventScope& scope, Event<Ts...> event,
                          const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Subscribe<Ts...>(scope, event.name, callback);
    }
    template <typename... Ts>
    static void Unsubscribe(Event<Ts...> event, const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Unsubscribe<Ts...>(event.name, callback);
    }
    // Works by handle, like the by-name one.
    template <typename... Ts>
    static void Unsubscribe(const EventScope& scope, Event<Ts...> event,
                            const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Unsubscribe<Ts...>(scope, event.name, callback);
    }
    template <typename... Es, typename... Ds>
        requires(!std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>)
    static void Subscribe(Event<Es...>, const Delegate<Ds...>&)
    {
        static_assert(std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>,
                      "Subscribe: the listener's argument types differ from the event's");
    }
    template <typename... Es, typename... Ds>
        requires(!std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>)
    static void Subscribe(const EventScope&, Event<Es...>, const Delegate<Ds...>&)
    {
        static_assert(std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>,
                      "Subscribe: the listener's argument types differ from the event's");
    }

    // By name.
    template <typename... Ts>
    static void Subscribe(std::string_view name, const Delegate<Ts...>& callback)
    {
        Detail::EventBus::Add(nullptr, name, {Detail::SignatureOf<Ts...>(), callback.GetData()});
    }
    // Does nothing when the scope object is null or destroyed.
    template <typename... Ts>
    static void Subscribe(const EventScope& scope, std::string_view name, const Delegate<Ts...>& callback)
    {
        if (!scope.Get()) {
            return;
        }
        Detail::EventBus::Add(&scope, name, {Detail::SignatureOf<Ts...>(), callback.GetData()});
    }
    template <typename... Ps>
    static void Subscribe(std::string_view name, void (*function)(Ps...))
    {
        Subscribe(name, Delegate<std::remove_cvref_t<Ps>...>(function));
    }
    template <typename... Ps>
    static void Subscribe(const EventScope& scope, std::string_view name, void (*function)(Ps...))
    {
        Subscribe(scope, name, Delegate<std::remove_cvref_t<Ps>...>(function));
    }

    template <typename... Ts>
    static void Unsubscribe(std::string_view name, const Delegate<Ts...>& callback)
    {
        Detail::EventBus::Remove(nullptr, name, Detail::SignatureOf<Ts...>(), callback.GetData());
    }
    // Works by handle, so a listener can still unsubscribe after its scope object was destroyed.
    template <typename... Ts>
    static void Unsubscribe(const EventScope& scope, std::string_view name, const Delegate<Ts...>& callback)
    {
        if (scope.GetHandle().IsNull()) {
            return;
        }
        Detail::EventBus::Remove(&scope, name, Detail::SignatureOf<Ts...>(), callback.GetData());
    }
    template <typename... Ps>
    static void Unsubscribe(std::string_view name, void (*function)(Ps...))
    {
        Unsubscribe(name, Delegate<std::remove_cvref_t<Ps>...>(function));
    }
    template <typename... Ps>
    static void Unsubscribe(const EventScope& scope, std::string_view name, void (*function)(Ps...))
    {
        Unsubscribe(scope, name, Delegate<std::remove_cvref_t<Ps>...>(function));
    }

    // Empties both tables. Safe inside a raise: the raise calls nobody after it.
    static void Clear();
    // Start-up reset: the same as Clear, run before any scene loads.
    static void DomainReset();
    // Makes spare entries until `names` names and `scopes` scopes wait to be reused, and gives
    // every table room for a few more names, so that that many more subscriptions under new
    // names or scopes allocate nothing (a match makes room before its fights).
    static void ReserveSpare(std::size_t names, std::size_t scopes);

    // --- introspection (tests, tools) ----------------------------------------------------------
    // Records under the name, of every signature.
    static std::size_t ListenerCount(std::string_view name);
    static std::size_t ListenerCount(const EventScope& scope, std::string_view name);
    template <typename... Ts>
    static std::size_t ListenerCount(Event<Ts...> event)
    {
        return ListenerCount(event.name);
    }
    template <typename... Ts>
    static std::size_t ListenerCount(const EventScope& scope, Event<Ts...> event)
    {
        return ListenerCount(scope, event.name);
    }
    static bool HasEvent(std::string_view name);
    static bool HasScope(const EventScope& scope);
    static std::size_t ScopeCount();

    // --- tracing -------------------------------------------------------------------------------
    // One optional global observer, told of every raise (listened to or not) before its
    // listeners run. Costs one pointer test per raise while unset. Null removes it.
    static void SetRaiseObserver(RaiseObserver observer, void* user = nullptr);

private:
    template <typename... Ts>
    static void Raise(const EventScope* scope, std::string_view name, const Ts&... args)
    {
        static_assert(sizeof...(Ts) <= 6, "events carry at most six arguments");
        static_assert((!std::is_array_v<Ts> && ...), "pass strings as std::string_view, not as arrays");
        if (Detail::EventBus::observer) [[unlikely]] {
            const EventArg converted[sizeof...(Ts) + 1] = {EventArgTraits<Ts>::Make(args)..., EventArg{}};
            Detail::EventBus::Notify(name, scope, std::span<const EventArg>(converted, sizeof...(Ts)));
        }
        Detail::ListenerList* list = scope ? Detail::EventBus::Find(*scope, name) : Detail::EventBus::Find(name);
        if (!list) {
            return;
        }
        const void* signature = Detail::SignatureOf<Ts...>();
        Detail::RaiseGuard guard(*list, scope, name);
        // Positions never shift during a raise (removals only mark records), and records added
        // meanwhile sit above the count read here.
        for (std::size_t p = Detail::EventBus::RecordCount(*list); p-- > 0;) {
            const Detail::ListenerRecord& record = *Detail::EventBus::RecordAt(*list, p);
            if (record.removed || record.signature != signature) {
                continue;
            }
            if (!record.callback.IsAlive()) {
                Detail::EventBus::DropExpired(*list, p, name);
                continue;
            }
            // A copy: the listener may subscribe others and so move the records.
            const Detail::DelegateData callback = record.callback;
            if (callback.stub) {
                reinterpret_cast<typename Delegate<Ts...>::Stub>(callback.stub)(callback.target, args...);
            }
        }
    }
};

} // namespace Corekit
