#pragma once
// EnabledList<T>: the enabled components of one type, kept by the components themselves in
// OnEnable / OnDisable, so that a system walks a dense array instead of searching the scenes.
//
//   class Camera : public Component {
//       friend class EnabledList<Camera>;
//       int m_listSlot = -1;                 // the list keeps it current
//       void OnEnable() override { EnabledList<Camera>::Add(*this); }
//       void OnDisable() override { EnabledList<Camera>::Remove(*this); }
//   };
//   for (Camera* c : EnabledList<Camera>::Items()) ...
//
// Removal swaps the last item into the hole (order is not kept; sort where order matters).
// Main thread only.
#include <utility>
#include <vector>

namespace Engine {

// Stable insertion sort for the handful of items systems order each frame (cameras, canvases):
// unlike std::stable_sort it never allocates a buffer.
template <typename T, typename Less>
void SortSmall(std::vector<T>& items, Less less)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) {
            std::swap(items[j], items[j - 1]);
        }
    }
}

template <typename T>
class EnabledList {
public:
    static const std::vector<T*>& Items() { return Storage(); }

    static void Add(T& item)
    {
        if (item.m_listSlot >= 0) {
            return;
        }
        std::vector<T*>& items = Storage();
        item.m_listSlot = static_cast<int>(items.size());
        items.push_back(&item);
    }

    static void Remove(T& item)
    {
        std::vector<T*>& items = Storage();
        const int slot = item.m_listSlot;
        item.m_listSlot = -1;
        if (slot < 0 || slot >= static_cast<int>(items.size()) || items[static_cast<std::size_t>(slot)] != &item) {
            return;
        }
        T* last = items.back();
        items.pop_back();
        // When the item was the last one there is no hole to fill: giving it its slot back
        // would make it look listed, and its next Add would be skipped.
        if (last != &item) {
            items[static_cast<std::size_t>(slot)] = last;
            last->m_listSlot = slot;
        }
    }

private:
    static std::vector<T*>& Storage()
    {
        static std::vector<T*> items;
        return items;
    }
};

} // namespace Engine
