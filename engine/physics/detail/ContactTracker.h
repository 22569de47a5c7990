#pragma once
// Internal to engine/physics: turns Bullet's contact manifolds into enter / stay / exit events.
//
// After each step the touching collider pairs are gathered (one record per pair of colliders,
// sorted by the pair's instance ids), compared with the previous step's list, and the hooks run:
// trigger pairs get OnTriggerEnter / OnTriggerExit, solid pairs OnCollisionEnter on their first
// step and OnCollisionStay on the following ones. Both lists keep their capacity, so a steady
// scene gathers without allocating.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class btDispatcher;

namespace Engine {
class Collider;
}

namespace Engine::PhysicsDetail {

class ContactTracker {
public:
    // Contacts closer than this count as touching (Bullet keeps points a little apart).
    static constexpr float ContactOffset = 0.01f;

    void Gather(btDispatcher& dispatcher, const std::array<std::uint32_t, 32>& layerMasks);
    void Dispatch();
    void Clear();
    // Room for this many touching pairs, made ahead so that play does not grow the lists.
    void Reserve(std::size_t pairs)
    {
        m_current.reserve(pairs);
        m_previous.reserve(pairs);
    }

    std::size_t GetPairCount() const { return m_current.size(); }

private:
    struct Pair {
        std::uint64_t key = 0;
        Ref<Collider> a;
        Ref<Collider> b;
        bool trigger = false;
        int count = 0;
        ContactPoint points[Collision::MaxContacts];   // normals point from b to a
        Vec3 velocityA{0.0f};
        Vec3 velocityB{0.0f};
    };

    static void Send(Collider& self, Collider& other, Hook hook, const Pair& pair, bool selfIsA);

    std::vector<Pair> m_current;
    std::vector<Pair> m_previous;
};

} // namespace Engine::PhysicsDetail
