#pragma once
// FirstPersonObjects: the character's first-person arms (a child of the character in the
// template). When a look source attaches it moves under the look source's object (the camera)
// and follows it; since it no longer lives under the character, it destroys itself when the
// character despawns. The item handler hangs first-person items on the ItemSlots below it.
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Controller::Character {
class BaseCharacter;
class ILookSource;
}

namespace Controller::Items {

class FirstPersonObjects : public Engine::Component {
public:
    void OnCharacterAttachLookSource(Character::ILookSource* lookSource);
    void OnCharacterDespawned();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void ListenToDespawn(bool listen);

    Engine::Ref<Character::BaseCharacter> m_character;
    Engine::Handle m_despawnOwner;   // the network character whose despawn list holds us
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Items
