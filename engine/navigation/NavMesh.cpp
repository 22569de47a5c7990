/*
 * Answers point, path and link queries on a baked mesh by driving Detour. A query first turns its
 * area mask into the shared filter, then snaps points to polygons, searches a polygon corridor
 * and, for full paths, pulls it straight into corners. Filter and buffers live in one Scratch per
 * mesh, so a query overwrites what an earlier one left there. Switching a link rewrites its
 * polygon's flags, which later searches test against the filter.
 */
#include "engine/navigation/NavMesh.h"

#include "engine/math/Math.h"
#include "engine/navigation/NavMeshComponents.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine {

// FindPolygonPath hands out the dtPolyRef buffer as NavPolyRef, so a Detour build with 64-bit
// references must fail here.
static_assert(sizeof(NavPolyRef) == sizeof(dtPolyRef), "NavPolyRef must match Detour's dtPolyRef");

struct NavMesh::Scratch {
    dtQueryFilter filter;
    std::array<dtPolyRef, NavMeshPath::MaxCorners> polys{};
    std::array<float, NavMeshPath::MaxCorners * 3> straight{};
};

namespace {
// The index is the area id, so the order must match the NavArea constants; ids 3 to 15 are valid
// but have no name.
constexpr std::string_view AreaNames[] = {"Walkable", "Not Walkable", "Jump"};
}

// Reserving the maximum up front keeps CalculatePath from allocating while it appends corners.
NavMeshPath::NavMeshPath() { m_corners.reserve(MaxCorners); }

void NavMeshPath::Clear()
{
    m_corners.clear();
    status = NavMeshPathStatus::Invalid;
}

NavMesh::NavMesh() : m_scratch(std::make_unique<Scratch>())
{
    for (int area = 0; area < NavArea::Count; ++area) {
        // findPath multiplies the distance crossed by this cost, so 3 metres of Jump weigh as much
        // as 6 of Walkable.
        m_scratch->filter.setAreaCost(area, GetAreaCost(area));
    }
}

NavMesh::~NavMesh()
{
    // The query points into the mesh, so it goes first. Both calls accept null.
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_mesh);
}

