#include "src/camera/ThirdPerson.h"

#include "src/camera/CameraController.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace Controller::Camera {

namespace {
constexpr float MinCastLength = 1e-5f;
}

Engine::Vec3 ThirdPerson::Move()
{
    CameraController* controller = Controller();
    if (!controller) {
        return Engine::Vec3(0.0f);
    }
    const Engine::Transform& camera = controller->GetTransform();
    const Engine::Vec3 anchor = GetAnchorPosition();
    const Engine::Vec3 desired =
        anchor + camera.Right() * m_LookOffset.x + camera.Up() * m_LookOffset.y + camera.Forward() * m_LookOffset.z;

    const Engine::Vec3 d = desired - anchor;
    const float length = Engine::Math::Magnitude(d);
    if (length <= MinCastLength) {
        return desired;
    }
    const Engine::Vec3 u = d / length;
    Engine::Vec3 point, normal;
    float hitDistance = 0.0f;
    // The sphere starts one radius out, so geometry touching the anchor itself does not stop it at once.
    if (CastCollision(anchor + u * m_CollisionRadius, u, length, point, normal, hitDistance)) {
        return point + normal * m_CollisionRadius;
    }
    // A sweep does not see a surface its sphere starts in: with the character's back to a wall
    // the camera would stand behind it. The line from the anchor still finds that wall.
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(anchor, u, hit, length, m_CollisionLayerMask, Engine::QueryTriggers::Ignore)) {
        return hit.point + hit.normal * m_CollisionRadius;
    }
    return desired;
}

Engine::Transform* Ragdoll::GetCharacterAnchor()
{
    Character::CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion) {
        return nullptr;
    }
    const auto* monitor = locomotion->GetSceneObject().GetComponent<Character::AnimatorMonitor>();
    if (Engine::Animator* animator = monitor ? monitor->AnimationController() : nullptr) {
        return animator->GetBoneTransform(Engine::HumanBone::Spine);
    }
    return Visual();
}

void Ragdoll::OnCharacterSkinChanged(Character::CharacterSkin* /*skin*/) { SetCharacterAnchor(GetCharacterAnchor()); }

} // namespace Controller::Camera
