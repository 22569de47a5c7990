#pragma once
// One registration entry for the device-facing modules: the input map and touch layout assets,
// and the audio components (AudioSource, AudioListener) with the clip reference they author.
namespace Engine {

class TypeRegistry;

void RegisterInputAndAudioTypes(TypeRegistry& registry);

} // namespace Engine
