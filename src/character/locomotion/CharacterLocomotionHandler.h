#pragma once
// CharacterLocomotionHandler: the clock of a character's movement. Every physics step it feeds
// the locomotion and runs the abilities in the fixed order the rest of the character relies on:
//
//   locomotion.Move(Horizontal, Forward, Yaw, step);   // 1. input, heading, step length
//   abilities.UpdateAbilities();                        // 2. automatic starts/stops, per-step hooks
//   locomotion.UpdateLocomotion();                      // 3. the step itself
//
// and after every frame's updates it runs the abilities' late pass. The base class drives bots
// (their movement input comes from abilities); PlayerLocomotionHandler adds the device input.
//
//   handler.Rotate(yaw);   // respawning, hanging: the heading and the body turn at once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Controller::Character {

class CharacterLocomotion;
namespace Abilities {
class CharacterAbilities;
}

class ICharacterLocomotionHandler {
public:
    virtual ~ICharacterLocomotionHandler() = default;
    virtual float Yaw() const = 0;          // degrees
    virtual float Pitch() const = 0;        // degrees, accumulated look input (player only)
    virtual float Horizontal() const = 0;   // -1..1
    virtual float Forward() const = 0;      // -1..1
};

class CharacterLocomotionHandler : public Engine::Component, public ICharacterLocomotionHandler {
public:
    float Yaw() const override { return m_yaw; }
    float Pitch() const override { return m_pitch; }
    float Horizontal() const override { return m_horizontal; }
    float Forward() const override { return m_forward; }

    // Yaw = yaw and the locomotion's Rotate(yaw) at once.
    virtual void Rotate(float yaw);

    CharacterLocomotion* Locomotion() const;
    Abilities::CharacterAbilities* CharacterAbilities() const;

    void OnCreate() override;
    // Yaw starts as the body's heading.
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override;

protected:
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_horizontal = 0.0f;
    float m_forward = 0.0f;

private:
    Engine::Ref<CharacterLocomotion> m_locomotion;
    Engine::Ref<Abilities::CharacterAbilities> m_abilities;
};

} // namespace Controller::Character
