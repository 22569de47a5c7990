#pragma once
// Physics: static front end over the current PhysicsWorld, for gameplay code.
//
//   RaycastHit hit;
//   if (Physics::Raycast(origin, Vec3(0, -1, 0), hit)) { ... }
//   int n = Physics::OverlapSphereNonAlloc(centre, 2.0f, buffer, LayerMask::Of(20));
//
// Without a physics world every query misses (false / 0) and the settings read as defaults.
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

class TypeRegistry;

namespace Physics {

inline constexpr float SkinWidth = 0.08f;

PhysicsWorld* CurrentWorld();

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Math::Infinity,
             std::uint32_t layerMask = LayerMask::DefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
// Hit-or-miss version.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Math::Infinity,
             std::uint32_t layerMask = LayerMask::DefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
// A ray from start to end.
bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
              QueryTriggers triggers = QueryTriggers::UseGlobal);
int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                    float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = Math::Infinity, std::uint32_t layerMask = LayerMask::DefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                          std::uint32_t layerMask = LayerMask::All, QueryTriggers triggers = QueryTriggers::UseGlobal);
inline bool ComputePenetration(const Collider& a, const Vec3& posA, const Quat& rotA, const Collider& b,
                               const Vec3& posB, const Quat& rotB, Vec3& direction, float& distance)
{
    return PhysicsWorld::ComputePenetration(a, posA, rotA, b, posB, rotB, direction, distance);
}

// See PhysicsWorld::GetQueryRevision; 0 without a physics world.
std::uint64_t GetQueryRevision(std::uint32_t layerMask);

Vec3 GetGravity();
void SetGravity(const Vec3& gravity);
bool GetQueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

} // namespace Physics

// Colliders, bodies, joints and the layer matrix asset.
void RegisterPhysicsTypes(TypeRegistry& registry);

} // namespace Engine
