#pragma once
// Registers the UI types (components, assets, enums) with the type registry.
namespace Engine {
class TypeRegistry;
void RegisterUiTypes(TypeRegistry& registry);
} // namespace Engine
