#pragma once
// The HUD monitors' types (character monitors and damage indicators) for the type registry.
namespace Engine {
class TypeRegistry;
}

namespace Hud {

void RegisterHudTypes(Engine::TypeRegistry& registry);

} // namespace Hud
