#pragma once
// Internal to engine/physics: Bullet shapes built from a collider's authored shape and scale.
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <optional>

namespace Engine::PhysicsDetail {

// The shape with the transform's scale applied.
struct ScaledShape {
    ColliderShapeKind kind = ColliderShapeKind::Box;
    Vec3 center{0.0f};        // offset from the transform, scaled (not rotated)
    Vec3 halfExtents{0.5f};   // box
    float radius = 0.5f;      // sphere, capsule
    float cylinder = 1.0f;    // capsule: distance between the end sphere centres
};

ScaledShape ScaleShape(const ColliderShape& shape, const Vec3& lossyScale);
std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& shape);

// Builds the shape in place, for queries that must not allocate.
class InlineShape {
public:
    explicit InlineShape(const ScaledShape& shape);
    btConvexShape* Get() { return m_shape; }

private:
    std::optional<btBoxShape> m_box;
    std::optional<btSphereShape> m_sphere;
    std::optional<btCapsuleShape> m_capsule;
    btConvexShape* m_shape = nullptr;
};

// World pose of the shape's centre for a transform at position / rotation.
btTransform ShapePose(const ScaledShape& shape, const Vec3& position, const Quat& rotation);

} // namespace Engine::PhysicsDetail
