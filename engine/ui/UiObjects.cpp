/*
 * Creates scene objects that carry a RectTransform.
 */
#include "engine/ui/UiObjects.h"

#include "engine/core/World.h"

namespace Engine {

namespace UiObjects {

RectTransform& Create(World& world, std::string name, Transform* parent)
{
    SceneObject& o = world.CreateObject(std::move(name), std::make_unique<RectTransform>(), parent);
    // The cast relies on the RectTransform handed to CreateObject above.
    return static_cast<RectTransform&>(o.GetTransform());
}

} // namespace UiObjects

} // namespace Engine
