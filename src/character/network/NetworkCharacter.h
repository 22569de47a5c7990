#pragma once
// The per-character side of the match layer. Every match is played on this device, so the
// layer is local: the character with actor id 0 is owned here, everyone is "the server", and
// spawning is a clone. The interfaces keep the shape a networked layer would need.
//
//   auto* net = character.GetComponent<NetworkCharacter>();
//   net->OnSpawned.Add(Corekit::Bind<&BaseCharacter::OnNetworkCharacterSpawned>(this));
//   net->Initialize(actorId == 0);   // stores the owner flag, then invokes OnSpawned
//   net->Despawn();                  // OnWillDespawn, destroy (end of frame), OnDespawned

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Types.h"

#include <cstdint>

namespace Engine {
class Collider;
}

namespace Controller::Network {

// One ray-cast hit as the match layer reports it; a miss is all zero and null.
struct NetworkRaycastHit {
    Engine::Ref<Engine::SceneObject> SceneObject;
    Engine::Vec3 Normal{0.0f};
    Engine::Vec3 Point{0.0f};
    float Distance = 0.0f;
    Engine::Ref<Engine::Collider> HitCollider;
};

class INetworkPhysicsObject {
public:
    virtual ~INetworkPhysicsObject() = default;
    virtual bool Raycast(const Engine::Vec3& origin, const Engine::Vec3& direction, float length, NetworkRaycastHit& hit,
                         std::uint32_t layerMask) = 0;
    // Writes at most `capacity` colliders into the caller's buffer; returns how many.
    virtual int OverlapSphere(const Engine::Vec3& origin, float radius, Engine::Collider** results, int capacity,
                              std::uint32_t layerMask) = 0;
};

class INetworkCharacter {
public:
    virtual ~INetworkCharacter() = default;
    virtual bool IsOwner() const = 0;
    virtual bool IsServer() const = 0;
    virtual INetworkPhysicsObject* PhysicsObject() const = 0;
    virtual Engine::Listeners<>* OnWillDespawn() = 0;
    virtual Engine::Listeners<>* OnSpawned() = 0;
    virtual Engine::Listeners<>* OnDespawned() = 0;
    virtual void Initialize(bool isOwner) = 0;
    virtual void Despawn() = 0;
};

// Told by a character's health when it dies, for a layer that replicates deaths. Nothing in
// the local layer implements it.
class INetworkHealthMonitor {
public:
    virtual ~INetworkHealthMonitor() = default;
    virtual void Die(const Engine::Vec3& position, const Engine::Vec3& force, Engine::SceneObject* killer) = 0;
};

// Button reads the abilities make through the character's input (the player input implements it).
class INetworkInputBridge {
public:
    virtual ~INetworkInputBridge() = default;
    virtual bool GetButton(std::string_view name) = 0;
    virtual bool GetButtonDown(std::string_view name) = 0;
    virtual bool GetButtonUp(std::string_view name) = 0;
};

class NetworkCharacter : public Engine::Component, public INetworkCharacter {
public:
    Engine::Listeners<> OnSpawnedList;
    Engine::Listeners<> OnWillDespawnList;
    Engine::Listeners<> OnDespawnedList;

    bool IsOwner() const override { return m_isOwner; }
    bool IsServer() const override { return true; }
    INetworkPhysicsObject* PhysicsObject() const override;
    Engine::Listeners<>* OnWillDespawn() override { return &OnWillDespawnList; }
    Engine::Listeners<>* OnSpawned() override { return &OnSpawnedList; }
    Engine::Listeners<>* OnDespawned() override { return &OnDespawnedList; }
    void Initialize(bool isOwner) override;
    void Despawn() override;

    void OnCreate() override;

private:
    bool m_isOwner = false;
    Engine::Ref<Engine::Component> m_physicsObject;
};

} // namespace Controller::Network
