#pragma once
// Colliders: the shapes the physics world knows about. A collider joins the current PhysicsWorld
// when it is enabled and leaves when it is disabled or destroyed.
//
//   auto& box = wall.AddComponent<BoxCollider>();
//   box.SetSize({4, 3, 0.5f});
//   auto& capsule = character.AddComponent<CapsuleCollider>();
//   capsule.SetCenter({0, 0.9f, 0}); capsule.SetHeight(1.8f); capsule.SetRadius(0.3f);
//
// A collider belongs to the nearest enabled PhysicsBody on its object or above it (its attached
// body) and moves with it; without one it is static. Its collision layer is its scene object's
// layer. Sizes follow the transform's scale (a box by each axis, a sphere by the largest axis, a
// capsule's radius by the larger of x and z and its height by y).
//
// Authored fields are public (m_Center, m_IsTrigger, ...). Changing one directly is picked up at
// the next physics step; the setters also make queries see the change at once.
#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace Engine {

class PhysicsBody;
class PhysicsWorld;
namespace PhysicsDetail {
struct ColliderProxy;
struct Access;
}

enum class ColliderShapeKind : std::uint8_t { Box, Sphere, Capsule };

// A collider's shape in its own (unscaled) local space.
struct ColliderShape {
    ColliderShapeKind kind = ColliderShapeKind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};        // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, end to end, along local y

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    // --- authored ------------------------------------------------------------------------------
    bool m_IsTrigger = false;
    Vec3 m_Center{0.0f};

    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger);
    Vec3 GetCenter() const { return m_Center; }
    void SetCenter(const Vec3& center);

    // The shape as authored (local, unscaled).
    virtual ColliderShape GetShape() const = 0;

    // The body this collider moves with (null for a static collider).
    PhysicsBody* GetAttachedBody() const;
    int GetLayer() const;
    // Centre of the shape in world space.
    Vec3 GetWorldCenter() const;
    // True while the physics world simulates and queries it.
    bool IsRegistered() const { return m_proxy != nullptr; }

    void OnCreate() override;    // the world keeps a proxy ready for it (see PhysicsWorld::Prepare)
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Derived setters call this so that the world rebuilds the shape before the next query.
    void NotifyShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Access;
    PhysicsDetail::ColliderProxy* m_proxy = nullptr;
    PhysicsWorld* m_world = nullptr;
    bool m_prepared = false;   // counted by PhysicsWorld::Prepare
};

class BoxCollider final : public Collider {
public:
    Vec3 m_Size{1.0f};

    Vec3 GetSize() const { return m_Size; }
    void SetSize(const Vec3& size);
    ColliderShape GetShape() const override;
};

class SphereCollider final : public Collider {
public:
    float m_Radius = 0.5f;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    ColliderShape GetShape() const override;
};

// Upright capsule: the two end spheres lie on the local y axis, m_Height apart end to end.
class CapsuleCollider final : public Collider {
public:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    ColliderShape GetShape() const override;
};

} // namespace Engine
