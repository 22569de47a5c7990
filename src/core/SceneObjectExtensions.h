#pragma once
// SceneObjectExtensions: layer and scale setters for items and effects.
//
//   SceneObjectExtensions::SetLayerRecursively(item, LayerManager::OverlayLayer);
//   SceneObjectExtensions::SetGlobalScale(flash.GetTransform(), Vec3(1.0f));
#include "engine/math/Types.h"

namespace Engine {
class SceneObject;
class Transform;
} // namespace Engine

namespace Controller::Utils {

struct SceneObjectExtensions {
    // Sets the layer of the object and of its direct children only (one level: grandchildren
    // keep theirs, which item models rely on). For the whole subtree use
    // Engine::SceneObject::SetLayerRecursively.
    static void SetLayerRecursively(Engine::SceneObject& object, int layer);
    // Sets the local scale so that the world scale becomes `scale`. An axis on which the
    // parents' scale is zero cannot be corrected; it gets scale as its local value.
    static void SetGlobalScale(Engine::Transform& transform, const Engine::Vec3& scale);
};

} // namespace Controller::Utils
