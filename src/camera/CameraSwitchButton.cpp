/*
 * Turns a click on the Button beside it, or a press of the named input button, into one
 * perspective toggle. Both routes end in OnClickSwitch, which changes the live view through the
 * controller and then saves the choice.
 */
#include "src/camera/CameraSwitchButton.h"

#include "src/camera/CameraController.h"
#include "src/camera/FinishViewType.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace Controller::Camera {

Engine::Button* CameraSwitchButton::Button() const { return m_button.Get(); }

void CameraSwitchButton::OnCreate()
{
    m_button = GetComponent<Engine::Button>();
    if (Engine::Button* button = m_button.Get()) {
        // The listener holds a handle and checks it on each click, so a click does not rely on
        // this component still existing.
        const Engine::Ref<CameraSwitchButton> self(this);
        m_clickId = button->OnClick().Add([self] {
            if (CameraSwitchButton* owner = self.Get()) {
                owner->OnClickSwitch();
            }
        });
    }
}

void CameraSwitchButton::OnUpdate()
{
    if (m_InputButton.empty()) {
        return;
    }
    const Engine::Input* input = Engine::Input::Current();
    // The two sources are joined in one condition, so a press reported by both in the same frame
    // toggles once and not back again.
    if (input && (input->GetButtonDown(m_InputButton) || input->Touch().GetButtonDown(m_InputButton))) {
        OnClickSwitch();
    }
}

void CameraSwitchButton::OnDestroy()
{
    if (Engine::Button* button = m_button.Get(); button && m_clickId != 0) {
        button->OnClick().Remove(m_clickId);
    }
    // Zero means no listener is registered, so a second call removes nothing.
    m_clickId = 0;
}

void CameraSwitchButton::OnClickSwitch()
{
    CameraController* controller = CameraController::Instance();
    // Dead (ragdoll) or the game decided (finish view, under the finish window): the view holds.
    if (!controller || controller->IsViewType<Ragdoll>() || controller->IsViewType<FinishViewType>()) {
        return;
    }
    const bool firstPerson = !controller->IsViewType<FirstPerson>();
    controller->SetFirstPersonView(firstPerson);
    CameraController::SetFirstPersonSaved(firstPerson);
}

} // namespace Controller::Camera
