#pragma once
// ListenerList<Ts...>: a list of callbacks taking (Ts...), invoked in the order they were added.
// The small "something happened to me" lists that components expose (a network character's
// OnSpawned, a health's OnReviveEvent, an inventory's OnItemAdded, a round's OnTimeEnded).
//
//   ListenerList<int> onValueChanged;
//   onValueChanged.Add(Corekit::Bind<&CoinsLabel::OnCoins>(this));
//   onValueChanged.Invoke(1200);
//   onValueChanged.Remove(Corekit::Bind<&CoinsLabel::OnCoins>(this));   // the oldest equal one
//
// An invocation calls the listeners present when it began: one added meanwhile waits for the
// next invocation, one removed meanwhile is not called after its removal. Listeners bound to a
// destroyed component are skipped (see Corekit::Delegate). Invoking allocates nothing.
#include "src/core/Delegate.h"

#include <cstddef>
#include <vector>

namespace Controller {

template <typename... Ts>
class ListenerList {
public:
    using Listener = Corekit::Delegate<Ts...>;

    void Add(const Listener& listener) { m_entries.push_back({listener, false}); }

    // Removes the oldest listener equal to `listener`; false when there is none.
    bool Remove(const Listener& listener)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry& e = m_entries[i];
            if (!e.removed && e.listener == listener) {
                if (m_invoking > 0) {
                    e.removed = true;
                    m_needsSweep = true;
                } else {
                    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return true;
            }
        }
        return false;
    }

    void Invoke(const Ts&... args)
    {
        const std::size_t count = m_entries.size();
        ++m_invoking;
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_entries[i].removed) {
                // A copy: the listener may add others and so move the entries.
                const Listener listener = m_entries[i].listener;
                listener(args...);
            }
        }
        if (--m_invoking == 0 && m_needsSweep) {
            std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
            m_needsSweep = false;
        }
    }

    std::size_t Count() const
    {
        std::size_t n = 0;
        for (const Entry& e : m_entries) {
            n += e.removed ? 0 : 1;
        }
        return n;
    }
    bool Contains(const Listener& listener) const
    {
        for (const Entry& e : m_entries) {
            if (!e.removed && e.listener == listener) {
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        if (m_invoking > 0) {
            for (Entry& e : m_entries) {
                e.removed = true;
            }
            m_needsSweep = true;
        } else {
            m_entries.clear();
        }
    }

private:
    struct Entry {
        Listener listener;
        bool removed;
    };
    std::vector<Entry> m_entries;
    int m_invoking = 0;
    bool m_needsSweep = false;
};

} // namespace Controller
