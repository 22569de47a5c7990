#include "engine/physics/detail/StaticIndex.h"

#include "engine/physics/detail/Backend.h"
#include "engine/physics/detail/BoxSweep.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine::PhysicsDetail {

namespace {

// A 40 m map in 2 m cells: a short query looks at one to four of them.
constexpr btScalar SmallestCell = 2.0f;
constexpr int MostCells = 64;   // along each side
// Queries ask the grid with their bounds grown by this, so that a box the ray test passes by a
// rounding error is still among the candidates (the exact test decides).
constexpr btScalar Slack = 0.01f;

bool g_enabled = true;

bool InFixedTree(const btDbvtProxy& proxy) { return proxy.stage == btDbvtBroadphase::STAGECOUNT; }

// The way from a tree's root to a leaf as the walks of Bullet's trees order it: they push both
// children of a node and pop the second first, so a leaf under the second child comes first.
// Read as a number (the root's choice in the top bit), a smaller path is visited earlier; a
// leaf's path is no other leaf's prefix. False when the tree is too deep for 64 bits.
bool WalkPath(const btDbvtNode* leaf, std::uint64_t& path)
{
    path = 0;
    int depth = 0;
    for (const btDbvtNode* node = leaf; node->parent; node = node->parent) {
        path = (path >> 1) | (node->parent->childs[0] == node ? std::uint64_t{1} << 63 : 0);
        ++depth;
    }
    return depth <= 64;
}

// The same order for two leaves of any depth, by their lowest common ancestor.
bool WalkedBefore(const btDbvtProxy* a, const btDbvtProxy* b)
{
    if (InFixedTree(*a) != InFixedTree(*b)) {
        return InFixedTree(*b);   // the moving tree is walked first
    }
    auto depthOf = [](const btDbvtNode* node) {
        int depth = 0;
        for (; node->parent; node = node->parent) {
            ++depth;
        }
        return depth;
    };
    const btDbvtNode* x = a->leaf;
    const btDbvtNode* y = b->leaf;
    int dx = depthOf(x);
    int dy = depthOf(y);
    for (; dx > dy; --dx) {
        x = x->parent;
    }
    for (; dy > dx; --dy) {
        y = y->parent;
    }
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x->parent && x->parent->childs[1] == x;
}

} // namespace

void StaticIndex::SetEnabled(bool enabled) { g_enabled = enabled; }

bool StaticIndex::Answers(const btCollisionWorld& world, std::uint32_t layers, std::uint64_t revision, std::uint64_t now)
{
    if (!g_enabled || layers == 0 || (m_scanned && (m_movableLayers & layers) != 0)) {
        return false;
    }
    if (!m_scanned || revision > m_scannedAt) {
        Rebuild(world);
        m_scannedAt = now;
        m_scanned = true;
    }
    return (m_movableLayers & layers) == 0;
}

void StaticIndex::Rebuild(const btCollisionWorld& world)
{
    m_proxies.clear();
    m_layers.clear();
    m_movableLayers = 0;
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 high(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        const ObjectRecord* record = RecordOf(object);
        auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
        if (!record || !proxy) {
            continue;
        }
        if (!record->isStatic) {
            m_movableLayers |= record->layers;
            continue;
        }
        m_proxies.push_back(proxy);
        m_layers.push_back(record->layers);
        low.setMin(proxy->leaf->volume.Mins());
        high.setMax(proxy->leaf->volume.Maxs());
    }

    const btScalar width = high.x() - low.x();
    const btScalar depth = high.z() - low.z();
    m_cellSize = std::max({SmallestCell, width / MostCells, depth / MostCells});
    if (!(m_cellSize < BT_LARGE_FLOAT)) {
        m_cellSize = BT_LARGE_FLOAT;   // bounds beyond floats: one cell
    }
    m_originX = m_proxies.empty() ? 0 : low.x();
    m_originZ = m_proxies.empty() ? 0 : low.z();
    auto cellsAlong = [&](btScalar extent) {
        const btScalar cells = extent / m_cellSize;
        return cells > 0 ? 1 + static_cast<int>(std::min<btScalar>(cells, MostCells)) : 1;
    };
    m_columns = cellsAlong(width);
    m_rows = cellsAlong(depth);

    // Cells by counting: sizes, then starts, then the items.
    const std::size_t cells = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_cellStart.assign(cells + 1, 0);
    auto forCells = [&](const btDbvtProxy& proxy, auto&& use) {
        const btVector3& mins = proxy.leaf->volume.Mins();
        const btVector3& maxs = proxy.leaf->volume.Maxs();
        for (int row = Row(mins.z()); row <= Row(maxs.z()); ++row) {
            for (int column = Column(mins.x()); column <= Column(maxs.x()); ++column) {
                use(static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column));
            }
        }
    };
    for (const btDbvtProxy* proxy : m_proxies) {
        forCells(*proxy, [&](std::size_t cell) { ++m_cellStart[cell + 1]; });
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        m_cellStart[cell + 1] += m_cellStart[cell];
    }
    m_cellItems.resize(m_cellStart[cells]);
    std::vector<std::uint32_t>& fill = m_seen;   // the next free slot of each cell, for now
    fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < m_proxies.size(); ++i) {
        forCells(*m_proxies[i], [&](std::size_t cell) { m_cellItems[fill[cell]++] = static_cast<std::uint32_t>(i); });
    }
    m_seen.assign(m_proxies.size(), 0);
    m_query = 0;
    m_found.reserve(m_proxies.size());
}

