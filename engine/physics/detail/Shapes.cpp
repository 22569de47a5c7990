/*
 * Turns a collider's authored shape and its transform's scale into Bullet collision shapes.
 * ScaleShape settles the final sizes, which MakeShape puts on the heap and InlineShape inside
 * itself. ShapePose then places the shape's centre in the world, since the offset is not part of
 * the Bullet shape.
 */
#include "engine/physics/detail/Shapes.h"

#include "engine/physics/detail/Backend.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

namespace {
// Bad authored sizes (zero, negative) become a sliver rather than a broken shape.
constexpr float MinExtent = 1e-3f;
}

ScaledShape ScaleShape(const ColliderShape& shape, const Vec3& lossyScale)
{
    const Vec3 s = glm::abs(lossyScale);
    ScaledShape out;
    out.kind = shape.kind;
    // Keeps the sign of the scale, so mirroring moves the centre across while sizes stay positive.
    out.center = shape.center * lossyScale;
    switch (shape.kind) {
    case ColliderShapeKind::Box:
        out.halfExtents = glm::max(glm::abs(shape.size) * s * 0.5f, Vec3(MinExtent));
        break;
    case ColliderShapeKind::Sphere:
        // A sphere cannot stretch, so the largest axis wins.
        out.radius = std::max(std::abs(shape.radius) * std::max({s.x, s.y, s.z}), MinExtent);
        break;
    case ColliderShapeKind::Capsule: {
        out.radius = std::max(std::abs(shape.radius) * std::max(s.x, s.z), MinExtent);
        const float height = std::abs(shape.height) * s.y;
        // Height includes both caps: radius 0.5, height 2 and scale (1, 2, 1) leave 4 - 1 = 3. A
        // capsule too short for its caps becomes a sphere.
        out.cylinder = std::max(height - 2.0f * out.radius, 0.0f);
        break;
    }
    }
    return out;
}

std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& shape)
{
    switch (shape.kind) {
    case ColliderShapeKind::Sphere:
        return std::make_unique<btSphereShape>(shape.radius);
    case ColliderShapeKind::Capsule:
        return std::make_unique<btCapsuleShape>(shape.radius, shape.cylinder);
    case ColliderShapeKind::Box:
    default:
        return std::make_unique<btBoxShape>(ToBt(shape.halfExtents));
    }
}

// The pointer aims into this object's own storage, so it must not outlive it.
InlineShape::InlineShape(const ScaledShape& shape)
{
    switch (shape.kind) {
    case ColliderShapeKind::Sphere:
        m_shape = &m_sphere.emplace(shape.radius);
        break;
    case ColliderShapeKind::Capsule:
        m_shape = &m_capsule.emplace(shape.radius, shape.cylinder);
        break;
    case ColliderShapeKind::Box:
    default:
        m_shape = &m_box.emplace(ToBt(shape.halfExtents));
        break;
    }
}

btTransform ShapePose(const ScaledShape& shape, const Vec3& position, const Quat& rotation)
{
    return ToBt(position + rotation * shape.center, rotation);
}

} // namespace Engine::PhysicsDetail
