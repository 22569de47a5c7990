#pragma once
// The enabled animators and rig builders, in the order they were enabled. Components add
// themselves on enable and leave on disable; a pass may enable or disable components (event
// callbacks do) without disturbing the walk: removals during a pass leave a hole that is
// closed once the pass ends. Main thread only.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace Engine::AnimDetail {

template <typename T>
class ActiveList {
public:
    void Add(T* item) { m_items.push_back(item); }

    void Remove(T* item)
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it == m_items.end()) {
            return;
        }
        if (m_passDepth > 0) {
            *it = nullptr;
            m_holes = true;
        } else {
            m_items.erase(it);
        }
    }

    template <typename Fn>
    void ForEach(Fn&& fn)
    {
        ++m_passDepth;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (T* item = m_items[i]) {
                fn(*item);
            }
        }
        if (--m_passDepth == 0 && m_holes) {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
            m_holes = false;
        }
    }

    std::size_t Size() const { return m_items.size(); }

private:
    std::vector<T*> m_items;
    int m_passDepth = 0;
    bool m_holes = false;
};

} // namespace Engine::AnimDetail

namespace Engine {
class Animator;
class RigBuilder;
namespace AnimDetail {
// The process-wide lists the AnimationSystem walks (defined in AnimationSystem.cpp).
ActiveList<Animator>& ActiveAnimators();
ActiveList<RigBuilder>& ActiveRigBuilders();
} // namespace AnimDetail
} // namespace Engine
