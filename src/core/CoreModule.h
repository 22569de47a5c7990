#pragma once
// The core library's start-up entry points, called by the app (and by tests) before any scene
// loads:
//
//   Core::ResetDomain();                                  // event bus, scheduler, pool, singletons
//   Core::RegisterCoreTypes(Engine::TypeRegistry::Get()); // authored types: ObjectPool, ...
namespace Engine {
class TypeRegistry;
}

namespace Core {

// Empties the event bus, forgets the scheduler's events and component, forgets the object pool
// and every singleton's remembered instance and quitting flag. Destroys nothing.
void ResetDomain();

// Scheduler, ObjectPool (with PreloadedTemplate), LifetimeObject, FloatMinMax, IntMinMax and
// EntityModel.
void RegisterCoreTypes(Engine::TypeRegistry& registry);

} // namespace Core
