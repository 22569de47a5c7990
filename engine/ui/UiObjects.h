#pragma once
// UiObjects: UI elements made by code (tests, tools, screens built at run time). Authored
// screens come from templates; this is for the rest.
//
//   RectTransform& panel = UiObjects::Create(world, "Panel", &canvas.GetTransform());
//   panel.SetAnchors({0, 0}, {1, 1});
//   panel.GetSceneObject().AddComponent<Image>().SetColor(Color::Black);
#include "engine/ui/RectTransform.h"

#include <string>

namespace Engine {

class World;

namespace UiObjects {
// A live object with a RectTransform, under `parent` (or a root of the active scene).
RectTransform& Create(World& world, std::string name, Transform* parent = nullptr);
} // namespace UiObjects

} // namespace Engine
