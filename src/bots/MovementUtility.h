#pragma once
// MovementUtility: the bots' sight tests.
//
//   WithinSight   the view-cone test: distance and half-angle first, then a clear sight line
//   IsInSight     the sight line alone
//   LineOfSight   what a sight line hits first (the caster's own colliders never block it)
//   ConeScan      WithinCone's test taken apart for a scan of many targets through many zones
//
// A sight line "sees" the target when the first thing it hits is the target or part of it
// (IsAncestor); a line that hits nothing sees nothing. No query allocates.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <map>
#include <typeindex>
#include <utility>

namespace Engine {
class Transform;
}

namespace Controller::Bots {

struct SightLine {
    Engine::Vec3 positionOffset{0.0f};   // caster-local: origin of the cone's direction
    Engine::Vec3 raycastOffset{0.0f};    // caster-local: origin of the line
    Engine::Vec3 targetOffset{0.0f};     // target-local: the point looked at
    std::uint32_t ignoreLayerMask = 0;   // layers the line passes through
    Engine::QueryTriggers triggers = Engine::QueryTriggers::Collide;
};

// The cone test of WithinCone taken apart for a scan of many targets through many zones: the
// caster's eye and forward axis are found once, each target's distance and angle once (the
// angle only when a zone is far enough to need it), and each zone is then two comparisons. The
// arithmetic is WithinCone's, so the answers are the same.
class ConeScan {
public:
    ConeScan(const Engine::Transform& caster, const SightLine& line);
    // The next target to test.
    void Aim(const Engine::Transform& target);
    // The aimed-at point is closer than viewDistance and less than half of fieldOfViewAngle off
    // the caster's forward axis.
    bool Within(float fieldOfViewAngle, float viewDistance);

private:
    Engine::Vec3 m_eye{0.0f};
    Engine::Vec3 m_forward{0.0f};
    Engine::Vec3 m_targetOffset{0.0f};
    Engine::Vec3 m_toTarget{0.0f};
    float m_distance = 0.0f;
    float m_angle = -1.0f;   // negative: not worked out for this target yet
};

class MovementUtility {
public:
    MovementUtility() = delete;

    // The cone test: the line from the caster to the target point is shorter than viewDistance
    // and less than half of fieldOfViewAngle off the caster's forward axis, and clear.
    static bool WithinSight(const Engine::Transform& transform, const SightLine& line, float fieldOfViewAngle,
                            float viewDistance, const Engine::SceneObject* targetObject);
    // The cone part of WithinSight alone (no sight line).
    static bool WithinCone(const Engine::Transform& transform, const SightLine& line, float fieldOfViewAngle,
                           float viewDistance, const Engine::Transform& target);
    static bool IsInSight(const Engine::Transform& transform, const SightLine& line, const Engine::Transform& target);
    // The transform of the first thing the line hits (the body's transform for a collider on a
    // body), or null.
    static Engine::Transform* LineOfSight(const Engine::Transform& transform, const SightLine& line,
                                          const Engine::Transform& target);
    // `hit` is `target`, lies below it, or `target` lies below `hit`.
    static bool IsAncestor(const Engine::Transform& target, const Engine::Transform& hit);
    // Horizontal (x, z) distance below `distance`.
    static bool WithinDistance(const Engine::Transform& transform, const Engine::Transform& target, float distance);
    // Degrees between two directions; 0 when either is (nearly) zero.
    static float AngleBetween(const Engine::Vec3& a, const Engine::Vec3& b);

    // The T on `object` or its nearest ancestor, remembered per object until ClearCache.
    template <typename T>
    static T* GetParentComponentForType(const Engine::SceneObject& object)
    {
        return dynamic_cast<T*>(ParentComponent(object, typeid(T), [](const Engine::SceneObject& o) -> Engine::Component* {
            return o.template GetComponentInParent<T>();
        }));
    }
    static void ClearCache();

private:
    using Finder = Engine::Component* (*)(const Engine::SceneObject&);
    static Engine::Component* ParentComponent(const Engine::SceneObject& object, std::type_index type, Finder find);
};

} // namespace Controller::Bots
