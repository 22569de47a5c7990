#pragma once
// The whole type list of the game: the engine's, then the core library's, the game's, the
// screens' and the camera's, in the order their bases need. The one place on the game's side
// that sees every folder; the app and the tests register through it.
namespace Engine {
class TypeRegistry;
}

namespace Setup {

// Safe to call again: a type registered twice is described afresh.
void RegisterAllTypes(Engine::TypeRegistry& registry);

} // namespace Setup
