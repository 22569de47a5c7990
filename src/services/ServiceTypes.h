#pragma once
// Registers the device services' types (advertising, sharing, audio, frame-rate readout).
namespace Engine {
class TypeRegistry;
}

namespace Services {
void RegisterServiceTypes(Engine::TypeRegistry& registry);
}