int StaticIndex::Column(btScalar x) const
{
    const btScalar at = std::floor((x - m_originX) / m_cellSize);
    return at > 0 ? (at < static_cast<btScalar>(m_columns - 1) ? static_cast<int>(at) : m_columns - 1) : 0;
}

int StaticIndex::Row(btScalar z) const
{
    const btScalar at = std::floor((z - m_originZ) / m_cellSize);
    return at > 0 ? (at < static_cast<btScalar>(m_rows - 1) ? static_cast<int>(at) : m_rows - 1) : 0;
}

template <typename Meets>
void StaticIndex::Gather(std::uint32_t layers, const btVector3& low, const btVector3& high, Meets&& meets)
{
    m_found.clear();
    if (m_proxies.empty()) {
        return;
    }
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    bool pathsFit = true;
    for (int row = Row(low.z() - Slack); row <= Row(high.z() + Slack); ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
        for (int column = Column(low.x() - Slack); column <= Column(high.x() + Slack); ++column) {
            const std::size_t cell = first + static_cast<std::size_t>(column);
            for (std::uint32_t at = m_cellStart[cell]; at < m_cellStart[cell + 1]; ++at) {
                const std::uint32_t item = m_cellItems[at];
                // Proxies on other layers may have left the world since the grid was built.
                if (m_seen[item] == m_query || (m_layers[item] & layers) == 0) {
                    continue;
                }
                m_seen[item] = m_query;
                btDbvtProxy* proxy = m_proxies[item];
                if (!meets(proxy->leaf->volume)) {
                    continue;
                }
                Found found{proxy, InFixedTree(*proxy), 0};
                pathsFit = WalkPath(proxy->leaf, found.path) && pathsFit;
                m_found.push_back(found);
            }
        }
    }
    if (pathsFit) {
        // The moving tree is walked before the fixed one.
        std::sort(m_found.begin(), m_found.end(),
                  [](const Found& a, const Found& b) { return a.fixed != b.fixed ? b.fixed : a.path < b.path; });
    } else {
        std::sort(m_found.begin(), m_found.end(), [](const Found& a, const Found& b) { return WalkedBefore(a.proxy, b.proxy); });
    }
}

void StaticIndex::ForEachProxy(std::uint32_t layers, const btVector3& from, const btVector3& to, const btVector3& min,
                               const btVector3& max, btBroadphaseRayCallback& callback)
{
    btVector3 low = from + min;
    btVector3 high = from + max;
    low.setMin(to + min);
    high.setMax(to + max);
    if (IsShortPath(from, to)) {
        const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
        Gather(layers, low, high, [&](const btDbvtVolume& volume) { return Intersect(volume, bounds); });
    } else {
        // btDbvt::rayTestInternal's test of a node, on the leaf.
        Gather(layers, low, high, [&](const btDbvtVolume& volume) {
            const btVector3 bounds[2] = {volume.Mins() - max, volume.Maxs() - min};
            btScalar tmin = 1;
            return btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0, callback.m_lambda_max);
        });
    }
    for (const Found& found : m_found) {
        callback.process(found.proxy);
    }
}

void StaticIndex::ForEachOverlap(std::uint32_t layers, const btVector3& min, const btVector3& max,
                                 btBroadphaseAabbCallback& callback)
{
    const btDbvtVolume bounds = btDbvtVolume::FromMM(min, max);
    Gather(layers, min, max, [&](const btDbvtVolume& volume) { return Intersect(volume, bounds); });
    for (const Found& found : m_found) {
        callback.process(found.proxy);
    }
}

} // namespace Engine::PhysicsDetail
