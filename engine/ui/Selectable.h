#pragma once
// Selectable: base of the widgets a pointer presses (Button, Toggle). It tints its target
// graphic for the normal, hovered, pressed and disabled states (the tint multiplies the
// graphic's own colour).
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Selectable : public Component, public PointerHandler {
public:
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;   // null: the graphic on the same object
    Color m_NormalColor = Color::White;
    Color m_HighlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color m_PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color m_DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable);
    Graphic* GetTargetGraphic() const;
    bool IsPressed() const { return m_pressed; }
    bool IsHovered() const { return m_hovered; }

    bool HandlesPress() const override { return true; }
    bool HandlesHover() const override { return true; }
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void RefreshTint();

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace Engine
