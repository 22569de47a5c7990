#pragma once
// Internal to engine/physics: the static scenery's broadphase proxies in a uniform grid over the
// ground plane, for the queries whose layers hold nothing but static objects (the locomotion's
// wall, snapping and penetration queries, the camera's cast).
//
// Bullet keeps everything that stopped moving, scenery and frozen ragdoll bones alike, in the
// fixed tree of its broadphase, so a query walking it passes the whole map's boxes on the way
// to anything else. When no object on a query's layers can move, the grid hands over the same
// proxies the walk would (each tested against its tree leaf exactly as the walk tests it) and in
// the order it would visit them, so that every callback sees what it saw before, ties included.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

class StaticIndex {
public:
    // Whether the index stands in for the broadphase on `layers`: every object on them is
    // static. `revision` is the clock of the newest change on those layers, `now` the clock; a
    // change since the last scan of the world rebuilds the grid first.
    bool Answers(const btCollisionWorld& world, std::uint32_t layers, std::uint64_t revision, std::uint64_t now);

    // The static proxies a shape with bounds [min, max] about a point meets on its way from
    // `from` to `to`, as ForEachProxy hands them over.
    // `layers` are those the index answered for.
    void ForEachProxy(std::uint32_t layers, const btVector3& from, const btVector3& to, const btVector3& min,
                      const btVector3& max, btBroadphaseRayCallback& callback);
    // The static proxies whose bounds meet [min, max], as btDbvtBroadphase::aabbTest hands them over.
    void ForEachOverlap(std::uint32_t layers, const btVector3& min, const btVector3& max, btBroadphaseAabbCallback& callback);

    // Off: every query walks Bullet's broadphase (the reference the index is checked against).
    static void SetEnabled(bool enabled);

private:
    struct Found {
        btDbvtProxy* proxy = nullptr;
        bool fixed = false;       // in Bullet's fixed tree
        std::uint64_t path = 0;   // the way down the tree: smaller is walked earlier
    };

    void Rebuild(const btCollisionWorld& world);
    int Column(btScalar x) const;
    int Row(btScalar z) const;
    // Gathers the proxies on `layers` in the cells under [low, high] whose tree leaf passes
    // `meets`, in the order of Bullet's walk.
    template <typename Meets>
    void Gather(std::uint32_t layers, const btVector3& low, const btVector3& high, Meets&& meets);

    std::vector<btDbvtProxy*> m_proxies;       // the static objects' broadphase proxies
    std::vector<std::uint32_t> m_layers;       // and their layers
    std::vector<std::uint32_t> m_cellStart;    // per cell, where its run in m_cellItems begins
    std::vector<std::uint32_t> m_cellItems;    // indices into m_proxies, cell by cell
    std::vector<std::uint32_t> m_seen;         // per proxy, the query that last gathered it
    std::vector<Found> m_found;                // scratch of one query
    std::uint32_t m_query = 0;
    btScalar m_originX = 0;
    btScalar m_originZ = 0;
    btScalar m_cellSize = 1;
    int m_columns = 0;
    int m_rows = 0;
    std::uint32_t m_movableLayers = 0;         // layers of every object that is not static
    std::uint64_t m_scannedAt = 0;
    bool m_scanned = false;
};

} // namespace Engine::PhysicsDetail
