/*
 * Follows the local player's character for HUD elements. The spawn subscription lasts for the
 * monitor's whole life, while the character's listeners are replaced at each attach.
 */
#include "src/hud/CharacterMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"

namespace Hud {

using Controller::Character::BaseCharacter;

BaseCharacter* CharacterMonitor::Character() const
{
    return m_character.Get();
}

void CharacterMonitor::OnAttachCharacter(BaseCharacter* character)
{
    // Cleared before the new character is stored, so a subclass that calls the base first adds its
    // listeners to an empty set.
    m_characterListeners.Clear();   // by handle: also after the old character is gone
    m_character = character;
}

void CharacterMonitor::OnCreate()
{
    m_spawnListener.Add(Controller::CharacterEvents::OnLocalCharacterSpawned,
                        Corekit::Bind<&CharacterMonitor::OnLocalCharacterSpawned>(this));
}

void CharacterMonitor::OnDestroy()
{
    m_spawnListener.Clear();
    m_characterListeners.Clear();
}

} // namespace Hud
