#pragma once
// ViewType: one way of placing the camera around the followed character (first person, third
// person, ragdoll, finish). A plain object authored in the camera controller's m_ViewTypes; the
// controller keeps one of each kind and drives the active one every late frame:
//
//   controller.SetViewType<ThirdPerson>();
//   // per late frame, inside CameraController::Move:
//   rotation = view.Rotate(deltaYaw, deltaPitch, lookDelta);   // first: Move reads it
//   position = view.Move();
//
// Lifecycle: Initialize once (by the controller) -> AttachCharacter for every followed character
// (null lets go) -> EnableView / DisableView as it becomes and stops being the active view ->
// Deinitialize when the controller goes.
//
// The base keeps yaw and pitch (pitch clamped to the limits, yaw accumulating without wrapping),
// the anchor the view hangs on (the character's Visual transform unless a subclass says
// otherwise), and the anchor offset, which eases to m_AnchorOffset + m_CrouchOffset over 0.3 s
// while a height-change ability is active (a view enabled mid-crouch starts crouched). It
// listens to "OnCharacterSkinChanged" while attached and to "OnCharacterAbilityActive" while
// enabled.
#include "src/character/locomotion/ProbeMemo.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"
#include "engine/core/Reflected.h"
#include "engine/math/Types.h"
#include "engine/tween/Tweens.h"

#include <cstdint>

namespace Engine {
class SceneObject;
class Transform;
}

namespace Controller::Character {
class CharacterLocomotion;
class CharacterSkin;
namespace Abilities {
class Ability;
}
}

namespace Controller::Camera {

class CameraController;

class ViewType : public Engine::Reflected {
public:
    // --- authored ------------------------------------------------------------------------------
    float m_NearClipPlane = 0.1f;             // given to the main camera while this view is active
    Engine::Vec3 m_AnchorOffset{0.0f};         // standing offset, in the character's visual space
    Engine::Vec3 m_CrouchOffset{0.0f};         // added while a height-change ability is active
    float m_MinPitchLimit = -72.0f;            // degrees
    float m_MaxPitchLimit = 72.0f;
    std::uint32_t m_CollisionLayerMask = 1u;   // layers the camera collides with
    float m_CollisionRadius = 0.05f;           // of the collision sphere cast

    static constexpr float CrouchBlendTime = 0.3f;

    ViewType() = default;
    ~ViewType() override = 0;   // abstract: only the concrete view types are authored
    ViewType(const ViewType&) = delete;
    ViewType& operator=(const ViewType&) = delete;

    // --- state ---------------------------------------------------------------------------------
    float Yaw() const { return m_yaw; }
    float Pitch() const { return m_pitch; }
    bool IsEnabled() const { return m_isEnabled; }
    // Current offset from the anchor (eased while crouching).
    Engine::Vec3 AnchorOffset() const { return m_currentAnchorOffset; }
    CameraController* Controller() const { return m_controller; }
    Character::CharacterLocomotion* Locomotion() const;
    Engine::Transform* CharacterAnchor() const;

    // --- operations, in slot order -------------------------------------------------------------
    // Follows `locomotion` (null lets go of the previous one): anchor from GetCharacterAnchor,
    // skin changes listened to on the character.
    virtual void AttachCharacter(Character::CharacterLocomotion* locomotion);
    // Yaw = pitch = 0.
    virtual void ResetRotation();
    virtual void Initialize(CameraController& controller);
    virtual void Deinitialize();
    // Takes the angles, gives the main camera m_NearClipPlane, listens to ability starts/stops
    // and starts at the crouched offset when the character already crouches.
    virtual void EnableView(float yaw, float pitch);
    virtual void DisableView();
    // The camera's world position for this frame (called after Rotate). Base: the origin.
    virtual Engine::Vec3 Move();
    // Adds the deltas and returns the camera's world rotation, Euler (pitch, yaw, 0).
    virtual Engine::Quat Rotate(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta);
    // What the view hangs on. Base: the locomotion's Visual transform.
    virtual Engine::Transform* GetCharacterAnchor();
    virtual void OnCharacterSkinChanged(Character::CharacterSkin* skin);
    // Eases the anchor offset while a height-change ability runs.
    virtual void OnCharacterAbilityActive(Character::Abilities::Ability* ability, bool isStart);

    // The controller's world position and forward vector.
    Engine::Vec3 LookPosition() const;
    Engine::Vec3 LookDirection() const;
    // The anchor's world position plus AnchorOffset turned into the Visual transform's frame.
    Engine::Vec3 GetAnchorPosition() const;

protected:
    void SetCharacterAnchor(Engine::Transform* anchor);
    // Changes the angles without clamping (the shake layers itself on top of them).
    void SetAngles(float yaw, float pitch)
    {
        m_yaw = yaw;
        m_pitch = pitch;
    }
    // The Visual transform of the followed character, or null.
    Engine::Transform* Visual() const;
    // A sphere cast from `origin` along the unit `direction` against m_CollisionLayerMask,
    // triggers ignored; the hit's point, normal and distance on a hit.
    bool CastCollision(const Engine::Vec3& origin, const Engine::Vec3& direction, float distance,
                       Engine::Vec3& point, Engine::Vec3& normal, float& hitDistance) const;
    float MainNearClipPlane() const;

private:
    void ListenToSkin(bool listen);
    void ListenToAbilities(bool listen);
    void BlendAnchorOffset(const Engine::Vec3& to);
    void TakeCrouchState();

    CameraController* m_controller = nullptr;   // owns this view
    Engine::Ref<Character::CharacterLocomotion> m_locomotion;
    Engine::Ref<Engine::Transform> m_characterAnchor;
    // The character objects listened to (kept by handle: unsubscribing works after they died).
    Corekit::Subscriptions m_skinEvents;
    Corekit::Subscriptions m_abilityEvents;
    Engine::TweenHandle m_offsetTween;
    // The collision cast's last answers: a camera at rest asks the same cast every frame.
    mutable Character::ProbeMemo<Character::SweepQuestion, Character::SweepAnswer> m_collisionCasts;
    Engine::Vec3 m_currentAnchorOffset{0.0f};
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    bool m_isEnabled = false;
};

} // namespace Controller::Camera
