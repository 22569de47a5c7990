#pragma once
// Movement types: how the stick and the look input become a heading and a movement vector in
// each camera perspective. Listed in CharacterLocomotion::m_MovementTypes (the first is active);
// the locomotion switches between FirstPerson and ThirdPerson on "OnPerspectiveChanged".
//
//   "m_MovementTypes": [{"type": "FirstPerson"}, {"type": "ThirdPerson", "m_RotationSpeed": 5}]
//
//   FirstPerson  the horizontal look input turns the character; the stick strafes.
//   ThirdPerson  the character turns towards the stick's direction as seen from the look source
//                (the camera) by m_RotationSpeed x step length per step, and always walks
//                forward with the stick's deflection as speed; it never strafes.
#include "engine/core/Reflected.h"
#include "engine/math/Types.h"

namespace Engine {
class SceneObject;
}

namespace Controller::Character {
class CharacterLocomotion;
}

namespace Controller::Character::MovementTypes {

class MovementType : public Engine::Reflected {
public:
    // Called by the locomotion on creation; the locomotion owns the movement type.
    virtual void Initialize(CharacterLocomotion& characterLocomotion);
    // A yaw change in degrees for this physics step.
    virtual float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                                 float cameraHorizontalMovement, float cameraVerticalMovement) = 0;
    // The movement input as the locomotion should apply it (x sideways, y forward).
    virtual Engine::Vec2 GetInputVector(Engine::Vec2 inputVector) = 0;

protected:
    CharacterLocomotion* m_CharacterLocomotion = nullptr;
    Engine::SceneObject* m_sceneObject = nullptr;
};

class FirstPerson final : public MovementType {
public:
    float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                         float cameraHorizontalMovement, float cameraVerticalMovement) override;
    Engine::Vec2 GetInputVector(Engine::Vec2 inputVector) override;
};

class ThirdPerson final : public MovementType {
public:
    float m_RotationSpeed = 5.0f;   // interpolation rate towards the movement direction, per second

    float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                         float cameraHorizontalMovement, float cameraVerticalMovement) override;
    Engine::Vec2 GetInputVector(Engine::Vec2 inputVector) override;
};

} // namespace Controller::Character::MovementTypes
