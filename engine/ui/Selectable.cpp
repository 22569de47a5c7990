/*
 * Tracks hover and press from pointer events and shows the resulting state as a tint. The handlers
 * update their flag first and then call RefreshTint, which picks the colour from all the flags.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"

namespace Engine {

Graphic* Selectable::GetTargetGraphic() const
{
    if (Graphic* g = m_TargetGraphic.Get()) {
        return g;
    }
    return GetSceneObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable)
{
    m_Interactable = interactable;
    // Drops a press in progress, but keeps the hover for when the widget is enabled again.
    if (!interactable) {
        m_pressed = false;
    }
    RefreshTint();
}

void Selectable::RefreshTint()
{
    Graphic* g = GetTargetGraphic();
    if (!g) {
        return;
    }
    // The order is the priority: disabled beats pressed, and pressed beats hovered.
    if (!m_Interactable) {
        g->SetTint(m_DisabledColor);
    } else if (m_pressed) {
        g->SetTint(m_PressedColor);
    } else if (m_hovered) {
        g->SetTint(m_HighlightedColor);
    } else {
        g->SetTint(m_NormalColor);
    }
}

void Selectable::OnPointerEnter(const PointerEvent&)
{
    m_hovered = true;
    RefreshTint();
}

void Selectable::OnPointerExit(const PointerEvent&)
{
    m_hovered = false;
    RefreshTint();
}

void Selectable::OnPointerDown(const PointerEvent&)
{
    m_pressed = m_Interactable;
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerEvent&)
{
    m_pressed = false;
    RefreshTint();
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable()
{
    // Otherwise the widget could come back still looking pressed or hovered.
    m_pressed = false;
    m_hovered = false;
    RefreshTint();
}

} // namespace Engine
