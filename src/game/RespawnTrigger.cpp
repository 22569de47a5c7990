/*
 * Moves a living character that touches the collider to the world origin. Enter and stay contacts
 * share one check, so a character still in contact later is moved again.
 */
#include "src/game/RespawnTrigger.h"

#include "src/character/BaseCharacter.h"
#include "src/character/Health.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"

namespace Game {

void RespawnTrigger::OnCollisionEnter(const Engine::Collision& collision) { Reset(collision); }
void RespawnTrigger::OnCollisionStay(const Engine::Collision& collision) { Reset(collision); }

void RespawnTrigger::Reset(const Engine::Collision& collision)
{
    if (!collision.sceneObject) {
        return;
    }
    // The object hit may be a child of the character, so the search goes up the parents.
    auto* character = collision.sceneObject->GetComponentInParent<Controller::Character::BaseCharacter>();
    auto* health = character ? character->Health() : nullptr;
    if (character && health && health->IsAlive()) {
        character->PlaceAt(Engine::Vec3(0.0f), character->GetTransform().GetRotation());
    }
}

} // namespace Game
