#pragma once
// Mesh: the primitive shapes everything in the game is built from.
//
// Sizes follow the usual editor conventions, so that a transform's scale reads as metres:
//   Box       1 x 1 x 1 cube
//   Capsule   height 2 along y, radius 0.5
//   Cylinder  height 2 along y, radius 0.5
//   Sphere    radius 0.5
//   Quad      1 x 1 in the xy plane, facing -z (towards a camera that looks along +z)
//
// Triangles wind clockwise when seen from their front (left-handed space); the renderer culls
// the back faces. Meshes are built once per process and shared.
//
//   const MeshData& sphere = PrimitiveMesh(MeshKind::Sphere);
#include "engine/math/Types.h"

#include <cstdint>
#include <vector>

namespace Engine {

enum class MeshKind : std::uint8_t { Box, Capsule, Cylinder, Sphere, Quad };
inline constexpr int MeshKindCount = 5;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;   // triangle list
    float boundsRadius = 0.0f;            // of the sphere around the origin holding every vertex
};

const MeshData& PrimitiveMesh(MeshKind kind);

} // namespace Engine
