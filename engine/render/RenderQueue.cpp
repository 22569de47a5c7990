/*
 * Turns a camera and a list of renderers into sorted instances and draw batches. FromMatrices
 * derives the six frustum planes; Build culls against them, gives each survivor a 64-bit sort key,
 * sorts, and merges neighbours with equal state into batches. The buffers are cleared per Build
 * but keep their capacity, so calling Reserve with the expected number of renderers avoids growth
 * later.
 */
#include "engine/render/RenderQueue.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

CameraView CameraView::FromMatrices(const Mat4& view, const Mat4& projection, const Vec3& position,
                                    std::uint32_t cullingMask)
{
    CameraView v;
    v.view = view;
    v.projection = projection;
    v.viewProjection = projection * view;
    v.position = position;
    v.cullingMask = cullingMask;
    // Gribb-Hartmann: planes from the rows of the view-projection matrix (GL depth -w..w).
    const Mat4& m = v.viewProjection;
    // glm indexes by column first, so a row is gathered across the four columns.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 planes[6] = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length makes the plane equation give distances in world units,
        // which SeesSphere compares with a radius.
        const float length = glm::length(Vec3(planes[i]));
        v.planes[i] = length > 0.0f ? planes[i] / length : planes[i];
    }
    return v;
}

CameraView CameraView::Of(const Camera& camera, float aspect)
{
    return FromMatrices(camera.GetViewMatrix(), camera.GetProjectionMatrix(aspect), camera.GetTransform().GetPosition(),
                        camera.m_CullingMask);
}

// Conservative: a sphere is rejected just when it lies wholly behind one plane, so one near a
// frustum corner may pass although it is out of view.
bool CameraView::SeesSphere(const Vec3& centre, float radius) const
{
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), centre) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

void RenderQueue::Reserve(std::size_t renderers)
{
    m_items.reserve(renderers);
    m_gathered.reserve(renderers);
    m_instances.reserve(renderers);
    m_batches.reserve(renderers);
}

namespace {
// Sort key, most significant first: mode (opaque, decal, transparent, additive), then for opaque
// surfaces the state (lit, texture, mesh), for the others the distance, farthest first.
std::uint64_t OpaqueKey(const MeshRenderer& r, std::uint32_t textureId)
{
    // Bits 62-63 hold the mode, 61 lit, 8-27 the texture id, 0-7 the mesh. Ids that agree in their
    // low 20 bits share a key, which can cost batches but not correctness, as Build compares the
    // texture pointers.
    return (static_cast<std::uint64_t>(r.m_Mode) << 62) | (static_cast<std::uint64_t>(r.m_Lit ? 1 : 0) << 61) |
           (static_cast<std::uint64_t>(textureId & 0xFFFFFu) << 8) | static_cast<std::uint64_t>(r.m_Mesh);
}

std::uint64_t BlendedKey(const MeshRenderer& r, float distance)
{
    // Float bits of a non-negative number order like the number; invert for back to front.
    const float d = std::max(distance, 0.0f);
    std::uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Distance 2 has the bits 0x40000000 and distance 1 has 0x3F800000; inverted they are
    // 0xBFFFFFFF and 0xC07FFFFF, so the farther one sorts first.
    const std::uint32_t farFirst = ~bits;
    return (static_cast<std::uint64_t>(r.m_Mode) << 62) | (static_cast<std::uint64_t>(farFirst) << 8) |
           static_cast<std::uint64_t>(r.m_Mesh);
}

// Taking the largest axis scale keeps the bounding sphere around the mesh when the scale is
// uneven.
float MaxScale(const Mat4& m)
{
    const float x = glm::dot(Vec3(m[0]), Vec3(m[0]));
    const float y = glm::dot(Vec3(m[1]), Vec3(m[1]));
    const float z = glm::dot(Vec3(m[2]), Vec3(m[2]));
    return std::sqrt(std::max(x, std::max(y, z)));
}
} // namespace

void RenderQueue::Build(const CameraView& view, const std::vector<MeshRenderer*>& renderers)
{
    m_items.clear();
    m_gathered.clear();
    m_instances.clear();
    m_batches.clear();
    m_culled = 0;

    for (const MeshRenderer* r : renderers) {
        const int layer = r->GetSceneObject().GetLayer();
        // The shift needs a layer from 0 to 31. Renderers masked out here are not counted in
        // m_culled.
        if (((view.cullingMask >> layer) & 1u) == 0) {
            continue;
        }
        const Mat4& model = r->GetTransform().GetLocalToWorld();
        const Vec3 centre(model[3]);
        const float radius = PrimitiveMesh(r->m_Mesh).boundsRadius * MaxScale(model);
        if (!view.SeesSphere(centre, radius)) {
            ++m_culled;
            continue;
        }
        const Texture* texture = r->GetTexture();
        const auto source = static_cast<std::uint32_t>(m_gathered.size());
        m_gathered.push_back({r, &model});
        const std::uint64_t key = r->m_Mode == RenderMode::Opaque
                                      ? OpaqueKey(*r, texture ? texture->GetId() : 0)
                                      : BlendedKey(*r, glm::distance(centre, view.position));
        m_items.push_back({key, source});
    }

    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

    for (const Item& item : m_items) {
        const Gathered& g = m_gathered[item.source];
        const MeshRenderer& r = *g.renderer;
        const auto index = static_cast<std::uint32_t>(m_instances.size());
        // Instances are appended in sorted order, so a batch is a contiguous run given by its
        // first index and count. Colour is stored per instance and does not split a batch.
        m_instances.push_back({*g.model, r.m_Color});
        if (!m_batches.empty()) {
            // Blended surfaces join a batch only when they are neighbours in depth order too,
            // so the back-to-front order survives batching.
            DrawBatch& last = m_batches.back();
            if (last.mesh == r.m_Mesh && last.mode == r.m_Mode && last.lit == r.m_Lit && last.texture == r.GetTexture()) {
                ++last.count;
                continue;
            }
        }
        m_batches.push_back({r.m_Mesh, r.m_Mode, r.m_Lit, r.GetTexture(), index, 1});
    }
}

} // namespace Engine
