#pragma once
// RenderQueue: the CPU side of drawing one camera's view.
//
// Build() walks the enabled mesh renderers, keeps those on the camera's layers whose bounding
// sphere touches the view frustum, and sorts them into batches: opaque by state (so each mesh,
// texture and lighting choice is one instanced draw), then decals, transparent and additive
// surfaces back to front. The instance array is laid out as the GPU reads it. Buffers keep their
// capacity between frames: a steady scene allocates nothing.
//
//   queue.Build(CameraView::Of(camera, aspect), EnabledList<MeshRenderer>::Items());
//   for (const DrawBatch& b : queue.GetBatches()) draw(b.mesh, instances + b.first, b.count);
#include "engine/math/Types.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Camera;
class Texture;

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Mat4 viewProjection{1.0f};
    Vec3 position{0.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    Vec4 planes[6]{};   // frustum planes, inside where dot(plane.xyz, p) + plane.w >= 0

    static CameraView Of(const Camera& camera, float aspect);
    static CameraView FromMatrices(const Mat4& view, const Mat4& projection, const Vec3& position,
                                   std::uint32_t cullingMask);
    bool SeesSphere(const Vec3& centre, float radius) const;
};

// One instance as the vertex shader reads it.
struct DrawInstance {
    Mat4 model;
    Color color;
};

struct DrawBatch {
    MeshKind mesh;
    RenderMode mode;
    bool lit;
    const Texture* texture;   // null: flat colour
    std::uint32_t first;      // into GetInstances()
    std::uint32_t count;
};

class RenderQueue {
public:
    void Reserve(std::size_t renderers);
    void Build(const CameraView& view, const std::vector<MeshRenderer*>& renderers);

    const std::vector<DrawInstance>& GetInstances() const { return m_instances; }
    const std::vector<DrawBatch>& GetBatches() const { return m_batches; }
    std::size_t GetCulledCount() const { return m_culled; }

private:
    struct Item {
        std::uint64_t key;
        std::uint32_t source;   // into m_gathered
    };
    struct Gathered {
        const MeshRenderer* renderer;
        const Mat4* model;
    };

    std::vector<Item> m_items;
    std::vector<Gathered> m_gathered;
    std::vector<DrawInstance> m_instances;
    std::vector<DrawBatch> m_batches;
    std::size_t m_culled = 0;
};

} // namespace Engine
