/*
 * Empties a node through the current world: deferred destruction walks the child list once, while
 * immediate destruction asks for the first child again on each pass, because the list shrinks.
 */
#include "src/core/Extensions.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Corekit {

void TransformExtensions::DestroyChildren(Engine::Transform& parent)
{
    Engine::World& world = Engine::World::Current();
    for (Engine::Transform* child : parent.GetChildren()) {
        world.Destroy(child->GetSceneObject());
    }
}

void TransformExtensions::DestroyChildrenImmediate(Engine::Transform& parent)
{
    Engine::World& world = Engine::World::Current();
    while (parent.GetChildCount() > 0) {
        Engine::SceneObject& first = parent.GetChild(0)->GetSceneObject();
        // Taken before the destruction: afterwards `first` may dangle, while the ref can still be
        // tested.
        const Engine::Ref<Engine::SceneObject> ref(&first);
        world.DestroyImmediate(first);
        if (ref) {
            break;   // it survived (a hook refused it): stop rather than loop forever
        }
    }
}

} // namespace Corekit
