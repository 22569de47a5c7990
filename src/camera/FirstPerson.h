#pragma once
// FirstPerson: the camera at the character's eyes. It hangs on the head bone (the Visual
// transform when the character has no humanoid animator), keeps the head's rest position in
// the character's space so the walk cycle's bobbing does not shake the view, leans the eye by
// up to m_LookDownOffset as the player looks down, pulls in from walls so the near plane never
// enters them, and layers a smooth wobble of up to +-m_ShakeAmplitude degrees on the angles.
//
//   {"type": "FirstPersonView", "m_AnchorOffset": [0, 0.08, 0.1], "m_CrouchOffset": [0, -0.4, 0],
//    "m_LookDownOffset": [0, 0.2, 0], "m_NearClipPlane": 0.05}
//
// m_LookDownOffset is in the camera's frame: looking steeply down, the camera's up points
// ahead of the body, so a +y lean carries the eye out over the chest (a +z one would push it
// down into it).
//
// The skin change that mounts a model (CharacterSkinHandler) sets the anchor and rest position.
#include "src/camera/ViewType.h"

namespace Controller::Camera {

class FirstPerson : public ViewType {
public:
    Engine::Vec3 m_LookDownOffset{0.0f};            // eye offset at full downward pitch, camera space
    float m_ShakeSpeed = 0.1f;                      // 0: no wobble
    Engine::Vec3 m_ShakeAmplitude{10.0f, 10.0f, 0.0f};   // degrees (x: yaw, y: pitch)

    // The anchor's rest position in the locomotion's local space.
    Engine::Vec3 AnchorRestPosition() const { return m_anchorRestPosition; }
    Engine::Vec3 CurrentShake() const { return m_currentShake; }

    void AttachCharacter(Character::CharacterLocomotion* locomotion) override;
    Engine::Vec3 Move() override;
    Engine::Quat Rotate(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta) override;
    // The head bone of the character's animator (null when it has none mapped), else Visual.
    Engine::Transform* GetCharacterAnchor() override;
    void OnCharacterSkinChanged(Character::CharacterSkin* skin) override;

private:
    void TakeRestPosition();

    Engine::Vec3 m_anchorRestPosition{0.0f};
    Engine::Vec3 m_currentShake{0.0f};
};

} // namespace Controller::Camera
