#pragma once
// NetworkPhysicsObject: the match layer's physics queries for a character (ray cast and sphere
// overlap), answered by the local physics world.
//
//   NetworkRaycastHit hit;
//   if (physics->Raycast(eye, forward, 50.0f, hit, mask)) hit.SceneObject, hit.Point ...
#include "src/character/network/NetworkCharacter.h"

namespace Controller::Network {

class NetworkPhysicsObject : public Engine::Component, public INetworkPhysicsObject {
public:
    // A miss returns false and leaves `hit` all zero and null.
    bool Raycast(const Engine::Vec3& origin, const Engine::Vec3& direction, float length, NetworkRaycastHit& hit,
                 std::uint32_t layerMask) override;
    int OverlapSphere(const Engine::Vec3& origin, float radius, Engine::Collider** results, int capacity,
                      std::uint32_t layerMask) override;
};

} // namespace Controller::Network
