#pragma once
// Plain records of the physics module: layer masks, the per-query trigger choice, hit records and
// contact reports. Nothing here owns anything; pointers in a record are valid for the duration of
// the call or frame that produced it (use Ref<T> to keep one longer).
//
//   RaycastHit hit;
//   if (Physics::Raycast(eye, forward, hit, 100.0f, LayerMask::Of(0), QueryTriggers::Ignore)) {
//       hit.collider, hit.point, hit.normal, hit.distance ...
//   }
#include "engine/math/Types.h"

#include <cstdint>

namespace Engine {

class Collider;
class PhysicsBody;
class SceneObject;
class Transform;

namespace LayerMask {
inline constexpr std::uint32_t All = 0xFFFFFFFFu;
inline constexpr std::uint32_t None = 0u;
// Every layer except 2, the conventional "ignore raycast" layer.
inline constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);
constexpr std::uint32_t Of(int layer) { return (layer >= 0 && layer < 32) ? (1u << layer) : 0u; }
constexpr bool Contains(std::uint32_t mask, int layer) { return (mask & Of(layer)) != 0; }
} // namespace LayerMask

// Whether a query reports trigger colliders.
enum class QueryTriggers : std::uint8_t {
    UseGlobal,   // the world's "queries hit triggers" setting (on by default)
    Ignore,
    Collide,
};

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* sceneObject = nullptr;   // the collider's own scene object
    // The attached body's transform when the collider has a body, else the collider's own one.
    Transform* transform = nullptr;
    PhysicsBody* body = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;   // along the (normalised) query direction
};

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};        // points from the other collider towards the receiving one
    float separation = 0.0f;  // negative while penetrating
};

// What a component hears in OnCollisionEnter / OnCollisionStay, seen from its own side.
struct Collision {
    static constexpr int MaxContacts = 4;

    Collider* collider = nullptr;        // the other collider
    Collider* thisCollider = nullptr;    // the receiving side's collider
    PhysicsBody* body = nullptr;         // the other collider's body, if any
    SceneObject* sceneObject = nullptr;  // the other collider's scene object
    Transform* transform = nullptr;      // the other body's transform, else the other collider's
    Vec3 relativeVelocity{0.0f};         // the other side's velocity minus the receiving side's
    int contactCount = 0;
    ContactPoint contacts[MaxContacts];
};

enum class ForceMode : std::uint8_t {
    Force,           // mass * distance / time^2, over the next step
    Acceleration,    // distance / time^2, mass ignored
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
};

} // namespace Engine
