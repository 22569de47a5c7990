#pragma once
// Subscriptions: the bus subscriptions one component holds, removed together.
//
//   void Hud::OnEnable() {
//       m_subscriptions.Add(Events::OnMatchStarted, Corekit::Bind<&Hud::OnMatchStarted>(this));
//       m_subscriptions.Add(character, CharacterEvents::OnCharacterDeath, Corekit::Bind<&Hud::OnDeath>(this));
//   }
//   void Hud::OnDisable() { m_subscriptions.Clear(); }   // and the destructor clears what is left
//
// - Adding what is already held (same scope, name, types and callback) does nothing, so a
//   component that enables twice is still called once per raise.
// - A scoped Add does nothing when the scope object is null or destroyed (as on the bus). The
//   scope is kept by handle: Clear still removes the listener after its scope object is gone.
// - Clear is safe inside a raise of one of the held events, including from a listener whose
//   component is being destroyed: the bus calls no removed listener after its removal.
// - Not copyable and not movable: the holder's address never matters, but a copy would remove
//   the same subscriptions twice.
// - Adding may allocate; raising and Clear do not.
#include "src/core/EventHandler.h"

#include "engine/core/Handle.h"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Corekit {

class Subscriptions {
public:
    Subscriptions() = default;
    ~Subscriptions() { Clear(); }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    template <typename... Ts>
    void Add(Event<Ts...> event, const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Add<Ts...>(event.name, callback);
    }
    template <typename... Ts>
    void Add(const EventScope& scope, Event<Ts...> event, const std::type_identity_t<Delegate<Ts...>>& callback)
    {
        Add<Ts...>(scope, event.name, callback);
    }
    template <typename... Es, typename... Ds>
        requires(!std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>)
    void Add(Event<Es...>, const Delegate<Ds...>&)
    {
        static_assert(std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>,
                      "Subscriptions::Add: the listener's argument types differ from the event's");
    }
    template <typename... Es, typename... Ds>
        requires(!std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>)
    void Add(const EventScope&, Event<Es...>, const Delegate<Ds...>&)
    {
        static_assert(std::is_same_v<Detail::TypeList<Es...>, Detail::TypeList<Ds...>>,
                      "Subscriptions::Add: the listener's argument types differ from the event's");
    }

    // By name, for names known only at run time. The name's characters must outlive the
    // subscription.
    template <typename... Ts>
    void Add(std::string_view name, const Delegate<Ts...>& callback)
    {
        Hold({Engine::Handle{}, name, Detail::SignatureOf<Ts...>(), callback.GetData()});
    }
    template <typename... Ts>
    void Add(const EventScope& scope, std::string_view name, const Delegate<Ts...>& callback)
    {
        if (scope.Get()) {
            Hold({scope.GetHandle(), name, Detail::SignatureOf<Ts...>(), callback.GetData()});
        }
    }

    // Removes every held subscription from the bus.
    void Clear();
    // Room for `count` subscriptions, so that adding up to that many allocates nothing.
    void Reserve(std::size_t count) { m_entries.reserve(count); }
    bool IsEmpty() const { return m_entries.empty(); }
    std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        Engine::Handle scope;   // null: a global event
        std::string_view name;
        const void* signature;
        Detail::DelegateData callback;
    };

    void Hold(const Entry& entry);

    std::vector<Entry> m_entries;
};

} // namespace Corekit
