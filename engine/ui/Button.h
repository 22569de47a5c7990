#pragma once
// Button: invokes its click listeners when pressed and released over it (mouse or touch).
//
//   m_clickId = button->OnClick().Add([this] { OnClickRestart(); });
//   ...
//   button->OnClick().Remove(m_clickId);
#include "engine/core/Listeners.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Button : public Selectable {
public:
    Listeners<>& OnClick() { return m_onClick; }
    // Clicks from code: does what a pointer click does (nothing while inactive or not interactable).
    void Click();

    void OnPointerClick(const PointerEvent& e) override;

private:
    Listeners<> m_onClick;
};

} // namespace Engine
