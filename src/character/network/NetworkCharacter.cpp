/*
 * Announces a character's spawn and despawn to listeners and finds its physics object.
 */
#include "src/character/network/NetworkCharacter.h"

#include "engine/core/World.h"

namespace Controller::Network {

void NetworkCharacter::OnCreate()
{
    m_physicsObject = GetSceneObject().GetComponentImplementing<INetworkPhysicsObject>();
}

INetworkPhysicsObject* NetworkCharacter::PhysicsObject() const
{
    // The reference holds a plain Component, so the interface is reached by a cast, which yields
    // null for null.
    return dynamic_cast<INetworkPhysicsObject*>(m_physicsObject.Get());
}

void NetworkCharacter::Initialize(bool isOwner)
{
    // Set first so that spawn listeners already read the right IsOwner().
    m_isOwner = isOwner;
    OnSpawnedList.Invoke();
}

void NetworkCharacter::Despawn()
{
    // Listeners may run code that ends this object; keep what is needed.
    Engine::Ref<NetworkCharacter> self(this);
    OnWillDespawnList.Invoke();
    if (!self) {
        return;
    }
    Engine::World::Current().Destroy(GetSceneObject());
    OnDespawnedList.Invoke();
}

} // namespace Controller::Network
