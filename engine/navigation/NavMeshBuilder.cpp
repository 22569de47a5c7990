// NavMesh::Bake: solid colliders -> Recast voxels -> polygons -> a single Detour tile.
// NavMesh::FromTileData: such a tile (baked now or read from a file) -> a mesh with its links.
#include "engine/navigation/NavMesh.h"

#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Engine {

namespace {

// Recast allocates these structures itself, so each needs its matching free function instead of
// delete. The five deleters let unique_ptr release every stage of the bake on any early return.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// A solid in world space: its triangles for the voxels, and what it takes to mark its inside.
struct Solid {
    Mat4 toWorld{1.0f};
    // Undoes scale as well as rotation and position, so InsideSolid can compare against the
    // shape's unscaled sizes.
    Mat4 toLocal{1.0f};
    ColliderShape shape;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    // Selects the marking path in MarkSolid: Recast's own volume functions when true, the
    // floor-by-floor test when false.
    bool upright = false;
    std::vector<Vec3> footprint;   // upright boxes: the four bottom corners in order
    // The shape's center in world space. The mesh builders also use it as the inner point that
    // decides which way triangles face, so it must be set before they run.
    Vec3 worldCenter{0.0f};
    float worldRadius = 0.0f;      // upright capsules and spheres
};

// Triangle soup in the flat layout Recast reads: three floats per vertex, three vertex indices per
// triangle. All solids append to the same two arrays, so an index counts from the start of the
// whole bake and not from its own solid.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    int AddVertex(const Vec3& v)
    {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(verts.size() / 3) - 1;
    }
    Vec3 Vertex(int i) const
    {
        const std::size_t k = static_cast<std::size_t>(i) * 3;
        return {verts[k], verts[k + 1], verts[k + 2]};
    }
    // Outward winding: Recast takes cross(b - a, c - a) as the face normal.
    void AddTriangle(int a, int b, int c, const Vec3& inside)
    {
        const Vec3 va = Vertex(a);
        const Vec3 n = Math::Cross(Vertex(b) - va, Vertex(c) - va);
        const Vec3 centroid = (va + Vertex(b) + Vertex(c)) / 3.0f;
        // A normal that points toward the inner point means the winding is reversed, so two
        // corners trade places. This works because every solid here is convex, and it also covers
        // mirrored transforms, where a negative scale flips the order. Without it an upward face
        // could count as a ceiling and not be walkable.
        if (Math::Dot(n, centroid - inside) < 0.0f) {
            std::swap(b, c);
        }
        tris.insert(tris.end(), {a, b, c});
    }
};

Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }

// Appends eight corners and twelve triangles, and fills the footprint that MarkSolid later hands
// to Recast.
void AddBox(Geometry& geometry, Solid& solid)
{
    // A negative size describes the same box, so its sign is dropped here and in InsideSolid
    // alike.
    const Vec3 half = glm::abs(solid.shape.size) * 0.5f;
    int index[8];
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5 is binary 101, so it lies at +x, -y, +z.
        const Vec3 local = solid.shape.center + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                     (i & 4) ? half.z : -half.z);
        corners[i] = TransformPoint(solid.toWorld, local);
        index[i] = geometry.AddVertex(corners[i]);
    }
    // Each face walks around its four corners, so the diagonal from the first to the third splits
    // it into two triangles. The direction of the walk does not matter, as AddTriangle corrects
    // it.
    static constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const Vec3 inside = solid.worldCenter;
    for (const auto& f : Faces) {
        geometry.AddTriangle(index[f[0]], index[f[1]], index[f[2]], inside);
        geometry.AddTriangle(index[f[0]], index[f[2]], index[f[3]], inside);
    }
    // Bottom face (local y min) in winding order, for marking an upright box's inside.
    for (int i : {0, 1, 5, 4}) {
        // Corners 0, 1, 5, 4 go around the edge. In plain index order 0, 1, 4, 5 the outline would
        // cross itself and the polygon test would miss part of the box.
        solid.footprint.push_back(corners[i]);
    }
}

