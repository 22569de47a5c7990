/*
 * Generates the five primitive meshes in code and hands them out from one shared table. Each
 * shape's build function feeds positions, normals and texture coordinates to a MeshBuilder, which
 * appends them to the MeshData, fixes the winding and, in Finish, measures the bounds. Round
 * shapes are described as rings from bottom to top that Revolve sweeps around y; the cylinder adds
 * two flat caps. PrimitiveMesh triggers all of it on its first call.
 */
#include "engine/render/Mesh.h"

#include "engine/math/Math.h"

#include <array>
#include <cmath>

namespace Engine {

namespace {

// Low tessellation on purpose: the game's look is low-poly.
constexpr int RoundSegments = 16;
// These count bands, not rings: the sphere gets 11 rings 18 degrees apart, a capsule cap 5 rings
// 22.5 degrees apart.
constexpr int SphereRings = 10;
constexpr int CapRings = 4;

class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& mesh) : m_mesh(mesh) {}

    // The returned index has to fit 16 bits. The largest mesh, the sphere, has 11 rings of 17
    // vertices, 187 in all.
    std::uint16_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv)
    {
        m_mesh.vertices.push_back({p, n, uv});
        return static_cast<std::uint16_t>(m_mesh.vertices.size() - 1);
    }

    // Orders the triangle so that it faces along its vertices' normals: generators then need
    // not care about winding, which is the classic source of invisible faces.
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
    {
        const auto& v = m_mesh.vertices;
        const Vec3 normal = v[a].normal + v[b].normal + v[c].normal;
        const Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        // In float arithmetic a pole ring's radius comes out tiny rather than exactly zero, hence
        // a threshold on the squared length.
        if (glm::dot(face, face) < 1e-14f) {
            return;   // degenerate (poles of a sphere)
        }
        // BuildQuad lists its corners so that the cross product points to +z while the normal is
        // -z, so both its triangles get swapped here.
        if (glm::dot(face, normal) < 0.0f) {
            std::swap(b, c);
        }
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }

    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Call after the last vertex. The box gives sqrt(0.75), about 0.866, the cylinder sqrt(1.25),
    // about 1.118.
    void Finish()
    {
        float r2 = 0.0f;
        for (const MeshVertex& v : m_mesh.vertices) {
            r2 = std::max(r2, glm::dot(v.position, v.position));
        }
        m_mesh.boundsRadius = std::sqrt(r2);
    }

private:
    MeshData& m_mesh;
};

// Faces do not share vertices, because a corner needs a different normal on each of its three
// faces: 24 vertices in all.
void BuildBox(MeshData& mesh)
{
    MeshBuilder b(mesh);
    const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3];
            const Vec3 c = n * 0.5f;
            const std::uint16_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, Vec2(0, 0));
            const std::uint16_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, Vec2(1, 0));
            const std::uint16_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, Vec2(1, 1));
            const std::uint16_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, Vec2(0, 1));
            b.Quad(i0, i1, i2, i3);
        }
    }
    b.Finish();
}

void BuildQuad(MeshData& mesh)
{
    MeshBuilder b(mesh);
    const Vec3 n(0, 0, -1);
    const std::uint16_t i0 = b.Vertex(Vec3(-0.5f, -0.5f, 0), n, Vec2(0, 0));
    const std::uint16_t i1 = b.Vertex(Vec3(0.5f, -0.5f, 0), n, Vec2(1, 0));
    const std::uint16_t i2 = b.Vertex(Vec3(0.5f, 0.5f, 0), n, Vec2(1, 1));
    const std::uint16_t i3 = b.Vertex(Vec3(-0.5f, 0.5f, 0), n, Vec2(0, 1));
    b.Quad(i0, i1, i2, i3);
    b.Finish();
}

// A surface of revolution around y: rings of (radius, y, normal in the xz-radial/y plane).
struct Ring {
    float radius;
    float y;
    Vec2 normal;   // (radial, y)
    float v;
};

void Revolve(MeshBuilder& b, const Ring* rings, int ringCount)
{
    // Index of each ring's first vertex; the array size limits ringCount to 64.
    std::uint16_t first[64];
    for (int r = 0; r < ringCount; ++r) {
        // The last step returns to the starting direction with u = 1. Without that extra vertex
        // the final segment would run from u = 15/16 back to 0 and squeeze the texture into it in
        // reverse.
        for (int s = 0; s <= RoundSegments; ++s) {
            const float angle = Math::Deg2Rad * 360.0f * static_cast<float>(s) / RoundSegments;
            const Vec3 dir(std::sin(angle), 0.0f, std::cos(angle));
            const Ring& ring = rings[r];
            const Vec3 p = dir * ring.radius + Vec3(0, ring.y, 0);
            const Vec3 n = glm::normalize(dir * ring.normal.x + Vec3(0, ring.normal.y, 0));
            const std::uint16_t i = b.Vertex(p, n, Vec2(static_cast<float>(s) / RoundSegments, ring.v));
            if (s == 0) {
                first[r] = i;
            }
        }
    }
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < RoundSegments; ++s) {
            const auto a = static_cast<std::uint16_t>(first[r] + s);
            const auto c = static_cast<std::uint16_t>(first[r + 1] + s);
            b.Quad(a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(c + 1), c);
        }
    }
}

