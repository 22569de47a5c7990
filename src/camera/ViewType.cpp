/*
 * Holds the state the views share: two angles, an anchor transform and an offset from it. Rotate
 * feeds look deltas into the angles, while ability events change the offset, through a tween when
 * heard live and at once when a view opens. Subclasses can build their Move on GetAnchorPosition
 * and CastCollision. Initialize has to come first, because the controller pointer it stores
 * supplies the camera, the look position and the tween's owner. Skin events are heard while a
 * character is attached, ability events only while the view is also enabled.
 */
#include "src/camera/ViewType.h"

#include "src/camera/CameraController.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/Ability.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace Controller::Camera {

using Corekit::EventHandler;
using Corekit::EventScope;

// A pure virtual destructor still needs this body, because the destructors of derived classes call
// it.
ViewType::~ViewType() = default;

Character::CharacterLocomotion* ViewType::Locomotion() const { return m_locomotion.Get(); }

Engine::Transform* ViewType::CharacterAnchor() const { return m_characterAnchor.Get(); }

void ViewType::SetCharacterAnchor(Engine::Transform* anchor) { m_characterAnchor = anchor; }

Engine::Transform* ViewType::Visual() const
{
    Character::CharacterLocomotion* locomotion = m_locomotion.Get();
    return locomotion ? locomotion->Visual() : nullptr;
}

void ViewType::Initialize(CameraController& controller)
{
    m_controller = &controller;
    m_currentAnchorOffset = m_AnchorOffset;
    // Each listens to one event at a time; the room is made now, not when the view first opens.
    m_skinEvents.Reserve(1);
    m_abilityEvents.Reserve(1);
}

void ViewType::Deinitialize()
{
    m_isEnabled = false;
    ListenToAbilities(false);
    ListenToSkin(false);
    if (Engine::Tweens* tweens = Engine::Tweens::Current()) {
        // The tween's callback captures this view and writes its offset, so it must not outlive
        // the view's use.
        tweens->Kill(m_offsetTween);
    }
    m_offsetTween = {};
}

void ViewType::AttachCharacter(Character::CharacterLocomotion* locomotion)
{
    // Stored before anything else: the virtual GetCharacterAnchor and both listeners read it. With
    // null the base anchor becomes null, and the listeners drop the old character without adding a
    // new one.
    m_locomotion = locomotion;
    m_characterAnchor = GetCharacterAnchor();
    ListenToSkin(true);
    // A disabled view can miss crouches without harm, since EnableView looks up the current state
    // itself.
    if (m_isEnabled) {
        ListenToAbilities(true);
    }
}

void ViewType::ResetRotation() { SetAngles(0.0f, 0.0f); }

void ViewType::EnableView(float yaw, float pitch)
{
    // These angles are taken as given; the pitch limits apply from the next Rotate on.
    SetAngles(yaw, pitch);
    if (m_controller) {
        if (Engine::Camera* camera = m_controller->Camera()) {
            camera->m_NearClipPlane = m_NearClipPlane;
        }
    }
    m_isEnabled = true;
    ListenToAbilities(true);
    TakeCrouchState();
}

// The camera keeps this view's near plane until another view is enabled and writes its own. A
// running offset blend is not stopped here; TakeCrouchState kills it when the view opens again.
void ViewType::DisableView()
{
    ResetRotation();
    m_isEnabled = false;
    ListenToAbilities(false);
}

Engine::Vec3 ViewType::Move() { return Engine::Vec3(0.0f); }

Engine::Quat ViewType::Rotate(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta)
{
    m_yaw += deltaYaw + lookDelta.x;
    // Only pitch is limited: 70 + 1 + 4 stops at 72 with the default limits, while yaw 350 + 20
    // simply becomes 370.
    m_pitch = Engine::Math::Clamp(m_pitch + deltaPitch + lookDelta.y, m_MinPitchLimit, m_MaxPitchLimit);
    return Engine::Math::Euler(m_pitch, m_yaw, 0.0f);
}

Engine::Transform* ViewType::GetCharacterAnchor() { return Visual(); }

void ViewType::OnCharacterSkinChanged(Character::CharacterSkin* /*skin*/) {}

void ViewType::OnCharacterAbilityActive(Character::Abilities::Ability* ability, bool isStart)
{
    // The cast doubles as the filter: other abilities, and a null pointer, leave the offset alone.
    if (!dynamic_cast<Character::Abilities::HeightChange*>(ability)) {
        return;
    }
    BlendAnchorOffset(isStart ? m_AnchorOffset + m_CrouchOffset : m_AnchorOffset);
}

