#pragma once
// The input module's registration: the input map and touch layout assets.
namespace Engine {

class TypeRegistry;

void RegisterInputTypes(TypeRegistry& registry);

} // namespace Engine
