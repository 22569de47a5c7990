#pragma once
// RaycastHitComparer: orders ray-cast hits nearest first, hits without a scene node last. The
// comparer of QuickSelect for the weapon's hit buffer.
//
//   RaycastHit* nearest = QuickSelect::SmallestK(m_Hits, hitCount, 0, RaycastHitComparer{});
//
// Works on Engine::RaycastHit and any hit record with a `distance` and a `transform` (or
// `collider`) pointer member; specialise RaycastHitTraits for a record of another shape.
#include <climits>
#include <type_traits>

namespace Controller::Utils {

template <typename Hit>
struct RaycastHitTraits {
    static bool HasSceneNode(const Hit& hit)
    {
        if constexpr (requires { hit.transform; }) {
            return hit.transform != nullptr;
        } else if constexpr (requires { hit.collider; }) {
            return hit.collider != nullptr;
        } else {
            static_assert(sizeof(Hit) == 0, "RaycastHitTraits: say how a hit names its scene node");
            return false;
        }
    }
    static float Distance(const Hit& hit) { return static_cast<float>(hit.distance); }
};

struct RaycastHitComparer {
    // INT_MAX when x has no scene node, else INT_MIN when y has none, else -1, 0 or 1 by
    // distance.
    template <typename Hit>
    static int Compare(const Hit& x, const Hit& y)
    {
        using Traits = RaycastHitTraits<Hit>;
        if (!Traits::HasSceneNode(x)) {
            return INT_MAX;
        }
        if (!Traits::HasSceneNode(y)) {
            return INT_MIN;
        }
        const float dx = Traits::Distance(x);
        const float dy = Traits::Distance(y);
        return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }

    template <typename Hit>
    int operator()(const Hit& x, const Hit& y) const
    {
        return Compare(x, y);
    }
};

} // namespace Controller::Utils
