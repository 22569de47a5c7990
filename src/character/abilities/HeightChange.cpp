/*
 * Carries out crouching as a message and a scale: start and stop raise the same event with
 * opposite amounts, and updates in between shrink the input.
 */
#include "src/character/abilities/HeightChange.h"

#include "src/character/EventNames.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character::Abilities {

void HeightChange::AdjustHeight(float amount)
{
    if (Engine::SceneObject* character = CharacterObject()) {
        Corekit::EventHandler::Execute(Corekit::EventScope(character), CharacterEvents::OnHeightChangeAdjustHeight,
                                              amount);
    }
}

void HeightChange::OnAbilityStarted() { AdjustHeight(m_CapsuleColliderHeightAdjustment); }

// Reads the field again, so it must not change while active or the two amounts no longer cancel.
void HeightChange::OnAbilityStopped() { AdjustHeight(-m_CapsuleColliderHeightAdjustment); }

void HeightChange::UpdateAbility()
{
    if (CharacterLocomotion* locomotion = Locomotion()) {
        // Scales the current vector, so the input must be set afresh each step or the factor
        // compounds: 1, 0.5, 0.25.
        locomotion->SetInputVector(locomotion->InputVector() * m_SpeedChangeMultiplier);
    }
}

} // namespace Controller::Character::Abilities
