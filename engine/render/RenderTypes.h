#pragma once
// Registers the rendering components (MeshRenderer, Camera, Light, RenderSettings) and their
// enums with the type registry.
namespace Engine {
class TypeRegistry;
void RegisterRenderTypes(TypeRegistry& registry);
} // namespace Engine
