/*
 * Sets layers one level deep and turns a wanted world scale into a local one.
 */
#include "src/core/SceneObjectExtensions.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Controller::Utils {

void SceneObjectExtensions::SetLayerRecursively(Engine::SceneObject& object, int layer)
{
    object.SetLayer(layer);
    for (Engine::Transform* child : object.GetTransform().GetChildren()) {
        child->GetSceneObject().SetLayer(layer);
    }
}

void SceneObjectExtensions::SetGlobalScale(Engine::Transform& transform, const Engine::Vec3& scale)
{
    // With a local scale of 1, the world scale read next is the parents' alone: under parents of
    // 2, a wanted 1 becomes 0.5.
    transform.SetLocalScale(Engine::Vec3(1.0f));
    const Engine::Vec3 world = transform.GetLossyScale();
    Engine::Vec3 local = scale;
    for (int i = 0; i < 3; ++i) {
        if (world[i] != 0.0f) {
            local[i] = scale[i] / world[i];
        }
    }
    transform.SetLocalScale(local);
}

} // namespace Controller::Utils
