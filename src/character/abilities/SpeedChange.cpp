/*
 * Scales the locomotion's input vector while active, after a start check that can demand ground
 * contact.
 */
#include "src/character/abilities/SpeedChange.h"

#include "src/character/locomotion/CharacterLocomotion.h"

namespace Controller::Character::Abilities {

bool SpeedChange::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    if (!m_RequireGrounded) {
        return true;
    }
    const CharacterLocomotion* locomotion = Locomotion();
    // Without a locomotion the character counts as not grounded, so the start is refused.
    return locomotion && locomotion->IsGrounded();
}

void SpeedChange::UpdateAbility()
{
    if (CharacterLocomotion* locomotion = Locomotion()) {
        locomotion->SetInputVector(locomotion->InputVector() * m_SpeedChangeMultiplier);
    }
}

} // namespace Controller::Character::Abilities
