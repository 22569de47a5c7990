/*
 * Places the eye at a head position remembered in the Visual transform's space, not at the live
 * bone. Attaching a character or changing its skin picks the anchor and samples that position
 * once. Each frame Rotate then swaps the wobble and updates the angles, and Move turns the sample
 * back into world space, adds the crouch and look-down offsets and shortens the result against
 * walls. Move reads the pitch and the controller's rotation, so both have to be up to date before
 * it runs.
 */
#include "src/camera/FirstPerson.h"

#include "src/camera/CameraController.h"
#include "src/character/BaseCharacter.h"   // CharacterSkin.h reads it inline
#include "src/character/CharacterSkin.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/SmoothRandom.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Controller::Camera {

namespace {
// Below this length the offset has no usable direction, and dividing by it to get a unit vector
// would blow up.
constexpr float MinCastLength = 1e-5f;

Engine::Animator* HumanoidAnimatorOf(const Character::CharacterLocomotion& locomotion)
{
    const auto* monitor = locomotion.GetSceneObject().GetComponent<Character::AnimatorMonitor>();
    return monitor ? monitor->AnimationController() : nullptr;
}
} // namespace

// An animator without a mapped head gives null here, not Visual; the two callers below each choose
// their own fallback.
Engine::Transform* FirstPerson::GetCharacterAnchor()
{
    Character::CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion) {
        return nullptr;
    }
    if (Engine::Animator* animator = HumanoidAnimatorOf(*locomotion)) {
        return animator->GetBoneTransform(Engine::HumanBone::Head);
    }
    return Visual();
}

void FirstPerson::AttachCharacter(Character::CharacterLocomotion* locomotion)
{
    // The base call stores the locomotion, which Visual() and the anchor lookup below depend on.
    ViewType::AttachCharacter(locomotion);
    // Until a skin is mounted (and tells us where the head is) the view rests on the model root.
    if (!CharacterAnchor()) {
        SetCharacterAnchor(Visual());
    }
    TakeRestPosition();
}

void FirstPerson::OnCharacterSkinChanged(Character::CharacterSkin* skin)
{
    Engine::Transform* anchor = GetCharacterAnchor();
    // With no head bone the new skin's own transform becomes the anchor, so the rest position is
    // still sampled from the mounted model.
    if (!anchor && skin) {
        anchor = &skin->GetTransform();
    }
    SetCharacterAnchor(anchor);
    TakeRestPosition();
}

void FirstPerson::TakeRestPosition()
{
    Engine::Transform* anchor = CharacterAnchor();
    Engine::Transform* visual = Visual();
    // Kept in the Visual transform's space, the frame Move reads it back in.
    m_anchorRestPosition = anchor && visual ? visual->InverseTransformPoint(anchor->GetPosition()) : Engine::Vec3(0.0f);
}

Engine::Quat FirstPerson::Rotate(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta)
{
    // The stored yaw already contains the last shake: at yaw 30 with an old shake of 2 and a new
    // one of -1, the result is 30 - 2 - 1 = 27.
    if (m_ShakeSpeed != 0.0f) {
        // Replace last frame's wobble with this frame's; the player's own angles stay untouched.
        float yaw = Yaw() - m_currentShake.x;
        float pitch = Pitch() - m_currentShake.y;
        const Engine::Vec3 s = Utils::SmoothRandom::GetVector3Centered(m_ShakeSpeed);
        m_currentShake = Engine::Vec3(s.x * m_ShakeAmplitude.x, s.y * m_ShakeAmplitude.y, s.z * m_ShakeAmplitude.z);
        yaw += m_currentShake.x;
        pitch += m_currentShake.y;
        SetAngles(yaw, pitch);
    }
    // The base clamps after the wobble is added, so the shake cannot push the returned pitch past
    // its limits.
    return ViewType::Rotate(deltaYaw, deltaPitch, lookDelta);
}

Engine::Vec3 FirstPerson::Move()
{
    Engine::Transform* visual = Visual();
    if (!visual || !Controller()) {
        return LookPosition();
    }
    const Engine::Vec3 target = visual->TransformPoint(m_anchorRestPosition + AnchorOffset());
    // The lean follows a smoothstep of pitch over the limit: at 18 of 72 degrees t is 0.25 and f
    // about 0.16, at 36 both are 0.5. Negative pitch clamps to 0 and gives no lean, and a zero
    // limit skips the division.
    const float t = m_MaxPitchLimit != 0.0f ? Engine::Math::Clamp01(Pitch() / m_MaxPitchLimit) : 0.0f;
    const float f = t * t * (3.0f - 2.0f * t);
    const Engine::Vec3 desired = target + Controller()->GetTransform().TransformDirection(m_LookDownOffset * f);

    // Pull the eye in along the line from the head's rest point, keeping the near plane clear.
    const Engine::Vec3 origin = visual->TransformPoint(m_anchorRestPosition);
    const Engine::Vec3 d = desired - origin;
    const float length = Engine::Math::Magnitude(d);
    if (length <= MinCastLength) {
        return desired;
    }
    const Engine::Vec3 u = d / length;
    const float nearClip = MainNearClipPlane();
    Engine::Vec3 point, normal;
    float hitDistance = 0.0f;
    // The cast runs one near-plane distance past the eye, so a wall just beyond it counts too.
    if (!CastCollision(origin, u, length + nearClip, point, normal, hitDistance)) {
        return desired;
    }
    // Leaves the eye one near-plane distance short of the hit. With length 0.3, near plane 0.05
    // and a hit at 0.25, it moves back 0.1 and ends 0.2 from the origin.
    return desired - u * (length + nearClip - hitDistance);
}

} // namespace Controller::Camera
