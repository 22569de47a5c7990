#pragma once
// Start-up entry points of the game flow, the character core and the items, for the app (and
// tests). Registration goes through Setup::RegisterAllTypes (src/setup/GameTypeSetup.h), which
// calls this after the engine's and the core library's:
//
//   Setup::RegisterAllTypes(registry);
//   Core::ResetDomain();
//   Game::ResetDomain();                 // before any scene loads
namespace Engine {
class TypeRegistry;
}

namespace Game {

// Needs the core types registered first (item models derive from EntityModel).
void RegisterGameTypes(Engine::TypeRegistry& registry);

// Forgets what the game flow remembers across matches: the count of decided rounds, the cached
// game data, the skin and network managers, the local player. Destroys nothing.
void ResetDomain();

} // namespace Game
