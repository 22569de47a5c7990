#pragma once
// Registration of AudioClipRef, AudioSource and AudioListener.
namespace Engine {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);

} // namespace Engine
