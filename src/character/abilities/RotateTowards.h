#pragma once
// RotateTowards: turns the character about its up axis towards a target (bots aim with a
// subclass). Concurrent; startable only with a target.
//
//   rotate->SetTarget(&enemy.GetTransform());
//   abilities->TryStartAbility(rotate, false);
//   rotate->SetTarget(nullptr);                 // stops it
//
// In the locomotion's rotation update: the look rotation moves from the character's rotation
// towards the one facing the target by RotationSpeed() x step length (spherical
// interpolation); only the resulting yaw is kept. A target destroyed meanwhile stops it too.
#include "src/character/abilities/Ability.h"

#include "engine/core/Handle.h"

namespace Controller::Character::Abilities {

class RotateTowards : public Ability {
public:
    float m_RotationSpeed = 5.0f;   // interpolation rate per second of step time
    Engine::Ref<Engine::Transform> m_Target;

    Engine::Transform* Target() const;
    // Null while active stops the ability.
    void SetTarget(Engine::Transform* target);
    virtual float RotationSpeed() { return m_RotationSpeed; }

    bool IsConcurrent() const override { return true; }
    bool CanStartAbility() override;
    void UpdateRotation() override;
};

} // namespace Controller::Character::Abilities
