/*
 * Moves this object from the character to the look source's object and ties its lifetime to the
 * character's network despawn. OnCreate() finds the character and subscribes; the attach event
 * does the move and starts listening for the despawn, which destroys the object; OnDestroy() takes
 * back both listeners.
 */
#include "src/weapons/FirstPersonObjects.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/input/ILookSource.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace Controller::Items {

void FirstPersonObjects::OnCreate()
{
    // Kept in a handle because the parent search finds the character only until the move to the
    // look source.
    m_character = GetSceneObject().GetComponentInParent<Character::BaseCharacter>(true);
    if (Character::BaseCharacter* character = m_character.Get()) {
        m_subscriptions.Add(character->GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource,
                            Corekit::Bind<&FirstPersonObjects::OnCharacterAttachLookSource>(this));
    }
}

void FirstPersonObjects::OnDestroy()
{
    m_subscriptions.Clear();
    ListenToDespawn(false);
}

void FirstPersonObjects::OnCharacterAttachLookSource(Character::ILookSource* lookSource)
{
    Engine::SceneObject* source = lookSource ? lookSource->SourceObject() : nullptr;
    // A null look source, or one without an object, leaves the arms where they hang.
    if (!source) {
        return;
    }
    Engine::Transform& t = GetTransform();
    t.SetParent(&source->GetTransform(), false);
    t.SetLocalPosition(Engine::Vec3(0.0f));
    t.SetLocalRotation(Engine::Math::Identity);
    ListenToDespawn(true);
}

void FirstPersonObjects::OnCharacterDespawned() { Engine::World::Current().Destroy(GetSceneObject()); }

// Does nothing for a character without a network side. A repeated attach removes the old callback
// before adding it, and OnDestroy() passes false to remove it for good.
void FirstPersonObjects::ListenToDespawn(bool listen)
{
    Character::BaseCharacter* character = m_character.Get();
    Network::INetworkCharacter* network = character ? character->NetworkCharacter() : nullptr;
    Engine::Listeners<>* despawned = network ? network->OnDespawned() : nullptr;
    if (!despawned) {
        return;
    }
    const auto callback = Corekit::Bind<&FirstPersonObjects::OnCharacterDespawned>(this);
    despawned->Remove(callback);   // never twice
    if (listen) {
        despawned->Add(callback);
    }
}

} // namespace Controller::Items
