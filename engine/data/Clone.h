#pragma once
// Cloning of hierarchies through the type registry: the copy's objects and components are built
// first, then every registered field is copied with a map from original handles to copies, so
// references inside the copied hierarchy point at the copy and others keep their target. Runtime
// state (unregistered fields) is not copied. The copy is not alive: World::Instantiate brings it
// to life (it copies through this function, installed by TypeRegistry::Get).
#include <memory>

namespace Engine {

class SceneObject;

std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& original);

} // namespace Engine
