/*
 * Keeps baked navigation tiles on disk and decides whether a stored one still fits the map. A
 * saved file is a fixed header followed by the raw Detour tile; the header carries a hash of
 * everything that went into the bake and a checksum of the tile. Loading compares the input hash
 * first, then the size, the checksum and the tile's inner structure, and only then builds a mesh
 * through NavMesh::FromTileData. LoadOrBake falls back to a fresh bake whenever loading does not
 * succeed, and it does not write the result back, so saving is a separate call.
 */
#include "engine/navigation/NavMeshFile.h"

#include "engine/platform/Log.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Engine::NavMeshFile {

namespace {

constexpr std::array<char, 4> Magic = {'F', 'F', 'N', 'M'};
// Belongs to the header layout. A file with another number is treated as stale and not as damaged.
constexpr std::uint32_t FormatVersion = 1;
// Magic at 0, format version at 4, input hash at 8, tile checksum at 16, tile size at 24; the last
// four bytes stay zero. Save and Load both use these offsets by hand and must change together.
constexpr std::size_t HeaderSize = 32;
// A single-tile map mesh is tens of kilobytes; anything far past that is not one of ours.
constexpr std::uint64_t MaxDataSize = 64u << 20;

// Running 64-bit FNV-1a hash. The order of the calls is part of the result, so rearranging them
// makes stored hashes stop matching.
class Fnv1a {
public:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash = (m_hash ^ p[i]) * 1099511628211ull;
        }
    }
    void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
    // Hashes the bit pattern and not the value: 0.0 and -0.0 differ, which at worst costs a
    // needless bake.
    void F(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    // Takes the components one by one, so the result does not depend on how Vec3 is laid out.
    void V(const Vec3& v)
    {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

// memcpy works at any alignment. The bytes keep the machine's own order, and the Get functions
// read them back the same way.
void PutU32(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }
void PutU64(unsigned char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }
std::uint32_t GetU32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::uint64_t GetU64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t DataHash(std::span<const unsigned char> data)
{
    Fnv1a h;
    h.Bytes(data.data(), data.size());
    return h.Value();
}

// Rounds up to a multiple of four, as Detour pads each section of a tile: 13 becomes 16, 12 stays
// 12.
int Align4(int size) { return (size + 3) & ~3; }

// What Detour trusts without looking: the sizes its header announces and the indices its
// polygons, detail meshes, tree and links hold. Empty when the tile is sound.
std::string TileProblem(std::span<const unsigned char> data)
{
    dtMeshHeader h;
    if (data.size() < sizeof h) {
        return "the tile is shorter than its header";
    }
    // Copied out because a span of bytes promises no alignment; the structures below are copied
    // for the same reason.
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        return "the tile is not Detour data of this version";
    }
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                      h.bvNodeCount, h.offMeshConCount}) {
        // The upper limit also keeps the int products in the size sum below from overflowing, and
        // no negative count can reach a vector size.
        if (count < 0 || count > (1 << 20)) {
            return "the tile's counts are out of range";
        }
    }
    // The sections in the order Detour lays them out; the pointer p below walks the same order.
    // The sum must match exactly, so later reads stay inside the data.
    const long long expected = static_cast<long long>(Align4(sizeof(dtMeshHeader))) + Align4(12 * h.vertCount) +
                               Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) +
                               Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount) +
                               Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                               Align4(12 * h.detailVertCount) + Align4(4 * h.detailTriCount) +
                               Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount) +
                               Align4(static_cast<int>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    if (expected != static_cast<long long>(data.size())) {
        return "the tile's size does not match its header";
    }
    // Detail mesh i describes polygon i, so more details than polygons would read past polys
    // below.
    if (h.detailMeshCount > h.polyCount || h.offMeshConCount > h.polyCount) {
        return "the tile's counts do not agree";
    }
    const unsigned char* p = data.data() + Align4(sizeof(dtMeshHeader)) + Align4(12 * h.vertCount);
    std::vector<dtPoly> polys(static_cast<std::size_t>(h.polyCount));
    std::memcpy(polys.data(), p, polys.size() * sizeof(dtPoly));
    // The link section is skipped unchecked, since Detour builds its links anew when it adds the
    // tile.
    p += Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) + Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount);
    for (const dtPoly& poly : polys) {
        // Must come before the loop, which reads arrays of exactly that many entries.
        if (poly.vertCount > DT_VERTS_PER_POLYGON) {
            return "a polygon has too many corners";
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            // 0 means no neighbour, and other inner neighbours are stored as index plus one. With
            // 10 polygons, 10 names the last one and is valid, while 11 is refused.
            const unsigned short nei = poly.neis[j];
            if (poly.verts[j] >= h.vertCount || (nei != 0 && !(nei & DT_EXT_LINK) && nei > h.polyCount)) {
                return "a polygon names a corner or neighbour the tile does not have";
            }
        }
    }
    std::vector<dtPolyDetail> details(static_cast<std::size_t>(h.detailMeshCount));
    std::memcpy(details.data(), p, details.size() * sizeof(dtPolyDetail));
    p += Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) + Align4(12 * h.detailVertCount);
    for (std::size_t i = 0; i < details.size(); ++i) {
        const dtPolyDetail& d = details[i];
        // Added in 64 bits, so a huge base cannot wrap around and appear to fit.
        if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount) {
            return "a detail mesh reaches past the tile's detail data";
        }
        // A triangle's corner is one of the polygon's corners or one of the detail mesh's vertices.
        const int corners = polys[i].vertCount + d.vertCount;
        for (unsigned t = d.triBase; t < d.triBase + d.triCount; ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                // Each triangle takes four bytes: three corners and a byte of edge flags, which is
                // not checked. A polygon with 5 corners and 3 detail vertices allows corners 0 to
                // 7.
                if (p[static_cast<std::size_t>(t) * 4 + k] >= corners) {
                    return "a detail triangle names a corner its mesh does not have";
                }
            }
        }
    }
    p += Align4(4 * h.detailTriCount);
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        std::memcpy(&node, p + static_cast<std::size_t>(i) * sizeof node, sizeof node);
        // A leaf holds a polygon index; a negative value in an inner node tells the search how
        // many nodes to skip, so its size is held to the node count.
        if (node.i >= h.polyCount || -node.i > h.bvNodeCount) {
            return "the tile's search tree names a polygon it does not have";
        }
    }
    p += Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount);
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection con;
        std::memcpy(&con, p + static_cast<std::size_t>(i) * sizeof con, sizeof con);
        if (con.poly >= h.polyCount) {
            return "an off-mesh link names a polygon the tile does not have";
        }
    }
    return {};
}

} // namespace

