#pragma once
// Registers the types of the items in hand: the item handler, action and usable items,
// firearms and their models, and the item abilities.
namespace Engine {
class TypeRegistry;
}

namespace Controller::Items {

void RegisterWeaponTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Items
