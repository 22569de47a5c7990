/*
 * Forwards a character's ray and sphere queries to the engine's physics and copies the answers
 * into the network layer's own types, keeping no state between calls.
 */
#include "src/character/network/NetworkPhysicsObject.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <span>

namespace Controller::Network {

bool NetworkPhysicsObject::Raycast(const Engine::Vec3& origin, const Engine::Vec3& direction, float length,
                                   NetworkRaycastHit& hit, std::uint32_t layerMask)
{
    // Cleared before the cast, so a caller that reuses one hit for several casts never reads the
    // previous target after a miss.
    hit = NetworkRaycastHit{};
    Engine::RaycastHit found;
    if (!Engine::Physics::Raycast(origin, direction, found, length, layerMask)) {
        return false;
    }
    hit.SceneObject = found.sceneObject;
    hit.Normal = found.normal;
    hit.Point = found.point;
    hit.Distance = found.distance;
    hit.HitCollider = found.collider;
    return true;
}

int NetworkPhysicsObject::OverlapSphere(const Engine::Vec3& origin, float radius, Engine::Collider** results, int capacity,
                                        std::uint32_t layerMask)
{
    // A negative capacity would turn into a huge size_t in the span below and let the query write
    // past the caller's array.
    if (!results || capacity <= 0) {
        return 0;
    }
    return Engine::Physics::OverlapSphereNonAlloc(origin, radius, std::span<Engine::Collider*>(results, static_cast<std::size_t>(capacity)),
                                                  layerMask);
}

} // namespace Controller::Network