// Capsules and spheres go in as eight-sided prisms along their local y axis.
void AddPrism(Geometry& geometry, const Solid& solid, float radius, float height)
{
    constexpr int Sides = 8;
    const Vec3 c = solid.shape.center;
    int bottom[Sides];
    int top[Sides];
    for (int i = 0; i < Sides; ++i) {
        // Steps of 45 degrees. The corners lie on the circle and the flat sides a little within
        // it: for a radius of 0.5 the middle of a side is about 0.46 from the axis.
        const float a = static_cast<float>(i) * (2.0f * Math::Pi / Sides);
        const Vec3 ring(std::cos(a) * radius, 0.0f, std::sin(a) * radius);
        bottom[i] = geometry.AddVertex(TransformPoint(solid.toWorld, c + ring - Vec3(0, height * 0.5f, 0)));
        top[i] = geometry.AddVertex(TransformPoint(solid.toWorld, c + ring + Vec3(0, height * 0.5f, 0)));
    }
    const int bottomCenter = geometry.AddVertex(TransformPoint(solid.toWorld, c - Vec3(0, height * 0.5f, 0)));
    const int topCenter = geometry.AddVertex(TransformPoint(solid.toWorld, c + Vec3(0, height * 0.5f, 0)));
    const Vec3 inside = solid.worldCenter;
    for (int i = 0; i < Sides; ++i) {
        // The last side joins corner 7 back to corner 0.
        const int j = (i + 1) % Sides;
        // Two triangles for the side wall and one for each cap, the caps fanning out from their
        // center vertices. Eight sides give 32 triangles.
        geometry.AddTriangle(bottom[i], bottom[j], top[j], inside);
        geometry.AddTriangle(bottom[i], top[j], top[i], inside);
        geometry.AddTriangle(bottomCenter, bottom[j], bottom[i], inside);
        geometry.AddTriangle(topCenter, top[i], top[j], inside);
    }
}

// Exact test against the collider's shape, not against the prism that stands in for it in the
// voxels. The comparisons are strict, so a point on the surface is outside and a box with a zero
// size on one axis contains nothing.
bool InsideSolid(const Solid& solid, const Vec3& worldPoint)
{
    const Vec3 p = TransformPoint(solid.toLocal, worldPoint) - solid.shape.center;
    switch (solid.shape.kind) {
    case ColliderShapeKind::Box: {
        const Vec3 half = glm::abs(solid.shape.size) * 0.5f;
        return std::abs(p.x) < half.x && std::abs(p.y) < half.y && std::abs(p.z) < half.z;
    }
    case ColliderShapeKind::Sphere:
        return Math::SqrMagnitude(p) < solid.shape.radius * solid.shape.radius;
    case ColliderShapeKind::Capsule: {
        const float r = std::abs(solid.shape.radius);
        // Half the length of the capsule's inner axis. A height of 1.8 and a radius of 0.4 give
        // 0.5; a height below twice the radius gives 0, which leaves a sphere.
        const float segment = std::max(std::abs(solid.shape.height) * 0.5f - r, 0.0f);
        const Vec3 nearest(0.0f, std::clamp(p.y, -segment, segment), 0.0f);
        return Math::SqrMagnitude(p - nearest) < r * r;
    }
    }
    return false;
}

// Tilted solids: Recast marks only upright prisms, so test the floors over the solid's footprint
// one by one. A floor is inside when the point one cell above it is inside the solid; a floor on
// the solid's top surface is not.
void MarkTiltedSolid(const Solid& solid, rcCompactHeightfield& chf)
{
    const float cs = chf.cs;
    const float ch = chf.ch;
    // The solid's bounds turned into grid columns and clamped to the grid, so only columns it can
    // touch are visited and the cell index stays in range.
    const int x0 = std::max(0, static_cast<int>((solid.boundsMin.x - chf.bmin[0]) / cs));
    const int z0 = std::max(0, static_cast<int>((solid.boundsMin.z - chf.bmin[2]) / cs));
    const int x1 = std::min(chf.width - 1, static_cast<int>((solid.boundsMax.x - chf.bmin[0]) / cs));
    const int z1 = std::min(chf.height - 1, static_cast<int>((solid.boundsMax.z - chf.bmin[2]) / cs));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const rcCompactCell& cell = chf.cells[x + z * chf.width];
            // A column's floors lie next to each other in the span array, starting at cell.index;
            // an empty column has a count of 0 and is passed over.
            for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
                if (chf.areas[i] == RC_NULL_AREA) {
                    continue;
                }
                // The middle of the column, one cell above the floor. With bmin y at 0 and a cell
                // height of 0.1, a floor at cell 12 is tested at 1.3.
                const Vec3 floorPoint(chf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs,
                                      chf.bmin[1] + static_cast<float>(chf.spans[i].y + 1) * ch,
                                      chf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs);
                if (InsideSolid(solid, floorPoint)) {
                    chf.areas[i] = RC_NULL_AREA;
                }
            }
        }
    }
}

