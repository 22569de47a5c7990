/*
 * Answers whether one transform can see another, with a cheap cone test and a physics ray.
 * WithinSight runs the cone first and casts the ray only for targets that pass it. The cone goes
 * through ConeScan, which keeps the caster's eye and the current target's distance and angle
 * between calls. Apart from these, a process-wide cache remembers component lookups by object and
 * type until ClearCache.
 */
#include "src/bots/MovementUtility.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

#include <array>
#include <cmath>

namespace Controller::Bots {

namespace Math = Engine::Math;
using Engine::Vec3;

namespace {

// (object id, component kind) -> the component found; filled lazily.
std::map<std::pair<std::int64_t, std::type_index>, Engine::Ref<Engine::Component>>& Cache()
{
    // Built on first use and shared by all callers. The type is part of the key, so one object can
    // have an entry for each kind of component.
    static std::map<std::pair<std::int64_t, std::type_index>, Engine::Ref<Engine::Component>> cache;
    return cache;
}

// More hits than characters ever stand on one sight line.
constexpr std::size_t MaxLineHits = 16;

} // namespace

float MovementUtility::AngleBetween(const Vec3& a, const Vec3& b)
{
    const float lengths = Math::Magnitude(a) * Math::Magnitude(b);
    if (lengths < 1e-15f) {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1, where acos gives NaN. For (1,0,0) and (1,0,1) it
    // is 1 / 1.414 = 0.707, which is 45 degrees.
    const float cosine = Math::Clamp(Math::Dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * Math::Rad2Deg;
}

bool MovementUtility::WithinSight(const Engine::Transform& transform, const SightLine& line, float fieldOfViewAngle,
                                  float viewDistance, const Engine::SceneObject* targetObject)
{
    if (!targetObject) {
        return false;
    }
    const Engine::Transform& target = targetObject->GetTransform();
    return WithinCone(transform, line, fieldOfViewAngle, viewDistance, target) && IsInSight(transform, line, target);
}

// The eye and forward axis are copied here, so a caster that moves or turns needs a new scan.
ConeScan::ConeScan(const Engine::Transform& caster, const SightLine& line)
    : m_eye(caster.TransformPoint(line.positionOffset)), m_forward(caster.Forward()), m_targetOffset(line.targetOffset)
{
}

void ConeScan::Aim(const Engine::Transform& target)
{
    m_toTarget = target.TransformPoint(m_targetOffset) - m_eye;
    m_distance = Math::Magnitude(m_toTarget);
    // Drops the previous target's angle; otherwise Within would judge this target by it.
    m_angle = -1.0f;
}

// Call Aim first: a fresh scan has distance 0 and would pass ordinary zones. With a 90 degree
// field and distance 20, a target 15 away and 30 degrees off passes, since 30 < 45; one exactly 20
// away fails.
bool ConeScan::Within(float fieldOfViewAngle, float viewDistance)
{
    if (!(m_distance < viewDistance)) {
        return false;
    }
    if (m_angle < 0.0f) {
        m_angle = MovementUtility::AngleBetween(m_toTarget, m_forward);
    }
    return m_angle < fieldOfViewAngle * 0.5f;
}

bool MovementUtility::WithinCone(const Engine::Transform& transform, const SightLine& line, float fieldOfViewAngle,
                                 float viewDistance, const Engine::Transform& target)
{
    ConeScan scan(transform, line);
    scan.Aim(target);
    return scan.Within(fieldOfViewAngle, viewDistance);
}

// The ray starts at raycastOffset while the cone starts at positionOffset, so the two tests may
// look from different points.
bool MovementUtility::IsInSight(const Engine::Transform& transform, const SightLine& line, const Engine::Transform& target)
{
    const Engine::Transform* hit = LineOfSight(transform, line, target);
    return hit && IsAncestor(target, *hit);
}

Engine::Transform* MovementUtility::LineOfSight(const Engine::Transform& transform, const SightLine& line,
                                                const Engine::Transform& target)
{
    const Vec3 start = transform.TransformPoint(line.raycastOffset);
    const Vec3 end = target.TransformPoint(line.targetOffset);
    const Vec3 delta = end - start;
    const float length = Math::Magnitude(delta);
    // Also keeps the division by length below away from zero. A target at the very start of the
    // line therefore counts as not seen.
    if (length < 1e-6f) {
        return nullptr;
    }
    std::array<Engine::RaycastHit, MaxLineHits> hits;
    // The mask names layers to skip, so it is inverted into the layers to hit.
    const int count = Engine::Physics::RaycastNonAlloc(start, delta / length, hits, length, ~line.ignoreLayerMask, line.triggers);
    Engine::Transform* first = nullptr;
    float nearest = length;
    for (int i = 0; i < count; ++i) {
        Engine::Transform* hitTransform = hits[static_cast<std::size_t>(i)].transform;
        // The line starts behind the caster: its own capsule is not an obstacle.
        if (!hitTransform || IsAncestor(transform, *hitTransform)) {
            continue;
        }
        // Keeps the nearest hit whatever order the hits come in. The equality lets a hit at
        // exactly the target point count.
        if (hits[static_cast<std::size_t>(i)].distance <= nearest) {
            nearest = hits[static_cast<std::size_t>(i)].distance;
            first = hitTransform;
        }
    }
    return first;
}

// Accepts both directions because the collider may sit on a child of the target or on a parent
// above it. Two siblings under one parent do not match.
bool MovementUtility::IsAncestor(const Engine::Transform& target, const Engine::Transform& hit)
{
    return &hit == &target || hit.IsChildOf(target) || target.IsChildOf(hit);
}

bool MovementUtility::WithinDistance(const Engine::Transform& transform, const Engine::Transform& target, float distance)
{
    const Vec3 d = target.GetPosition() - transform.GetPosition();
    // Compares squares to avoid a root. An offset of (3, 10, 4) gives 9 + 16 = 25, which is not
    // below a distance of 5; the height of 10 plays no part.
    return d.x * d.x + d.z * d.z < distance * distance;
}

Engine::Component* MovementUtility::ParentComponent(const Engine::SceneObject& object, std::type_index type, Finder find)
{
    auto& cache = Cache();
    const auto key = std::make_pair(static_cast<std::int64_t>(object.GetInstanceId()), type);
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second.Get();
    }
    Engine::Component* found = find(object);
    // A failed search is stored too, so a component added later is not found until ClearCache.
    cache.emplace(key, Engine::Ref<Engine::Component>(found));
    return found;
}

void MovementUtility::ClearCache() { Cache().clear(); }

} // namespace Controller::Bots
