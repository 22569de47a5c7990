#pragma once
// Small helpers shared by the screens: pictures named by path, placing a screen at the middle
// of its parent, showing and hiding, and cloning a row template into a list.
//
//   image->SetSprite(UI::LoadSprite(map->Icon()));          // "Icons/Harbour" or "Textures/Harbour.png"
//   UI::CenterInParent(*this);                              // anchored position (0, 0)
//   UI::SetShown(m_ResultText, true);
//   if (auto* row = UI::CloneInto<UIKillFeedItem>(m_ItemTemplate, m_Content.Get())) row->Initialize(hit);
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Template.h"

#include <string_view>

namespace Engine {
class Sprite;
class Transform;
}

namespace UI {

// The sprite a game-data path names: a Sprite asset ("Icons/Coin") or a picture file under the
// asset root ("Textures/Coin.png"; wrapped in a sprite once and kept). Null for an empty path or
// a missing picture (the asset store or texture cache logs it).
const Engine::Sprite* LoadSprite(std::string_view path);

// Moves the component's element to anchored position (0, 0) of its parent (nothing for an
// object without a RectTransform).
void CenterInParent(const Engine::Component& component);

// Activates or deactivates the component's scene object; null does nothing.
template <typename T>
void SetShown(T* component, bool shown)
{
    if (component) {
        component->GetSceneObject().SetActive(shown);
    }
}

// A clone of the template as the last child of `parent`. Null, with a log line, when the
// template or the parent is missing. CloneInto<T> also returns null when the clone's root has
// no T (that clone is destroyed again).
Engine::SceneObject* CloneTemplate(const Engine::TemplateRef& rowTemplate, Engine::Transform* parent,
                                   std::string_view owner);

namespace Detail {
void DestroyWrongClone(Engine::SceneObject& clone, std::string_view owner);
}

// CloneTemplate, then the clone's T (`owner` names the caller in log lines).
template <typename T>
T* CloneInto(const Engine::TemplateRef& rowTemplate, Engine::Transform* parent, std::string_view owner)
{
    Engine::SceneObject* clone = CloneTemplate(rowTemplate, parent, owner);
    if (!clone) {
        return nullptr;
    }
    T* row = clone->GetComponent<T>();
    if (!row) {
        Detail::DestroyWrongClone(*clone, owner);
    }
    return row;
}

} // namespace UI