void MarkSolid(rcContext& ctx, const Solid& solid, const rcConfig& cfg, float climb, rcCompactHeightfield& chf)
{
    // Upright means the local y axis points up; a turn about that axis is still upright. An
    // upside-down solid takes the tilted path.
    if (!solid.upright) {
        MarkTiltedSolid(solid, chf);
        return;
    }
    // Everything from a step below the bottom to just under the top surface is inside.
    const float hmin = solid.boundsMin.y - climb;
    // A box from 0 to 2 with a climb of 0.4 and a cell height of 0.1 is marked from -0.4 to 1.9:
    // the ground under it goes, its top at 2 stays walkable.
    const float hmax = solid.boundsMax.y - cfg.ch;
    // Happens when the solid's thickness plus the climb is no more than one cell, which leaves no
    // inside to mark.
    if (hmax <= hmin) {
        return;
    }
    if (solid.shape.kind == ColliderShapeKind::Box) {
        float verts[12];
        for (std::size_t i = 0; i < 4; ++i) {
            verts[i * 3 + 0] = solid.footprint[i].x;
            verts[i * 3 + 1] = solid.footprint[i].y;
            verts[i * 3 + 2] = solid.footprint[i].z;
        }
        // Recast uses the corners' x and z for the outline; the height range comes from hmin and
        // hmax.
        rcMarkConvexPolyArea(&ctx, verts, 4, hmin, hmax, RC_NULL_AREA, chf);
    } else {
        // The cylinder grows upward from its base, so it starts at hmin and its height is the
        // length of the range.
        const float base[3] = {solid.worldCenter.x, hmin, solid.worldCenter.z};
        rcMarkCylinderArea(&ctx, base, solid.worldRadius, hmax - hmin, RC_NULL_AREA, chf);
    }
}

// Appends one collider's triangles to the shared geometry and returns what MarkSolid needs once
// the voxels exist. The matrix must be invertible, which BakeTileData checks before calling.
Solid MakeSolid(const NavMeshSource& source, Geometry& geometry)
{
    Solid solid;
    solid.toWorld = source.localToWorld;
    solid.toLocal = glm::inverse(source.localToWorld);
    solid.shape = source.shape;
    solid.worldCenter = TransformPoint(solid.toWorld, source.shape.center);
    const Vec3 up = Math::Normalized(Vec3(solid.toWorld[1]));
    solid.upright = up.y > 0.99995f;   // within about half a degree

    // Remembers where this solid's vertices begin, so the bounds below cover them and not those of
    // earlier solids.
    const std::size_t firstVertex = geometry.verts.size() / 3;
    // The length of each matrix column is the scale along that local axis.
    const Vec3 scale(Math::Magnitude(Vec3(solid.toWorld[0])), Math::Magnitude(Vec3(solid.toWorld[1])),
                     Math::Magnitude(Vec3(solid.toWorld[2])));
    switch (source.shape.kind) {
    case ColliderShapeKind::Box:
        AddBox(geometry, solid);
        break;
    case ColliderShapeKind::Sphere:
        AddPrism(geometry, solid, std::abs(source.shape.radius), 2.0f * std::abs(source.shape.radius));
        // Uneven scale would make the outline an ellipse; the larger of the two horizontal scales
        // gives a circle that covers it.
        solid.worldRadius = std::abs(source.shape.radius) * std::max(scale.x, scale.z);
        break;
    case ColliderShapeKind::Capsule:
        AddPrism(geometry, solid, std::abs(source.shape.radius), std::abs(source.shape.height));
        solid.worldRadius = std::abs(source.shape.radius) * std::max(scale.x, scale.z);
        break;
    }
    // Inverted on purpose: the first vertex replaces both ends.
    solid.boundsMin = Vec3(Math::Infinity);
    solid.boundsMax = Vec3(-Math::Infinity);
    for (std::size_t i = firstVertex; i < geometry.verts.size() / 3; ++i) {
        const Vec3 v = geometry.Vertex(static_cast<int>(i));
        solid.boundsMin = glm::min(solid.boundsMin, v);
        solid.boundsMax = glm::max(solid.boundsMax, v);
    }
    return solid;
}

