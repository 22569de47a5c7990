#pragma once
// Registers the authored types of the character's movement and input: CharacterLocomotion (and
// its LocomotionPhysicsType), the movement types, the locomotion handlers, the player inputs,
// LocalLookSource and CapsuleColliderPositioner. Called from Game::RegisterGameTypes.
//
//   Controller::Character::RegisterLocomotionTypes(Engine::TypeRegistry::Get());
namespace Engine {
class TypeRegistry;
}

namespace Controller::Character {

void RegisterLocomotionTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Character
