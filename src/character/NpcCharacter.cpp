/*
 * Runs the base character's creation first, then caches the agent that Agent() returns.
 */
#include "src/character/NpcCharacter.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character {

void NpcCharacter::OnCreate()
{
    BaseCharacter::OnCreate();
    m_agent = GetSceneObject().GetComponent<AI::NpcAgent>();
}

} // namespace Controller::Character