// The rim gets its own vertices, as the cap's normal points along y while the side's points
// outward.
void Cap(MeshBuilder& b, float y, float radius, float ny)
{
    const Vec3 n(0, ny, 0);
    const std::uint16_t centre = b.Vertex(Vec3(0, y, 0), n, Vec2(0.5f, 0.5f));
    std::uint16_t previous = 0;
    for (int s = 0; s <= RoundSegments; ++s) {
        const float angle = Math::Deg2Rad * 360.0f * static_cast<float>(s) / RoundSegments;
        const std::uint16_t i = b.Vertex(Vec3(std::sin(angle) * radius, y, std::cos(angle) * radius), n,
                                         Vec2(0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)));
        if (s > 0) {
            b.Triangle(centre, previous, i);
        }
        previous = i;
    }
}

void BuildSphere(MeshData& mesh, float radius, float halfStraight, int ringsPerCap)
{
    // A sphere is a capsule without a straight part; the straight part splits the rings at the
    // equator into two (same position, same normal) so the texture coordinates stay continuous.
    MeshBuilder b(mesh);
    std::array<Ring, 64> rings{};
    int count = 0;
    const float totalHeight = 2.0f * (radius + halfStraight);
    // Latitude runs from -90 at the bottom pole to 90 at the top, and v is the share of the total
    // height. On the capsule, 2 high, the lower equator at y = -0.5 gets v = 0.25.
    auto add = [&](float latitude, float yOffset) {
        const float a = Math::Deg2Rad * latitude;
        const float y = std::sin(a) * radius + yOffset;
        rings[static_cast<std::size_t>(count++)] = {std::cos(a) * radius, y, Vec2(std::cos(a), std::sin(a)),
                                                    (y + radius + halfStraight) / totalHeight};
    };
    if (halfStraight <= 0.0f) {
        for (int r = 0; r <= SphereRings; ++r) {
            add(-90.0f + 180.0f * static_cast<float>(r) / SphereRings, 0.0f);
        }
    } else {
        // Revolve joins the two equator rings, which makes the straight side. ringsPerCap is a
        // divisor here and must be above zero; the sphere passes 0 but takes the other branch.
        for (int r = 0; r <= ringsPerCap; ++r) {
            add(-90.0f + 90.0f * static_cast<float>(r) / ringsPerCap, -halfStraight);
        }
        for (int r = 0; r <= ringsPerCap; ++r) {
            add(90.0f * static_cast<float>(r) / ringsPerCap, halfStraight);
        }
    }
    Revolve(b, rings.data(), count);
    b.Finish();
}

void BuildCylinder(MeshData& mesh)
{
    MeshBuilder b(mesh);
    const Ring rings[2] = {{0.5f, -1.0f, Vec2(1, 0), 0.0f}, {0.5f, 1.0f, Vec2(1, 0), 1.0f}};
    Revolve(b, rings, 2);
    Cap(b, 1.0f, 0.5f, 1.0f);
    Cap(b, -1.0f, 0.5f, -1.0f);
    b.Finish();
}

// A new MeshKind needs a call here and a larger MeshKindCount; without the call its mesh would
// stay empty.
std::array<MeshData, MeshKindCount> BuildAll()
{
    std::array<MeshData, MeshKindCount> meshes;
    BuildBox(meshes[static_cast<int>(MeshKind::Box)]);
    BuildSphere(meshes[static_cast<int>(MeshKind::Capsule)], 0.5f, 0.5f, CapRings);
    BuildCylinder(meshes[static_cast<int>(MeshKind::Cylinder)]);
    BuildSphere(meshes[static_cast<int>(MeshKind::Sphere)], 0.5f, 0.0f, 0);
    BuildQuad(meshes[static_cast<int>(MeshKind::Quad)]);
    return meshes;
}

} // namespace

// The static table is built once, on first use, and returned by reference. An out-of-range kind
// falls back to entry 0, the box.
const MeshData& PrimitiveMesh(MeshKind kind)
{
    static const std::array<MeshData, MeshKindCount> meshes = BuildAll();
    const auto index = static_cast<std::size_t>(kind);
    return meshes[index < meshes.size() ? index : 0];
}

} // namespace Engine
