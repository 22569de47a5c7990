/*
 * Ties a toggle to the saved automatic shooting choice: attaching a character loads the choice
 * into the toggle, and a change of the toggle writes it back.
 */
#include "src/hud/AutoShootingMonitor.h"

#include "src/game/GameData.h"
#include "src/game/SaveManager.h"

#include "engine/core/SceneObject.h"

namespace Hud {

void AutoShootingMonitor::OnCreate()
{
    CharacterMonitor::OnCreate();
    if (Engine::Toggle* toggle = m_Toggle.Get()) {
        toggle->OnValueChanged().Add(Corekit::Bind<&AutoShootingMonitor::OnToggleValueChanged>(this));
    }
}

void AutoShootingMonitor::OnDestroy()
{
    CharacterMonitor::OnDestroy();
    if (Engine::Toggle* toggle = m_Toggle.Get()) {
        // Removal needs the same method and object as the Add in OnCreate to match that listener.
        toggle->OnValueChanged().Remove(Corekit::Bind<&AutoShootingMonitor::OnToggleValueChanged>(this));
    }
}

void AutoShootingMonitor::OnAttachCharacter(Controller::Character::BaseCharacter* character)
{
    CharacterMonitor::OnAttachCharacter(character);
    if (!character) {
        return;
    }
    if (Engine::Toggle* toggle = m_Toggle.Get()) {
        // Set silently because a notification would run the save handler. With the feature
        // disabled the getter returns false, and that would overwrite a stored true.
        toggle->SetIsOnWithoutNotify(Game::SaveManager::IsAutoshootingSaved());
    }
    const Game::GameData* data = Game::GameData::Main();
    if (!data || !data->AutoShootingEnabled()) {
        GetSceneObject().SetActive(false);
    }
}

void AutoShootingMonitor::OnToggleValueChanged(bool isOn)
{
    Game::SaveManager::SetAutoshootingSaved(isOn);
}

} // namespace Hud
