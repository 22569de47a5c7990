/*
 * Ties collider components to a physics world and describes their shapes. OnCreate and OnDestroy
 * pair Prepare with Unprepare; OnEnable and OnDisable pair Register with Unregister. Setters store
 * the value and then notify m_world, which is skipped while that pointer is null.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Backend.h"

namespace Engine {

// Covers a collider destroyed while still registered, which would otherwise leave the world with a
// dangling reference.
Collider::~Collider()
{
    if (m_world) {
        m_world->Unregister(*this);
    }
}

void Collider::OnCreate()
{
    if (PhysicsWorld* world = PhysicsWorld::For(*this)) {
        world->Prepare(*this);
    }
}

void Collider::OnDestroy()
{
    if (PhysicsWorld* world = PhysicsWorld::For(*this)) {
        world->Unprepare(*this);
    }
}

void Collider::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::For(*this)) {
        world->Register(*this);
    }
}

void Collider::OnDisable()
{
    // Uses the stored world instead of asking For again, so the collider leaves the one it is
    // recorded in.
    if (m_world) {
        m_world->Unregister(*this);
    }
}

void Collider::SetTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    NotifyShapeChanged();
}

void Collider::SetCenter(const Vec3& center)
{
    m_Center = center;
    NotifyShapeChanged();
}

void Collider::NotifyShapeChanged()
{
    if (m_world) {
        m_world->OnShapeChanged(*this);
    }
}

PhysicsBody* Collider::GetAttachedBody() const
{
    // While registered, the proxy's answer is final, and a proxy without a body means static.
    // Otherwise the hierarchy is searched, starting at the collider's own object and passing over
    // disabled bodies.
    if (m_proxy) {
        return m_proxy->body ? m_proxy->body->body : nullptr;
    }
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        if (PhysicsBody* body = t->GetSceneObject().GetComponent<PhysicsBody>(); body && body->IsEnabled()) {
            return body;
        }
    }
    return nullptr;
}

int Collider::GetLayer() const { return GetSceneObject().GetLayer(); }

Vec3 Collider::GetWorldCenter() const { return GetTransform().TransformPoint(m_Center); }

// --- shapes ----------------------------------------------------------------------------------

void BoxCollider::SetSize(const Vec3& size)
{
    m_Size = size;
    NotifyShapeChanged();
}

ColliderShape BoxCollider::GetShape() const
{
    // Fields of other shape kinds keep their defaults (a box keeps radius 0.5), so two shapes with
    // equal authored values compare equal.
    ColliderShape shape;
    shape.kind = ColliderShapeKind::Box;
    shape.center = m_Center;
    shape.size = m_Size;
    return shape;
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    NotifyShapeChanged();
}

ColliderShape SphereCollider::GetShape() const
{
    ColliderShape shape;
    shape.kind = ColliderShapeKind::Sphere;
    shape.center = m_Center;
    shape.radius = m_Radius;
    return shape;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    NotifyShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    NotifyShapeChanged();
}

ColliderShape CapsuleCollider::GetShape() const
{
    ColliderShape shape;
    shape.kind = ColliderShapeKind::Capsule;
    shape.center = m_Center;
    shape.radius = m_Radius;
    shape.height = m_Height;
    return shape;
}

} // namespace Engine
