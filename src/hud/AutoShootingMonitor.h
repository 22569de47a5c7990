#pragma once
// AutoShootingMonitor: the HUD switch for automatic shooting. It shows the saved choice when the
// local player spawns and saves every change the player makes ("IsAutoshootingSaved"). When the
// game data does not enable automatic shooting, the switch's object is hidden.
//
//   {"type": "AutoShootingMonitor", "m_Toggle": {"ref": "autoShoot", "component": "Toggle"}}
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Handle.h"
#include "engine/ui/Toggle.h"

namespace Hud {

class AutoShootingMonitor : public CharacterMonitor {
public:
    Engine::Ref<Engine::Toggle> m_Toggle;

    void OnToggleValueChanged(bool isOn);

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Hud
