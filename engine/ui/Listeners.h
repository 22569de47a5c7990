#pragma once
// Listeners<Args...>: a list of callbacks that a widget invokes (clicks, value changes).
//
//   ListenerId id = button.OnClick().Add([this] { StartGame(); });
//   ...
//   button.OnClick().Remove(id);                    // when the listener goes away
//
// Invoke() calls listeners in the order they were added. Listeners added during an Invoke wait
// for the next one; listeners removed during an Invoke are not called.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using ListenerId = std::uint32_t;   // 0 is never a valid id

template <typename... Args>
class Listeners {
public:
    using Callback = std::function<void(Args...)>;

    ListenerId Add(Callback callback)
    {
        if (!callback) {
            return 0;
        }
        const ListenerId id = ++m_lastId;
        m_entries.push_back({id, std::move(callback)});
        return id;
    }

    bool Remove(ListenerId id)
    {
        for (Entry& e : m_entries) {
            if (e.id == id && e.id != 0) {
                e.id = 0;   // compacted once no Invoke is running
                m_hasRemoved = true;
                Compact();
                return true;
            }
        }
        return false;
    }

    void Clear()
    {
        for (Entry& e : m_entries) {
            e.id = 0;
        }
        m_hasRemoved = true;
        Compact();
    }

    std::size_t Count() const
    {
        std::size_t n = 0;
        for (const Entry& e : m_entries) {
            n += e.id != 0 ? 1u : 0u;
        }
        return n;
    }

    void Invoke(Args... args)
    {
        const std::size_t count = m_entries.size();
        ++m_invoking;
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[i].id != 0) {
                // A copy: the callback may remove itself (or everything) while it runs.
                Callback callback = m_entries[i].callback;
                callback(args...);
            }
        }
        --m_invoking;
        Compact();
    }

private:
    struct Entry {
        ListenerId id;
        Callback callback;
    };

    void Compact()
    {
        if (m_invoking > 0 || !m_hasRemoved) {
            return;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id != 0) {
                if (kept != i) {
                    m_entries[kept] = std::move(m_entries[i]);
                }
                ++kept;
            }
        }
        m_entries.resize(kept);
        m_hasRemoved = false;
    }

    std::vector<Entry> m_entries;
    ListenerId m_lastId = 0;
    int m_invoking = 0;
    bool m_hasRemoved = false;
};

} // namespace Engine
