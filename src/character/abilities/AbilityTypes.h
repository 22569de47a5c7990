#pragma once
// Registers the ability framework, the movement abilities, the animator monitors and the
// animation event trigger with the type registry (after the engine's and the core's types):
//
//   Controller::Character::RegisterAbilityTypes(registry);
//
// JSON names are the class names ("CharacterAbilities", "Jump", "AnimatorMonitor", ...); the
// enums AbilityStartType, AbilityStopType and ObjectDetectionMode read by value name or integer
// (ObjectDetectionMode's flag combinations too: "Trigger|Raycast" or 6).
namespace Engine {
class TypeRegistry;
}

namespace Controller::Character {

void RegisterAbilityTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Character
