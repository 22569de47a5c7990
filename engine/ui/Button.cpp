/*
 * Sends pointer and code clicks through one check before invoking listeners.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::Click()
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        m_onClick.Invoke();
    }
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

} // namespace Engine