// Fingerprint of all that a bake depends on, stored by Save's caller and compared by Load. The
// settings go in as given, before any clamping: cell sizes 0.05 and 0.1 bake alike but hash
// differently. The order of sources and links counts too.
std::uint64_t InputHash(const NavMeshBuildInput& input)
{
    Fnv1a h;
    // Raising the bake version makes every stored file stale, even when the map data is unchanged.
    h.U32(NavMesh::BakeVersion);
    const NavMeshBuildSettings& s = input.settings;
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.minRegionArea,
                    s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError, s.detailSampleDistance,
                    s.detailSampleMaxError}) {
        h.F(v);
    }
    // The count goes in before the list, so the end of one list cannot be mistaken for the start
    // of the next.
    h.U32(static_cast<std::uint32_t>(input.sources.size()));
    for (const NavMeshSource& source : input.sources) {
        h.U32(static_cast<std::uint32_t>(source.shape.kind));
        h.V(source.shape.center);
        h.V(source.shape.size);
        h.F(source.shape.radius);
        h.F(source.shape.height);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                h.F(source.localToWorld[c][r]);
            }
        }
    }
    h.U32(static_cast<std::uint32_t>(input.links.size()));
    for (const NavMeshLinkSource& link : input.links) {
        h.V(link.start);
        h.V(link.end);
        // Packs two flags and the kind into one number: a two-way, activated link of kind 1 gives
        // 1 + 2 + 256 = 259.
        h.U32((link.bidirectional ? 1u : 0u) | (link.activated ? 2u : 0u) | (static_cast<std::uint32_t>(link.kind) << 8));
        h.U32(static_cast<std::uint32_t>(link.area));
    }
    return h.Value();
}