// The single rule for the cell size, shared by the bake and by FromTileData: 0.05 becomes 0.1 and
// 0.5 becomes 0.2.
float ClampedCellSize(float cellSize) { return std::clamp(cellSize, 0.1f, 0.2f); }

bool Finite(const Mat4& m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Runs the whole bake and returns the Detour tile as plain bytes, which can be saved or given to
// FromTileData. Each failure is logged here and returns an empty vector, so callers need only test
// for that.
std::vector<unsigned char> NavMesh::BakeTileData(const NavMeshBuildInput& input)
{
    const NavMeshBuildSettings& s = input.settings;
    // Written as negated comparisons so that NaN is refused too. A radius or climb of zero is
    // accepted; a height or cell height of zero is not, and the cell height is a divisor below.
    if (!(s.agentRadius >= 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentClimb >= 0.0f) || !(s.cellHeight > 0.0f)) {
        Log::Error("Navigation bake: agent radius, height, climb and cell height must be positive");
        return {};
    }

    Geometry geometry;
    std::vector<Solid> solids;
    solids.reserve(input.sources.size());
    for (const NavMeshSource& source : input.sources) {
        // The finite test is needed on its own, because a NaN determinant would not compare as
        // less than the limit. The determinant is the volume scale, so flattening a single axis to
        // zero is enough to skip a collider that could not be inverted.
        if (!Finite(source.localToWorld) || std::abs(glm::determinant(glm::mat3(source.localToWorld))) < 1e-12f) {
            continue;   // a collider scaled to nothing stands on nothing
        }
        solids.push_back(MakeSolid(source, geometry));
    }
    const int vertexCount = static_cast<int>(geometry.verts.size() / 3);
    const int triangleCount = static_cast<int>(geometry.tris.size() / 3);
    if (triangleCount == 0) {
        Log::Error("Navigation bake: there are no static colliders to walk on");
        return {};
    }

    rcConfig cfg;
    // Fields not set below stay zero, among them the border size, which a lone tile does not need.
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = ClampedCellSize(s.cellSize);
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.0f);
    // Recast counts in cells, and the rounding always favors the stricter agent: height and radius
    // round up, climb rounds down. A height of 1.75 at 0.1 becomes 18 cells, a climb of 0.45
    // becomes 4, and a radius of 0.5 at cell size 0.15 becomes 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // Areas are counted in grid squares: 2.0 at a cell size of 0.15 is 2 / 0.0225, or 88 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    // The setting is a multiple of the cell size; below 0.9 it becomes 0, which turns off Recast's
    // interior height samples.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(geometry.verts.data(), vertexCount, cfg.bmin, cfg.bmax);
    // Detour keeps an off-mesh link only if its start lies within the tile, so the bounds grow to
    // take in both ends of each link.
    for (const NavMeshLinkSource& link : input.links) {
        for (const Vec3& p : {link.start, link.end}) {
            for (int a = 0; a < 3; ++a) {
                cfg.bmin[a] = std::min(cfg.bmin[a], p[a]);
                cfg.bmax[a] = std::max(cfg.bmax[a], p[a]);
            }
        }
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied in 64 bits, since the product of two int sizes could overflow. At a cell size of
    // 0.15 a square map reaches the limit at about 614 units a side.
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL) {
        Log::Error("Navigation bake: the map is too large for one tile at cell size {}", cfg.cs);
        return {};
    }

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polyMesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!solid || !chf || !contours || !polyMesh || !detail ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("Navigation bake: out of memory");
        return {};
    }

    // Recast only raises the areas of triangles within the slope limit. Steeper ones keep the null
    // area but are still rasterized, so walls block without being walkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.verts.data(), vertexCount, geometry.tris.data(),
                            triangleCount, areas.data());
    bool ok = rcRasterizeTriangles(&ctx, geometry.verts.data(), vertexCount, geometry.tris.data(), areas.data(),
                                   triangleCount, *solid, cfg.walkableClimb);
    if (ok) {
        // The filters work on the solid spans and so must run before the compact field is built
        // from them. The first makes low obstacles within the climb walkable, the second removes
        // ledges with too deep a drop, the third removes floors without headroom.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        // The compact field holds the open space above the spans. Erosion then draws the walkable
        // area back from walls and edges by the agent's radius, so paths can treat the agent as a
        // point.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    }
    if (ok) {
        // After erosion: floors inside solids (a box's inside reads as a tall room to Recast).
        for (const Solid& s2 : solids) {
            MarkSolid(ctx, s2, cfg, s.agentClimb, *chf);
        }
        // Each stage reads the one before it, and the chain stops at the first failure. Regions
        // need the distance field; contours trace the regions, polygons fill the contours, and the
        // detail mesh takes its heights from the compact field.
        ok = rcBuildDistanceField(&ctx, *chf) && rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
             rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polyMesh) &&
             rcBuildPolyMeshDetail(&ctx, *polyMesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail);
    }
    if (!ok) {
        Log::Error("Navigation bake: Recast could not build the mesh");
        return {};
    }
    // Recast reports success even when no floor survived, so an empty mesh has to be caught here.
    if (polyMesh->npolys == 0) {
        Log::Error("Navigation bake: nothing is walkable for an agent of radius {} and height {}", s.agentRadius,
                   s.agentHeight);
        return {};
    }
    for (int i = 0; i < polyMesh->npolys; ++i) {
        // Recast's number for walkable ground is exchanged for the engine's own before the flags
        // are derived from it, so query filters see one set of areas for ground and links.
        if (polyMesh->areas[i] == RC_WALKABLE_AREA) {
            polyMesh->areas[i] = static_cast<unsigned char>(NavArea::Walkable);
        }
        polyMesh->flags[i] = static_cast<unsigned short>(NavArea::MaskOf(polyMesh->areas[i]));
    }

    // Off-mesh links.
    const std::size_t linkCount = input.links.size();
    // Six floats per link, start then end: link 2 has its start at 12 and its end at 15.
    std::vector<float> linkVerts(linkCount * 6);
    std::vector<float> linkRadius(linkCount, s.agentRadius);
    std::vector<unsigned char> linkDir(linkCount);
    std::vector<unsigned char> linkAreas(linkCount);
    std::vector<unsigned short> linkFlags(linkCount);
    std::vector<unsigned int> linkIds(linkCount);
    for (std::size_t i = 0; i < linkCount; ++i) {
        const NavMeshLinkSource& link = input.links[i];
        // Kept within the known areas, because the mask below is derived from it.
        const int area = std::clamp(link.area, 0, NavArea::Count - 1);
        std::copy_n(&link.start.x, 3, &linkVerts[i * 6]);
        std::copy_n(&link.end.x, 3, &linkVerts[i * 6 + 3]);
        linkDir[i] = link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
        linkAreas[i] = static_cast<unsigned char>(area);
        linkFlags[i] = static_cast<unsigned short>(NavArea::MaskOf(area));
        // The link's place in the input travels through Detour as its user id. FromTileData needs
        // it to match connections to links, since Detour may leave some out.
        linkIds[i] = static_cast<unsigned int>(i);
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = polyMesh->flags;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadius.data();
    params.offMeshConDir = linkDir.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(linkCount);
    // Detour takes these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    // Polygon vertices are stored as cell counts from this corner, so the bounds, cs and ch must
    // be those the voxels were built with.
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    // One cause of failure is size: Detour refers to vertices with 16-bit indices and refuses a
    // mesh with too many.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("Navigation bake: Detour could not create the mesh data ({} polygons)", polyMesh->npolys);
        return {};
    }
    // Detour's buffer comes from its own allocator, so the bytes are copied out and the original
    // goes back through dtFree.
    std::vector<unsigned char> tile(data, data + dataSize);
    dtFree(data);
    return tile;
}

