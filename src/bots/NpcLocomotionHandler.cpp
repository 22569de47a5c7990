/*
 * Copies the locomotion's current yaw into the handler's own before the base class runs the
 * physics step.
 */
#include "src/bots/NpcLocomotionHandler.h"

#include "src/character/locomotion/CharacterLocomotion.h"

namespace Controller::Bots {

void NpcLocomotionHandler::OnPhysicsStep()
{
    if (const Character::CharacterLocomotion* locomotion = Locomotion()) {
        m_yaw = locomotion->Yaw();
    }
    CharacterLocomotionHandler::OnPhysicsStep();
}

} // namespace Controller::Bots
