#pragma once
// CharacterMonitor: base of the HUD elements bound to the local player's character. It listens
// to the global "OnLocalCharacterSpawned" from creation to destruction and hands every new
// local character to OnAttachCharacter; before the first spawn it holds none.
//
//   void HealthMonitor::OnAttachCharacter(BaseCharacter* character) {
//       CharacterMonitor::OnAttachCharacter(character);   // drops the old character's listeners
//       if (character) CharacterListeners().Add(*character, CharacterEvents::OnCharacterDamage, ...);
//   }
//
// Rules:
// - Subclasses extend OnAttachCharacter, OnCreate and OnDestroy by calling the base first.
// - Listeners a subclass adds on the character go into CharacterListeners(): the base clears
//   them whenever another character is attached, and on destruction, so a rebound monitor no
//   longer hears the old character.
// - A despawned character is not detached: the monitor keeps showing its last values until the
//   next spawn.
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Controller::Character {
class BaseCharacter;
}

namespace Hud {

class CharacterMonitor : public Engine::Component {
public:
    // The character shown; null before the first attach and once it is destroyed.
    Controller::Character::BaseCharacter* Character() const;

    virtual void OnAttachCharacter(Controller::Character::BaseCharacter* character);

    void OnCreate() override;
    void OnDestroy() override;

protected:
    Corekit::Subscriptions& CharacterListeners() { return m_characterListeners; }

private:
    // The bus calls this; it dispatches to the override.
    void OnLocalCharacterSpawned(Controller::Character::BaseCharacter* character) { OnAttachCharacter(character); }

    Engine::Ref<Controller::Character::BaseCharacter> m_character;
    Corekit::Subscriptions m_spawnListener;
    Corekit::Subscriptions m_characterListeners;
};

} // namespace Hud