// Adds a slash only where one is needed: "maps" and "maps/" give the same path, and an empty
// folder leaves a relative file name.
std::string PathFor(std::string_view folder, std::string_view sceneName)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += sceneName;
    path += Extension;
    return path;
}

// Returns false and fills error on failure; on success error is left as it was.
bool Save(const std::string& path, std::span<const unsigned char> tile, std::uint64_t inputHash, std::string& error)
{
    if (tile.empty()) {
        error = "there is no mesh to save";
        return false;
    }
    std::error_code ec;
    if (const std::filesystem::path parent = std::filesystem::path(path).parent_path(); !parent.empty()) {
        // The error code is not examined, because a folder that could not be made shows up as a
        // failed write below.
        std::filesystem::create_directories(parent, ec);
    }
    unsigned char header[HeaderSize] = {};
    std::memcpy(header, Magic.data(), Magic.size());
    PutU32(header + 4, FormatVersion);
    PutU64(header + 8, inputHash);
    PutU64(header + 16, DataHash(tile));
    PutU32(header + 24, static_cast<std::uint32_t>(tile.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), HeaderSize);
    out.write(reinterpret_cast<const char*>(tile.data()), static_cast<std::streamsize>(tile.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers every step.
    if (!out.flush()) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

// Tells four outcomes apart: Missing, Stale, Corrupt with a problem text, and Loaded with a mesh.
// The mesh is set and the status becomes Loaded only at the end.
LoadResult Load(const std::string& path, const NavMeshBuildInput& input)
{
    LoadResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return result;   // Missing
    }
    const auto corrupt = [&](std::string problem) {
        result.status = Status::Corrupt;
        result.problem = std::move(problem);
        return result;
    };
    unsigned char header[HeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), HeaderSize)) {
        return corrupt("shorter than its header");
    }
    if (std::memcmp(header, Magic.data(), Magic.size()) != 0) {
        return corrupt("not a baked navigation mesh");
    }
    if (GetU32(header + 4) != FormatVersion) {
        result.status = Status::Stale;   // written by another build: bake as that build would not
        return result;
    }
    // Compared before the data is read, so an outdated file counts as stale even if its tile is
    // damaged too.
    if (GetU64(header + 8) != InputHash(input)) {
        result.status = Status::Stale;
        return result;
    }
    const std::uint32_t size = GetU32(header + 24);
    // Checked before the allocation, so a damaged size cannot ask for gigabytes.
    if (size == 0 || size > MaxDataSize) {
        return corrupt("its data size is out of range");
    }
    std::vector<unsigned char> tile(size);
    // The peek catches extra bytes after the tile, the read catches missing ones.
    if (!in.read(reinterpret_cast<char*>(tile.data()), size) || in.peek() != std::ifstream::traits_type::eof()) {
        return corrupt("its data is not the size its header says");
    }
    if (DataHash(tile) != GetU64(header + 16)) {
        return corrupt("its data does not match its checksum");
    }
    // The checksum shows the bytes are those that were saved; this shows that their counts and
    // indices fit together.
    if (std::string problem = TileProblem(tile); !problem.empty()) {
        return corrupt(std::move(problem));
    }
    // Fewer links than the map has is normal, since Detour leaves out those that start outside the
    // tile.
    if (dtMeshHeader h; std::memcpy(&h, tile.data(), sizeof h), h.offMeshConCount > static_cast<int>(input.links.size())) {
        return corrupt("it has links the map does not have");
    }
    result.mesh = NavMesh::FromTileData(input, tile);
    if (!result.mesh) {
        return corrupt("Detour refused its data");
    }
    result.status = Status::Loaded;
    return result;
}

std::shared_ptr<NavMesh> LoadOrBake(const std::string& path, const NavMeshBuildInput& input)
{
    LoadResult loaded = Load(path, input);
    switch (loaded.status) {
    case Status::Loaded:
        // A member of a local is not moved by itself on return, hence the explicit move.
        return std::move(loaded.mesh);
    case Status::Missing:
        break;
    case Status::Stale:
        Log::Info("{}: baked for other map data; baking the navigation mesh again", path);
        break;
    case Status::Corrupt:
        Log::Error("{}: {}; baking the navigation mesh instead", path, loaded.problem);
        break;
    }
    // Can still return null when the bake fails.
    return NavMesh::Bake(input);
}

} // namespace Engine::NavMeshFile