void ViewType::TakeCrouchState()
{
    // This view did not hear a crouch that began while another view was active.
    Character::CharacterLocomotion* locomotion = m_locomotion.Get();
    const auto* abilities =
        locomotion ? locomotion->GetSceneObject().GetComponent<Character::Abilities::CharacterAbilities>() : nullptr;
    bool crouching = false;
    if (abilities) {
        for (Character::Abilities::Ability* ability : abilities->ActiveAbilities()) {
            crouching = crouching || dynamic_cast<Character::Abilities::HeightChange*>(ability) != nullptr;
        }
    }
    // The old blend has to die before the offset is set, or its next update would overwrite the
    // value.
    if (Engine::Tweens* tweens = Engine::Tweens::Current()) {
        tweens->Kill(m_offsetTween);
    }
    m_offsetTween = {};
    m_currentAnchorOffset = crouching ? m_AnchorOffset + m_CrouchOffset : m_AnchorOffset;
}

void ViewType::BlendAnchorOffset(const Engine::Vec3& to)
{
    Engine::Tweens* tweens = Engine::Tweens::Current();
    if (!tweens) {
        m_currentAnchorOffset = to;   // no tween facility (tools, bare tests): jump there
        return;
    }
    // A new blend replaces the running one instead of fighting it.
    tweens->Kill(m_offsetTween);
    m_offsetTween = tweens->To(m_currentAnchorOffset, to, CrouchBlendTime, [this](const Engine::Vec3& v) { m_currentAnchorOffset = v; },
                               {.owner = m_controller});
}

Engine::Vec3 ViewType::LookPosition() const
{
    return m_controller ? m_controller->GetTransform().GetPosition() : Engine::Vec3(0.0f);
}

Engine::Vec3 ViewType::LookDirection() const
{
    return m_controller ? m_controller->GetTransform().Forward() : Engine::Math::Forward;
}

// The offset turns with the Visual transform, not with the anchor, so a tumbling bone moves the
// view without swinging the offset around it. A missing anchor falls back to Visual; with neither,
// the offset alone serves as a world position.
Engine::Vec3 ViewType::GetAnchorPosition() const
{
    Engine::Transform* anchor = m_characterAnchor.Get();
    Engine::Transform* visual = Visual();
    if (!anchor) {
        anchor = visual;
    }
    if (!anchor) {
        return m_currentAnchorOffset;
    }
    const Engine::Vec3 offset = visual ? visual->TransformDirection(m_currentAnchorOffset) : m_currentAnchorOffset;
    return anchor->GetPosition() + offset;
}

bool ViewType::CastCollision(const Engine::Vec3& origin, const Engine::Vec3& direction, float distance,
                             Engine::Vec3& point, Engine::Vec3& normal, float& hitDistance) const
{
    // Everything variable that shapes the cast is part of the question, so a changed radius or
    // mask cannot be answered by a remembered cast. A new setting that affects the cast has to be
    // added here as well.
    const Character::SweepQuestion question{origin, direction, m_CollisionRadius, distance, m_CollisionLayerMask};
    const Character::SweepAnswer& answer = m_collisionCasts.Get(question, question.layers, [&] {
        Character::SweepAnswer cast;
        cast.hit = Engine::Physics::SphereCast(origin, m_CollisionRadius, direction, cast.info, distance,
                                               m_CollisionLayerMask, Engine::QueryTriggers::Ignore);
        return cast;
    });
    // On a miss the three output parameters keep the caller's values, so they may be read only
    // after true is returned.
    if (!answer.hit) {
        return false;
    }
    const Engine::RaycastHit& hit = answer.info;
    point = hit.point;
    normal = hit.normal;
    hitDistance = hit.distance;
    return true;
}

// Prefers the value the camera is using now; the authored one only stands in when there is no
// controller or camera.
float ViewType::MainNearClipPlane() const
{
    Engine::Camera* camera = m_controller ? m_controller->Camera() : nullptr;
    return camera ? camera->m_NearClipPlane : m_NearClipPlane;
}

// Both listeners first drop what they hear, then (when asked) hear the current character, so
// re-attaching or re-enabling never stacks subscriptions.
void ViewType::ListenToSkin(bool listen)
{
    m_skinEvents.Clear();
    Character::CharacterLocomotion* locomotion = m_locomotion.Get();
    if (listen && locomotion) {
        m_skinEvents.Add(locomotion->GetSceneObject(), CharacterEvents::OnCharacterSkinChanged,
                         Corekit::Bind<&ViewType::OnCharacterSkinChanged>(this));
    }
}

void ViewType::ListenToAbilities(bool listen)
{
    m_abilityEvents.Clear();
    Character::CharacterLocomotion* locomotion = m_locomotion.Get();
    if (listen && locomotion) {
        m_abilityEvents.Add(locomotion->GetSceneObject(), CharacterEvents::OnCharacterAbilityActive,
                            Corekit::Bind<&ViewType::OnCharacterAbilityActive>(this));
    }
}

} // namespace Controller::Camera
