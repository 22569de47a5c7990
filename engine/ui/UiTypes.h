#pragma once
// Registers the rendering and UI types (components, assets, enums) with the type registry:
// the one call the engine's type list makes for both modules.
namespace Engine {
class TypeRegistry;
void RegisterUiTypes(TypeRegistry& registry);
// RegisterRenderTypes (engine/render/RenderTypes.h), then RegisterUiTypes.
void RegisterRenderAndUiTypes(TypeRegistry& registry);
} // namespace Engine
