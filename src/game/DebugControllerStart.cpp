/*
 * Initialises the character on its own object, looking for a PlayerCharacter first and for a
 * BaseCharacter only when there is none, so just one is initialised.
 */
#include "src/game/DebugControllerStart.h"

#include "src/character/PlayerCharacter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Game {

void DebugControllerStart::OnStart()
{
    if (auto* player = GetSceneObject().GetComponent<Controller::Character::PlayerCharacter>()) {
        player->Initialize(0);
        Engine::Time::SetTargetFrameRate(60);
    } else if (auto* character = GetSceneObject().GetComponent<Controller::Character::BaseCharacter>()) {
        character->Initialize(1);
    }
}

} // namespace Game
