#pragma once
// Copying a hierarchy needs every component type's fields, which the data layer knows and the
// object model below it does not. The data layer installs its copy here when its type registry
// comes up (engine/data/Clone.h); World::Instantiate copies through it.
#include <memory>

namespace Engine {

class SceneObject;

using HierarchyCopyFn = std::unique_ptr<SceneObject> (*)(const SceneObject& original);

// Thread-safe; the last installed copy wins.
void InstallHierarchyCopy(HierarchyCopyFn copy);

// A copy of `original` that is not alive yet. Without an installed copy: one error line and an
// empty object of the same name.
std::unique_ptr<SceneObject> CopyHierarchy(const SceneObject& original);

} // namespace Engine
