#pragma once
// IdMap<V>: a flat hash map from 32-bit ids (instance ids) to V, for lookups on hot paths.
// Open addressing with linear probing and backward-shift deletion: inserting and erasing never
// allocate once the table has grown to its working size (it doubles at 50% load and never
// shrinks).
//
//   Corekit::IdMap<std::int32_t> owner;
//   owner.Insert(clone.GetInstanceId(), templateId);
//   if (std::int32_t* t = owner.Find(id)) { ... }
//   owner.Erase(id);
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Corekit {

template <typename V>
class IdMap {
public:
    V* Find(std::int32_t key)
    {
        const std::size_t i = Locate(key);
        return i == npos ? nullptr : &m_slots[i].value;
    }
    const V* Find(std::int32_t key) const { return const_cast<IdMap*>(this)->Find(key); }
    bool Contains(std::int32_t key) const { return Locate(key) != npos; }

    // Inserts or replaces. Returns the stored value.
    V& Insert(std::int32_t key, V value)
    {
        if ((m_size + 1) * 2 > m_slots.size()) {
            Grow();
        }
        std::size_t i = Home(key);
        while (m_slots[i].used) {
            if (m_slots[i].key == key) {
                m_slots[i].value = std::move(value);
                return m_slots[i].value;
            }
            i = (i + 1) & Mask();
        }
        m_slots[i].used = true;
        m_slots[i].key = key;
        m_slots[i].value = std::move(value);
        ++m_size;
        return m_slots[i].value;
    }

    // V& for the key, default-constructed when new.
    V& operator[](std::int32_t key)
    {
        if (V* found = Find(key)) {
            return *found;
        }
        return Insert(key, V{});
    }

    bool Erase(std::int32_t key)
    {
        std::size_t hole = Locate(key);
        if (hole == npos) {
            return false;
        }
        // Backward shift: pull later members of the probe run into the hole so that lookups
        // never need tombstones.
        std::size_t next = (hole + 1) & Mask();
        while (m_slots[next].used) {
            const std::size_t home = Home(m_slots[next].key);
            // Move `next` into the hole unless its home lies cyclically in (hole, next].
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!stays) {
                m_slots[hole].key = m_slots[next].key;
                m_slots[hole].value = std::move(m_slots[next].value);
                hole = next;
            }
            next = (next + 1) & Mask();
        }
        m_slots[hole].used = false;
        m_slots[hole].value = V{};
        --m_size;
        return true;
    }

    std::size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    void Clear()
    {
        for (Slot& s : m_slots) {
            s = Slot{};
        }
        m_size = 0;
    }
    // Makes room for `count` entries without growing later.
    void Reserve(std::size_t count)
    {
        while (count * 2 > m_slots.size()) {
            Grow();
        }
    }

    template <typename F>
    void ForEach(F&& f) const
    {
        for (const Slot& s : m_slots) {
            if (s.used) {
                f(s.key, s.value);
            }
        }
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Slot {
        std::int32_t key = 0;
        bool used = false;
        V value{};
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(std::int32_t key) const
    {
        // Fibonacci hashing spreads consecutive ids over the table.
        const std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & Mask();
    }

    std::size_t Locate(std::int32_t key) const
    {
        if (m_size == 0) {
            return npos;
        }
        std::size_t i = Home(key);
        while (m_slots[i].used) {
            if (m_slots[i].key == key) {
                return i;
            }
            i = (i + 1) & Mask();
        }
        return npos;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_size = 0;
        for (Slot& s : old) {
            if (s.used) {
                Insert(s.key, std::move(s.value));
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

} // namespace Corekit
