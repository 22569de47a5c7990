#pragma once
// The engine's type list: every engine module registers its own types from its own function;
// this is the one place that sees every module and calls them all (transforms first). The game
// adds its own types on top (src/setup/GameSetup.h composes both).
namespace Engine {

class TypeRegistry;

// Safe to call again: a type registered twice is described afresh.
void RegisterEngineTypes(TypeRegistry& registry);

} // namespace Engine
