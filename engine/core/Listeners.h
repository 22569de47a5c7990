#pragma once
// Listeners<Ts...>: the list of callbacks taking (Ts...) that an object exposes for "something
// happened to me" (a button's OnClick, a toggle's OnValueChanged, a health's OnReviveEvent, an
// inventory's OnItemAdded), called in the order they were added.
//
//   onValueChanged.Add(Engine::Bind<&CoinsLabel::OnCoins>(this));     // a delegate ...
//   onValueChanged.Remove(Engine::Bind<&CoinsLabel::OnCoins>(this));  // ... goes by equality
//   ListenerId id = button.OnClick().Add([this] { StartGame(); });    // a capturing lambda ...
//   button.OnClick().Remove(id);                                      // ... by the id Add gave
//
// Every Add returns an id (0 when nothing was added: a null delegate or an empty function), so
// delegates may be removed by id too. Removing by delegate takes the oldest equal listener.
//
// An invocation calls the listeners present when it began: one added meanwhile waits for the
// next invocation, one removed meanwhile (or cleared) is not called after its removal, and a
// lambda that removes itself stays alive until its call returns. Listeners bound to a destroyed
// component are skipped (see Delegate). Invoking allocates nothing; adding a capturing lambda
// allocates its copy once, and adding past the reserved room grows the list.
#include "engine/core/Delegate.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

using ListenerId = std::uint32_t;   // 0 is never a valid id

template <typename... Ts>
class Listeners {
public:
    using Listener = Delegate<Ts...>;
    using Callback = std::function<void(const Ts&...)>;

    ListenerId Add(const Listener& listener)
    {
        if (!listener) {
            return 0;
        }
        return Append(listener, nullptr);
    }

    // A callable that is not a delegate (a capturing lambda, a std::function); the list keeps
    // a copy, which is its identity, so only the returned id removes it.
    template <typename F>
        requires(!std::is_constructible_v<Listener, F> && std::is_invocable_v<std::decay_t<F>&, const Ts&...>)
    ListenerId Add(F&& callable)
    {
        auto owned = std::make_unique<Callback>(std::forward<F>(callable));
        if (!*owned) {
            return 0;
        }
        const Listener listener = Listener::FromCallable(*owned);
        return Append(listener, std::move(owned));
    }

    // False when no listener has that id (or it was removed already).
    bool Remove(ListenerId id)
    {
        return id != 0 && RemoveFirst([id](const Entry& e) { return e.id == id; });
    }

    // Removes the oldest listener equal to `listener`; false when there is none.
    bool Remove(const Listener& listener)
    {
        return RemoveFirst([&listener](const Entry& e) { return e.listener == listener; });
    }

    void Clear()
    {
        for (Entry& e : m_entries) {
            e.removed = true;
        }
        Sweep();
    }

    // Room for `count` listeners, so that adding up to that many later allocates nothing (a
    // list filled and emptied every round keeps what it grew to anyway).
    void Reserve(std::size_t count) { m_entries.reserve(count); }

    std::size_t Count() const
    {
        return static_cast<std::size_t>(std::ranges::count_if(m_entries, [](const Entry& e) { return !e.removed; }));
    }

    bool Contains(const Listener& listener) const
    {
        return std::ranges::any_of(m_entries, [&listener](const Entry& e) { return !e.removed && e.listener == listener; });
    }

    void Invoke(const Ts&... args)
    {
        const std::size_t count = m_entries.size();
        const InvokeGuard guard(*this);
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_entries[i].removed) {
                // A copy: the listener may add others and so move the entries. An owned
                // callable stays where it is until the sweep after the outermost invocation.
                const Listener listener = m_entries[i].listener;
                listener(args...);
            }
        }
    }

private:
    struct Entry {
        Listener listener;
        std::unique_ptr<Callback> owned;   // what `listener` calls, when the list keeps it
        ListenerId id = 0;
        bool removed = false;
    };

    // Ends an invocation even when a listener throws.
    struct InvokeGuard {
        explicit InvokeGuard(Listeners& l) : list(l) { ++list.m_invoking; }
        ~InvokeGuard()
        {
            --list.m_invoking;
            list.Sweep();
        }
        InvokeGuard(const InvokeGuard&) = delete;
        InvokeGuard& operator=(const InvokeGuard&) = delete;
        Listeners& list;
    };

    ListenerId Append(const Listener& listener, std::unique_ptr<Callback> owned)
    {
        if (++m_lastId == 0) {
            ++m_lastId;
        }
        m_entries.push_back({listener, std::move(owned), m_lastId, false});
        return m_lastId;
    }

    template <typename Match>
    bool RemoveFirst(const Match& match)
    {
        for (Entry& e : m_entries) {
            if (!e.removed && match(e)) {
                e.removed = true;
                Sweep();
                return true;
            }
        }
        return false;
    }

    // Drops removed entries once no invocation is running.
    void Sweep()
    {
        if (m_invoking == 0) {
            std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
        }
    }

    std::vector<Entry> m_entries;
    ListenerId m_lastId = 0;
    int m_invoking = 0;
};

} // namespace Engine
