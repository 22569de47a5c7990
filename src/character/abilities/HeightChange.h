#pragma once
// HeightChange: crouching. While active the capsule is shorter (its bottom stays put) and the
// input is scaled down. Concurrent: it runs alongside any other ability.
//
//   { "type": "HeightChange", "m_StartType": "ButtonDown", "m_StopType": "ButtonDown",
//     "m_InputNames": ["Crouch"], "m_AbilityIndexParameter": 2 }
//
// Start raises "OnHeightChangeAdjustHeight" (m_CapsuleColliderHeightAdjustment) on the
// character, stop raises it with the negated value (the capsule positioner applies both).
// Every physics step while active: InputVector x= m_SpeedChangeMultiplier (after the movement
// type set it, before the locomotion step).
#include "src/character/abilities/Ability.h"

namespace Controller::Character::Abilities {

class HeightChange : public Ability {
public:
    float m_CapsuleColliderHeightAdjustment = -0.4f;   // metres, while active
    float m_SpeedChangeMultiplier = 0.5f;              // factor on the input vector

    bool IsConcurrent() const override { return true; }
    void UpdateAbility() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;

private:
    void AdjustHeight(float amount);
};

} // namespace Controller::Character::Abilities