int NavMesh::GetAreaFromName(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(AreaNames); ++i) {
        if (AreaNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view NavMesh::GetAreaName(int area)
{
    return (area >= 0 && area < static_cast<int>(std::size(AreaNames))) ? AreaNames[static_cast<std::size_t>(area)]
                                                                         : std::string_view{};
}

float NavMesh::GetAreaCost(int area) const { return area == NavArea::Jump ? 2.0f : 1.0f; }

Vec3 NavMesh::GetQueryExtents() const
{
    // A radius of 0.5 gives a half width of 1.0; one of 0.2 would give 0.4 and is raised to 0.5.
    const float horizontal = std::max(m_settings.agentRadius * 2.0f, 0.5f);
    return {horizontal, m_settings.agentHeight, horizontal};
}

int NavMesh::GetPolygonCount() const
{
    // The cast picks the const overload of getTile, the public one.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_mesh)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

const dtQueryFilter& NavMesh::FilterFor(std::uint32_t areaMask)
{
    // Detour's polygon flags are 16 bits wide, one for each possible area id. The returned filter
    // changes with the next call, so two masks can't be in use at once.
    m_scratch->filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    return m_scratch->filter;
}

bool NavMesh::SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, std::uint32_t areaMask)
{
    hit = NavMeshHit{};
    // Written as a negated test so that NaN is rejected along with zero and negative distances.
    if (!(maxDistance > 0.0f)) {
        return false;
    }
    // Detour refuses an unbounded box and walks every tile cell a huge one covers: no box needs
    // to reach past the far side of the mesh.
    float extents[3] = {maxDistance, maxDistance, maxDistance};
    if (const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_mesh)->getTile(0); tile && tile->header) {
        for (int a = 0; a < 3; ++a) {
            const float across = std::max(std::abs((&point.x)[a] - tile->header->bmin[a]),
                                          std::abs((&point.x)[a] - tile->header->bmax[a]));
            // With the mesh spanning 0 to 50 on x and the point at 10, the farther side is 40
            // away, so the extent is at most 41, even for an infinite maxDistance.
            extents[a] = std::min(maxDistance, across + 1.0f);
        }
    }
    dtPolyRef ref = 0;
    float nearest[3];
    // An empty box still counts as success in Detour, with ref left at 0, hence the second test.
    if (dtStatusFailed(m_query->findNearestPoly(&point.x, extents, &FilterFor(areaMask), &ref, nearest)) || !ref) {
        return false;
    }
    const Vec3 position(nearest[0], nearest[1], nearest[2]);
    const float distance = Math::Distance(point, position);
    // The search volume is a box, so its corners lie beyond maxDistance: with a limit of 2, an
    // offset of (1.5, 1.5, 1.5) is inside the box but about 2.6 away.
    if (distance > maxDistance) {
        return false;
    }
    unsigned char area = 0;
    m_mesh->getPolyArea(ref, &area);
    hit.position = position;
    hit.distance = distance;
    hit.area = area;
    hit.mask = NavArea::MaskOf(area);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavMeshPath& path)
{
    // Status is Invalid from here until the last step, so every early return leaves an empty,
    // invalid path.
    path.Clear();
    const dtQueryFilter& filter = FilterFor(areaMask);
    const Vec3 extents = GetQueryExtents();
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float start[3];
    float end[3];
    m_query->findNearestPoly(&from.x, &extents.x, &filter, &startRef, start);
    m_query->findNearestPoly(&to.x, &extents.x, &filter, &endRef, end);
    if (!startRef || !endRef) {
        return false;
    }
    Scratch& s = *m_scratch;
    int count = 0;
    const dtStatus status = m_query->findPath(startRef, endRef, start, end, &filter, s.polys.data(), &count,
                                              static_cast<int>(s.polys.size()));
    if (dtStatusFailed(status) || count == 0) {
        return false;
    }
    // When the target can't be reached, Detour still succeeds with a corridor to the polygon
    // nearest it. A corridor cut off at the 256-entry buffer also ends on another polygon and
    // counts as partial.
    const bool partial = s.polys[static_cast<std::size_t>(count - 1)] != endRef;
    if (partial) {
        // End as near the target as the last reachable polygon allows.
        m_query->closestPointOnPoly(s.polys[static_cast<std::size_t>(count - 1)], end, end, nullptr);
    }
    int corners = 0;
    if (dtStatusFailed(m_query->findStraightPath(start, end, s.polys.data(), count, s.straight.data(), nullptr, nullptr,
                                                 &corners, NavMeshPath::MaxCorners))) {
        return false;
    }
    for (int i = 0; i < corners; ++i) {
        const float* p = &s.straight[static_cast<std::size_t>(i) * 3];
        path.m_corners.emplace_back(p[0], p[1], p[2]);
    }
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

OffMeshLinkData NavMesh::GetLink(int index) const
{
    OffMeshLinkData data;
    if (index < 0 || index >= GetLinkCount()) {
        return data;
    }
    const Link& link = m_links[static_cast<std::size_t>(index)];
    // A link that got no polygon is still described, index included, but marked not valid; a bad
    // index returns the defaults, with index -1.
    data.valid = link.polyRef != 0;
    data.kind = link.source.kind;
    data.start = link.source.start;
    data.end = link.source.end;
    data.area = link.source.area;
    data.activated = link.activated;
    data.index = index;
    data.link = link.source.link;
    return data;
}

void NavMesh::SetLinkActivated(int index, bool activated)
{
    if (index < 0 || index >= GetLinkCount()) {
        return;
    }
    Link& link = m_links[static_cast<std::size_t>(index)];
    link.activated = activated;
    // Raised on every call with a good index, even if the state stays the same.
    ++m_flagsVersion;
    if (link.polyRef) {
        // Flags of 0 share no bit with any filter, which shuts the link out whatever the mask;
        // switching on restores its area bit.
        m_mesh->setPolyFlags(link.polyRef, activated ? static_cast<unsigned short>(NavArea::MaskOf(link.source.area)) : 0);
    }
}

int NavMesh::FindLink(const OffMeshLink& link) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].source.link.Get() == &link) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int NavMesh::FindPolygonPath(NavPolyRef startRef, const Vec3& startPos, NavPolyRef endRef, const Vec3& endPos,
                             std::uint32_t areaMask, const NavPolyRef*& polys)
{
    Scratch& s = *m_scratch;
    polys = s.polys.data();
    int count = 0;
    if (dtStatusFailed(m_query->findPath(startRef, endRef, &startPos.x, &endPos.x, &FilterFor(areaMask), s.polys.data(), &count,
                                         static_cast<int>(s.polys.size())))) {
        return 0;
    }
    // A positive count doesn't prove that endRef was reached: compare the last polygon with it.
    return count;
}

// Expects a non-zero reference, since links without a polygon store 0 and would match it.
int NavMesh::LinkIndexOfPolygon(NavPolyRef polyRef) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].polyRef == polyRef) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace Engine
