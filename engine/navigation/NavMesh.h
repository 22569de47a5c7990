#pragma once
// NavMesh: a baked navigation mesh (Recast) and the queries on it (Detour).
//
//   NavMeshBuildInput input;                      // or GatherBuildInput() from a scene's colliders
//   input.settings.agentRadius = 0.4f;
//   input.sources.push_back({boxShape, boxLocalToWorld});
//   std::shared_ptr<NavMesh> mesh = NavMesh::Bake(input);    // null (and a log line) on failure
//
//   NavMeshHit hit;
//   if (mesh->SamplePosition(point, hit, 2.0f, NavArea::AllAreas)) { hit.position ... }
//   NavMeshPath path;                             // keeps its buffer: reuse it
//   mesh->CalculatePath(from, to, NavArea::AllAreas, path);
//   path.status == NavMeshPathStatus::Complete; path.GetCorners() ...
//
// Areas: 0 "Walkable", 1 "Not Walkable", 2 "Jump". Polygons of the mesh are walkable; off-mesh
// links carry the area they were authored with. Area masks have bit i for area i.
//
// Solid colliders are voxelised; after the walkable area is eroded by the agent radius, the
// inside of every solid is marked not walkable, so agents never walk inside boxes and box tops
// stay islands unless links join them.
//
// Queries are main-thread only (they share scratch buffers) and do not allocate. Baking may run
// on any thread.
#include "engine/core/Object.h"
#include "engine/math/Types.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace Engine {

class OffMeshLink;

// Detour's polygon reference (checked against dtPolyRef where Detour is included).
using NavPolyRef = unsigned int;

namespace NavArea {
inline constexpr int Walkable = 0;
inline constexpr int NotWalkable = 1;
inline constexpr int Jump = 2;
inline constexpr int Count = 16;   // area ids 0..15
inline constexpr std::uint32_t AllAreas = 0xFFFFFFFFu;
constexpr std::uint32_t MaskOf(int area) { return (area >= 0 && area < Count) ? (1u << area) : 0u; }
} // namespace NavArea

enum class OffMeshLinkKind : std::uint8_t { Manual, DropDown, JumpAcross };
enum class NavMeshPathStatus : std::uint8_t { Complete, Partial, Invalid };

struct NavMeshBuildSettings {
    float cellSize = 0.15f;        // metres; clamped to 0.1..0.2
    float cellHeight = 0.1f;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;       // largest step an agent walks up
    float agentSlope = 45.0f;      // degrees
    float minRegionArea = 2.0f;    // square metres: smaller islands are dropped
    float mergeRegionArea = 20.0f;
    float maxEdgeLength = 12.0f;
    float maxSimplificationError = 1.3f;   // cells
    float detailSampleDistance = 6.0f;     // cells
    float detailSampleMaxError = 1.0f;     // cell heights
};

// One solid: a collider's shape and its object's local-to-world matrix (scale included).
struct NavMeshSource {
    ColliderShape shape;
    Mat4 localToWorld{1.0f};
};

struct NavMeshLinkSource {
    Vec3 start{0.0f};
    Vec3 end{0.0f};
    bool bidirectional = true;
    OffMeshLinkKind kind = OffMeshLinkKind::Manual;
    int area = NavArea::Walkable;
    bool activated = true;   // a switched-off link is baked too, so that it can be switched on
    Ref<OffMeshLink> link;   // the authoring component, when there is one
};

struct NavMeshBuildInput {
    NavMeshBuildSettings settings;
    std::vector<NavMeshSource> sources;
    std::vector<NavMeshLinkSource> links;
};

struct NavMeshHit {
    Vec3 position{0.0f};
    float distance = 0.0f;
    int area = -1;
    std::uint32_t mask = 0;   // area bit of the polygon found
    bool hit = false;
};

// What an agent on a link needs to know; a value, safe to keep.
struct OffMeshLinkData {
    bool valid = false;
    OffMeshLinkKind kind = OffMeshLinkKind::Manual;
    Vec3 start{0.0f};
    Vec3 end{0.0f};
    int area = NavArea::Walkable;
    bool activated = true;
    int index = -1;            // in the mesh's link table
    Ref<OffMeshLink> link;
};

class NavMeshPath {
public:
    static constexpr int MaxCorners = 256;
    NavMeshPath();

    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    const std::vector<Vec3>& GetCorners() const { return m_corners; }
    void Clear();

private:
    friend class NavMesh;
    std::vector<Vec3> m_corners;
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    static std::shared_ptr<NavMesh> Bake(const NavMeshBuildInput& input);
    // Bake in two halves, for meshes baked ahead and saved (NavMeshFile): Detour's data of the
    // one tile (empty on failure), and a mesh from such data with the input's settings and links
    // (null when Detour refuses the data; the data is copied).
    static std::vector<unsigned char> BakeTileData(const NavMeshBuildInput& input);
    static std::shared_ptr<NavMesh> FromTileData(const NavMeshBuildInput& input, std::span<const unsigned char> tile);
    // Goes up whenever the bake would make other data from the same input, so that meshes
    // baked ahead by an older build read as stale.
    static constexpr std::uint32_t BakeVersion = 1;

    static int GetAreaFromName(std::string_view name);   // -1 when unknown
    static std::string_view GetAreaName(int area);        // empty when unknown

    // Nearest point on the mesh within maxDistance of `point`, on an area in the mask.
    bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, std::uint32_t areaMask);
    // Path from the mesh point nearest `from` to the one nearest `to` (each looked up within
    // GetQueryExtents()). True for complete and partial paths; a partial one ends as close to
    // `to` as the mesh allows.
    bool CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavMeshPath& path);

    int GetLinkCount() const { return static_cast<int>(m_links.size()); }
    OffMeshLinkData GetLink(int index) const;
    // A deactivated link is left out of every path.
    void SetLinkActivated(int index, bool activated);
    // Goes up whenever a polygon's flags change (a link switched), so that answers kept from
    // the mesh can tell they may be out of date.
    std::uint32_t GetFlagsVersion() const { return m_flagsVersion; }
    int FindLink(const OffMeshLink& link) const;   // -1 when it is not in this mesh

    const NavMeshBuildSettings& GetSettings() const { return m_settings; }
    Vec3 GetQueryExtents() const;   // half sizes of the box in which points are looked up
    int GetPolygonCount() const;
    float GetAreaCost(int area) const;

    // --- Detour access for the agents ----------------------------------------------------------
    dtNavMesh& GetDetourMesh() { return *m_mesh; }
    dtNavMeshQuery& GetQuery() { return *m_query; }
    // A filter of the areas in the mask (shared scratch: use before the next call).
    const dtQueryFilter& FilterFor(std::uint32_t areaMask);
    // Link index of an off-mesh connection polygon, -1 for any other polygon.
    int LinkIndexOfPolygon(NavPolyRef polyRef) const;
    // Polygon corridor between two mesh points, in shared scratch (valid until the next query).
    // Returns the polygon count (0: no path).
    int FindPolygonPath(NavPolyRef startRef, const Vec3& startPos, NavPolyRef endRef, const Vec3& endPos,
                        std::uint32_t areaMask, const NavPolyRef*& polys);

private:
    struct Link {
        NavMeshLinkSource source;
        NavPolyRef polyRef = 0;
        bool activated = true;
    };
    struct Scratch;

    NavMesh();

    NavMeshBuildSettings m_settings;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    std::vector<Link> m_links;
    std::unique_ptr<Scratch> m_scratch;
    std::uint32_t m_flagsVersion = 0;
};

} // namespace Engine
