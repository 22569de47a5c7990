#pragma once
// CameraSwitchButton: the HUD button that toggles first and third person and saves the choice
// ("IsFirstPerson"). Put it beside a Button; it does nothing while the ragdoll view (the player
// is dead) or the finish view (the game is decided) is active, and picks first person when no
// view is active. m_InputButton names an input button (keyboard, gamepad, touch) that clicks it too
// while the HUD shows it.
//
//   {"type": "Button"}, {"type": "CameraSwitchButton", "m_InputButton": "Perspective"}
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"

#include <string>

namespace Engine {
class Button;
}

namespace Controller::Camera {

class CameraSwitchButton final : public Engine::Component {
public:
    std::string m_InputButton;   // empty: clicks only

    Engine::Button* Button() const;

    void OnClickSwitch();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> m_button;
    Engine::ListenerId m_clickId = 0;
};

} // namespace Controller::Camera
