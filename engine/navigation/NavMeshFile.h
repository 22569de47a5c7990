#pragma once
// NavMeshFile: navigation meshes baked ahead (by the build's fivefold-navbake) and read back at
// map load, with the bake on load as the fallback.
//
//   const std::uint64_t key = NavMeshFile::InputHash(input);
//   NavMeshFile::Save(path, NavMesh::BakeTileData(input), key);        // the build's tool
//   std::shared_ptr<NavMesh> mesh = NavMeshFile::LoadOrBake(path, input);   // map load
//
// A file is a 32-byte header and Detour's own tile data:
//   magic "FFNM", format version (u32), input hash (u64), data hash (u64), data size (u32), 0 (u32)
// The input hash is a 64-bit FNV-1a over what the bake reads: NavMesh::BakeVersion, every build
// setting, every source's shape and local-to-world matrix and every off-mesh link, in order. A
// file whose input hash differs from the map's as loaded now is stale (the map, a template it
// uses, its NavMeshSettings or the bake code changed since the build baked it) and the mesh is
// baked again. The data hash guards the tile itself: a file that is cut short, altered, or whose
// tile Detour or the checks here refuse is reported in one line naming it, and baked again too.
#include "engine/navigation/NavMesh.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine::NavMeshFile {

inline constexpr std::string_view Extension = ".navmesh";

enum class Status : std::uint8_t { Loaded, Missing, Stale, Corrupt };

struct LoadResult {
    Status status = Status::Missing;
    std::shared_ptr<NavMesh> mesh;   // set when Loaded
    std::string problem;             // why it is Corrupt
};

std::uint64_t InputHash(const NavMeshBuildInput& input);

// "<folder>/<scene>.navmesh" ("Scenes/Maps/Depot" -> "<folder>/Scenes/Maps/Depot.navmesh").
std::string PathFor(std::string_view folder, std::string_view sceneName);

// Writes the file (and its folders); false with the reason in `error`.
bool Save(const std::string& path, std::span<const unsigned char> tile, std::uint64_t inputHash, std::string& error);

// Reads the file for `input` (its settings and links make the mesh, as in NavMesh::FromTileData).
LoadResult Load(const std::string& path, const NavMeshBuildInput& input);

// The baked file when it is there and fresh; otherwise the bake, after a line saying why when
// the file is stale or corrupt. Null only when the bake fails too.
std::shared_ptr<NavMesh> LoadOrBake(const std::string& path, const NavMeshBuildInput& input);

} // namespace Engine::NavMeshFile