// Returns null when either step fails; the reason has been logged by then.
std::shared_ptr<NavMesh> NavMesh::Bake(const NavMeshBuildInput& input)
{
    const std::vector<unsigned char> tile = BakeTileData(input);
    return tile.empty() ? nullptr : FromTileData(input, tile);
}

std::shared_ptr<NavMesh> NavMesh::FromTileData(const NavMeshBuildInput& input, std::span<const unsigned char> tile)
{
    if (tile.empty()) {
        return nullptr;
    }
    // Detour takes the buffer over (and writes its links into it): a copy of its own.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) {
        Log::Error("Navigation: out of memory for the mesh data");
        return nullptr;
    }
    std::memcpy(data, tile.data(), tile.size());
    const int dataSize = static_cast<int>(tile.size());
    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->m_settings = input.settings;
    // Stored as clamped, so the mesh reports the cell size its voxels really had.
    mesh->m_settings.cellSize = ClampedCellSize(input.settings.cellSize);
    mesh->m_mesh = dtAllocNavMesh();
    mesh->m_query = dtAllocNavMeshQuery();
    // The mesh has not taken the buffer yet, so it is freed by hand.
    if (!mesh->m_mesh || !mesh->m_query) {
        dtFree(data);
        Log::Error("Navigation: out of memory for the mesh");
        return nullptr;
    }
    if (dtStatusFailed(mesh->m_mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);   // a refused tile stays ours
        Log::Error("Navigation: Detour could not load the mesh");
        return nullptr;
    }
    // The buffer belongs to the mesh from here on because of DT_TILE_FREE_DATA, so this failure
    // must not free it. 4096 is the number of nodes one search may use.
    if (dtStatusFailed(mesh->m_query->init(mesh->m_mesh, 4096))) {
        Log::Error("Navigation: Detour could not create the query");
        return nullptr;
    }
    const std::size_t linkCount = input.links.size();

    // One entry per input link, in the same order, even for links the tile lacks, so a link's
    // index means the same everywhere.
    mesh->m_links.resize(linkCount);
    for (std::size_t i = 0; i < linkCount; ++i) {
        mesh->m_links[i].source = input.links[i];
    }
    const dtNavMesh& nav = *mesh->m_mesh;
    if (const dtMeshTile* tile = nav.getTile(0); tile && tile->header) {
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& con = tile->offMeshCons[i];
            // User ids come from the tile, which may have been read from a file, so they are
            // checked before they index the links.
            if (con.userId < linkCount) {
                // A polygon reference joins the tile's base bits with the polygon's index. Detour
                // places link polygons after the ground: with 120 ground polygons, the first
                // stored link is polygon 120.
                mesh->m_links[con.userId].polyRef = nav.getPolyRefBase(tile) | static_cast<dtPolyRef>(con.poly);
            }
        }
    }
    for (std::size_t i = 0; i < linkCount; ++i) {
        if (mesh->m_links[i].polyRef == 0) {
            Log::Warning("Navigation bake: off-mesh link {} ({:.2f}, {:.2f}, {:.2f}) starts off the mesh; it is left out", i,
                         input.links[i].start.x, input.links[i].start.y, input.links[i].start.z);
        }
        // The tile's flags come from the area alone, so a link that starts switched off is turned
        // off after loading.
        if (!input.links[i].activated) {
            mesh->SetLinkActivated(static_cast<int>(i), false);
        }
    }
    return mesh;
}

} // namespace Engine
